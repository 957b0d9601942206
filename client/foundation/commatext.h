#pragma once

#include <QString>
#include <QStringList>

#include <bit>
#include <cstring>

// The classic comma-text rule shared by the link's line bodies and payloads and by the
// comma lists of the configuration file:
// - characters 1..32 before a field are skipped;
// - a field starting with a double quote runs to the closing quote, "" standing for one quote;
//   an unterminated quote runs to the end of the text;
// - otherwise a field runs up to the next comma or character 1..32;
// - after a field, characters 1..32 are skipped and one comma is consumed with the blanks
//   after it; a comma that ends the text adds a final empty field;
// - a NUL character ends the text; characters above 127 never end a field, so GBK bytes split
//   exactly as the text they encode.
//
// ForEachCommaField hands each field to the sink as a view of the text and a flag telling
// whether the view still holds doubled quotes to collapse; it allocates nothing.
inline unsigned CommaTextCode(QChar c)
{
    return c.unicode();
}

inline unsigned CommaTextCode(char16_t c)
{
    return c;
}

inline unsigned CommaTextCode(char c)
{
    return static_cast<unsigned char>(c);
}

namespace CommaTextDetail {

inline bool isBlank(unsigned code)
{
    return code >= 1 && code <= 32;
}

// Characters 0..32 and the comma end an unquoted field.
inline bool endsField(unsigned code)
{
    return code <= 32 || code == ',';
}

template <typename Char>
qsizetype lengthBeforeNul(const Char* text, qsizetype size)
{
    if constexpr (sizeof(Char) == 1) {
        const void* nul = std::memchr(text, 0, size_t(size));
        return nul == nullptr ? size : static_cast<const Char*>(nul) - text;
    } else {
        const qsizetype nul = QStringView(text, size).indexOf(QChar(0));
        return nul < 0 ? size : nul;
    }
}

template <typename Char>
qsizetype unquotedFieldEnd(const Char* text, qsizetype pos, qsizetype size)
{
    while (pos < size && !endsField(CommaTextCode(text[pos]))) {
        ++pos;
    }
    return pos;
}

// Link lines are long unquoted runs: they are searched eight bytes at a time for the first byte
// that ends a field, which is the byte the loop above would stop at.
inline qsizetype unquotedFieldEnd(const char* text, qsizetype pos, qsizetype size)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr quint64 ones = 0x0101010101010101u;
        constexpr quint64 highs = 0x8080808080808080u;
        for (; size - pos >= 8; pos += 8) {
            quint64 word;
            std::memcpy(&word, text + pos, sizeof word);
            const quint64 commas = word ^ (ones * ',');
            // The high bit of a byte below 33 or of a comma; a borrow may mark bytes above the
            // first such byte, never below it, so the lowest mark is exact.
            const quint64 marks = ((word - ones * 33) & ~word & highs) | ((commas - ones) & ~commas & highs);
            if (marks != 0) {
                return pos + std::countr_zero(marks) / 8;
            }
        }
    }
    return unquotedFieldEnd<char>(text, pos, size);
}

} // namespace CommaTextDetail

template <typename Char, typename Sink>
void ForEachCommaField(const Char* text, qsizetype size, Sink&& sink)
{
    using namespace CommaTextDetail;
    size = lengthBeforeNul(text, size);
    qsizetype pos = 0;
    auto skipBlanks = [&] {
        while (pos < size && isBlank(CommaTextCode(text[pos]))) {
            ++pos;
        }
    };
    skipBlanks();
    while (pos < size) {
        if (CommaTextCode(text[pos]) == '"') {
            const qsizetype start = ++pos;
            bool doubled = false;
            qsizetype end = size;
            while (pos < size) {
                if (CommaTextCode(text[pos]) != '"') {
                    ++pos;
                } else if (pos + 1 < size && CommaTextCode(text[pos + 1]) == '"') {
                    doubled = true;
                    pos += 2;
                } else {
                    end = pos++;
                    break;
                }
            }
            sink(text + start, end - start, doubled);
        } else {
            const qsizetype start = pos;
            pos = unquotedFieldEnd(text, pos, size);
            sink(text + start, pos - start, false);
        }
        skipBlanks();
        if (pos < size && CommaTextCode(text[pos]) == ',') {
            ++pos;
            if (pos == size) {
                sink(text + pos, qsizetype(0), false);
            }
            skipBlanks();
        }
    }
}

QStringList SplitCommaText(QStringView text);

// The text as one field of a comma list: quoted, with quotes doubled, when it holds a comma, a
// quote or a character 0..32 (or is empty), so that SplitCommaText gives it back unchanged.
QString CommaField(const QString& text);

// Whether the text, sent unquoted between commas, reads back as one field of its own: no
// character 0..32, no comma, no leading quote. The link's log-on carries passwords so.
bool IsPlainCommaField(QStringView text);
