#include "statementpattern.h"

StatementPattern::StatementPattern(QString pattern)
{
    qsizetype at = 0;
    while (at < pattern.size()) {
        const qsizetype quoted = pattern.indexOf(u"{q}", at);
        const qsizetype number = pattern.indexOf(u"{n}", at);
        qsizetype hole = quoted < 0 ? number : (number < 0 ? quoted : qMin(quoted, number));
        if (hole < 0) {
            m_pieces.append({pattern.mid(at), std::nullopt});
            break;
        }
        m_pieces.append({pattern.mid(at, hole - at), hole == quoted ? Hole::Quoted : Hole::Number});
        at = hole + 3;
    }
}

std::optional<QStringList> StatementPattern::match(QStringView text) const
{
    QStringList values;
    qsizetype at = 0;
    for (const Piece& piece : m_pieces) {
        if (!text.mid(at).startsWith(piece.literal)) {
            return std::nullopt;
        }
        at += piece.literal.size();
        if (!piece.hole) {
            continue;
        }
        if (*piece.hole == Hole::Quoted) {
            if (at >= text.size() || text[at] != u'\'') {
                return std::nullopt;
            }
            QString value;
            ++at;
            for (;;) {
                if (at >= text.size()) {
                    return std::nullopt;
                }
                if (text[at] == u'\'') {
                    if (at + 1 < text.size() && text[at + 1] == u'\'') {
                        value += u'\'';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at++];
            }
            values << value;
        } else {
            const qsizetype start = at;
            if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
                ++at;
            }
            const qsizetype digits = at;
            while (at < text.size() && text[at].isDigit() && text[at].unicode() < 128) {
                ++at;
            }
            if (at == digits || at - digits > 18) {
                return std::nullopt;
            }
            values << text.mid(start, at - start).toString();
        }
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return values;
}
