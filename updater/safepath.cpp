/*
 * Turns backslashes into slashes, then rejects the name if it is empty, starts with a slash,
 * contains a colon or NUL, or has a ".." part. "." and empty parts are dropped: a\.\b//c gives
 * a/b/c, and ./ alone gives nullopt.
 */
#include "safepath.h"

#include <QStringList>

std::optional<QString> SafeRelativePath(const QString& name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(u':') || path.contains(QChar(0))) {
        return std::nullopt;
    }
    QStringList parts;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..") {
            return std::nullopt;
        }
        if (part != u".") {
            parts << part;
        }
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(u'/');
}
