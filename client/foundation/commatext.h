#pragma once

#include <QString>
#include <QStringList>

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

template <typename Char, typename Sink>
void ForEachCommaField(const Char* text, qsizetype size, Sink&& sink)
{
    auto code = [](Char c) { return CommaTextCode(c); };
    auto blank = [&](Char c) { return code(c) >= 1 && code(c) <= 32; };
    for (qsizetype i = 0; i < size; ++i) {
        if (code(text[i]) == 0) {
            size = i;
            break;
        }
    }
    qsizetype pos = 0;
    auto skipBlanks = [&] {
        while (pos < size && blank(text[pos])) {
            ++pos;
        }
    };
    skipBlanks();
    while (pos < size) {
        if (code(text[pos]) == '"') {
            const qsizetype start = ++pos;
            bool doubled = false;
            qsizetype end = size;
            while (pos < size) {
                if (code(text[pos]) != '"') {
                    ++pos;
                } else if (pos + 1 < size && code(text[pos + 1]) == '"') {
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
            while (pos < size && !blank(text[pos]) && code(text[pos]) != ',') {
                ++pos;
            }
            sink(text + start, pos - start, false);
        }
        skipBlanks();
        if (pos < size && code(text[pos]) == ',') {
            ++pos;
            if (pos == size) {
                sink(text + pos, qsizetype(0), false);
            }
            skipBlanks();
        }
    }
}

QStringList SplitCommaText(QStringView text);
