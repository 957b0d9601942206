#include "updateurl.h"

namespace UpdateUrl {

namespace {

QStringView withoutScheme(const QString& address)
{
    static const QString Scheme = QStringLiteral("http://");
    QStringView rest(address);
    return rest.startsWith(Scheme, Qt::CaseInsensitive) ? rest.mid(Scheme.size()) : rest;
}

} // namespace

QString WithSlash(const QString& address)
{
    // Adds a slash only when none ends the address, so calling this twice is harmless.
    return address.endsWith(u'/') ? address : address + u'/';
}

QString UrlHost(const QString& address)
{
    const QStringView rest = withoutScheme(address);
    const qsizetype slash = rest.indexOf(u'/');
    return (slash < 0 ? rest : rest.left(slash)).toString();
}

QString UrlPath(const QString& address)
{
    const QStringView rest = withoutScheme(address);
    const qsizetype slash = rest.indexOf(u'/');
    return slash < 0 ? QString() : rest.mid(slash + 1).toString();
}

} // namespace UpdateUrl
