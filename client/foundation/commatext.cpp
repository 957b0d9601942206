#include "commatext.h"

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

class CommaTextReader {
public:
    explicit CommaTextReader(QStringView text)
        : m_text(text)
    {
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            m_text.truncate(nul);
        }
    }

    QStringList fields()
    {
        QStringList result;
        skipBlanks();
        while (!atEnd()) {
            result.append(current() == u'"' ? quotedField() : plainField());
            skipBlanks();
            if (!atEnd() && current() == u',') {
                ++m_pos;
                if (atEnd()) {
                    result.append(QString());
                }
                skipBlanks();
            }
        }
        return result;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar current() const { return m_text[m_pos]; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(current())) {
            ++m_pos;
        }
    }

    QString plainField()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && !isBlank(current()) && current() != u',') {
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start).toString();
    }

    // An unterminated quote takes the rest of the text.
    QString quotedField()
    {
        QString field;
        ++m_pos;
        while (!atEnd()) {
            const QChar c = current();
            ++m_pos;
            if (c != u'"') {
                field.append(c);
            } else if (!atEnd() && current() == u'"') {
                field.append(c);
                ++m_pos;
            } else {
                break;
            }
        }
        return field;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

} // namespace

QStringList SplitCommaText(QStringView text)
{
    return CommaTextReader(text).fields();
}
