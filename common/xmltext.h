#pragma once

#include <QString>

// The text without what XML 1.0 cannot carry at all (most control characters, lone surrogates,
// U+FFFE and U+FFFF): a status text decoded from garbage may hold them, and one such character
// would make the whole file unreadable.
QString XmlSafeText(const QString& text);
