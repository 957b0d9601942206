/*
 * Trims characters 0..32 from both ends and parses a signed decimal integer strictly, for UTF-16
 * text and raw bytes alike; one template serves both, reading each unit through charCode, so a
 * QChar and a byte compare to ASCII digits the same way.
 */
#include "plaintext.h"

#include <limits>

namespace {

unsigned charCode(QChar c)
{
    return c.unicode();
}

unsigned charCode(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Integer, typename Char>
std::optional<Integer> parseDecimal(const Char* text, qsizetype size)
{
    qsizetype pos = 0;
    bool negative = false;
    // At most one leading sign; empty text or a bare "+" or "-" then meets the end and gives
    // nullopt.
    if (pos < size && (charCode(text[pos]) == '+' || charCode(text[pos]) == '-')) {
        negative = charCode(text[pos]) == '-';
        ++pos;
    }
    if (pos == size) {
        return std::nullopt;
    }
    // Accumulated as a negative number, which reaches the type's minimum without overflow.
    Integer value = 0;
    for (; pos < size; ++pos) {
        const unsigned c = charCode(text[pos]);
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const Integer digit = Integer(c - '0');
        // Rejects a digit that would pass the minimum: for int, with value -214748364, digit 8
        // gives (min+8)/10 = -214748364 and passes to reach -2147483648, while digit 9 gives
        // -214748363 and fails.
        if (value < (std::numeric_limits<Integer>::min() + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // "2147483648" without a minus reaches the minimum, whose negation does not fit, so it
        // gives nullopt.
        if (value == std::numeric_limits<Integer>::min()) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QString TrimText(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin])) {
        ++begin;
    }
    while (end > begin && isTrimmed(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin).toString();
}

std::optional<int> ParseInteger(QStringView text)
{
    return parseDecimal<int>(text.data(), text.size());
}

std::optional<int> ParseInteger(QByteArrayView text)
{
    return parseDecimal<int>(text.data(), text.size());
}

std::optional<qint64> ParseInteger64(QByteArrayView text)
{
    return parseDecimal<qint64>(text.data(), text.size());
}

int ParseIntegerOr(QStringView text, int fallback)
{
    return ParseInteger(text).value_or(fallback);
}

int ParseIntegerOr(QByteArrayView text, int fallback)
{
    return ParseInteger(text).value_or(fallback);
}
