/*
 * Keeps one QSet per kind. shared returns the stored copy of an equal text, and otherwise stores
 * the text only while that kind holds fewer than maxPerKind texts.
 */
#include "textpool.h"

TextPool::TextPool(size_t kinds, qsizetype maxPerKind)
    : m_kinds(kinds)
    , m_maxPerKind(maxPerKind)
{
}

QString TextPool::shared(size_t kind, const QString& text)
{
    if (text.isEmpty() || kind >= m_kinds.size()) {
        return text;
    }
    QSet<QString>& known = m_kinds[kind];
    if (const auto found = known.constFind(text); found != known.cend()) {
        return *found;
    }
    if (known.size() < m_maxPerKind) {
        known.insert(text);
    }
    return text;
}
