#pragma once

#include <QSet>
#include <QString>

#include <vector>

// Hands out one shared copy of texts that repeat, so that thousands of records holding the
// same few values (types, colours, dates, groups) share one buffer. Texts are sorted into
// kinds (a column, say); a kind that has shown too many different values does not repeat, and
// its new values are handed back as they are, which keeps the pool small.
class TextPool {
public:
    explicit TextPool(size_t kinds, qsizetype maxPerKind = 256);

    QString shared(size_t kind, const QString& text);

private:
    std::vector<QSet<QString>> m_kinds;
    qsizetype m_maxPerKind;
};
