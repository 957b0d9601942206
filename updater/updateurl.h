#pragma once

#include <QString>

// Update server addresses as the settings hold them: an optional "http://", a host and a path.
namespace UpdateUrl {

// The address ending with "/".
QString WithSlash(const QString& address);
// The text after an optional leading "http://" (any case) up to the first "/".
QString UrlHost(const QString& address);
// Everything after that "/"; empty when there is none.
QString UrlPath(const QString& address);

} // namespace UpdateUrl
