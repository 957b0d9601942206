#include "textutil.h"

#include "commatext.h"

#include <limits>

namespace {

template <typename Integer, typename Char>
std::optional<Integer> parseDecimal(const Char* text, qsizetype size)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < size && (CommaTextCode(text[pos]) == '+' || CommaTextCode(text[pos]) == '-')) {
        negative = CommaTextCode(text[pos]) == '-';
        ++pos;
    }
    if (pos == size) {
        return std::nullopt;
    }
    // Accumulated as a negative number, which reaches the type's minimum without overflow.
    Integer value = 0;
    for (; pos < size; ++pos) {
        const unsigned c = CommaTextCode(text[pos]);
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const Integer digit = Integer(c - '0');
        if (value < (std::numeric_limits<Integer>::min() + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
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

QString NoneToEmpty(const QString& text)
{
    return text == u"无" ? QString() : text;
}

QString CellText(const QVariant& value)
{
    if (value.isNull()) {
        return {};
    }
    return TrimText(value.toString());
}

QString LimitLength(const QString& text, qsizetype n)
{
    return text.left(qMax<qsizetype>(n, 0));
}

QString ShownText(const QString& text, qsizetype n)
{
    if (text.size() <= n) {
        return text;
    }
    qsizetype kept = qMax<qsizetype>(n - 1, 0);
    // Never half a character outside the basic plane.
    if (kept > 0 && text[kept - 1].isHighSurrogate()) {
        --kept;
    }
    return text.left(kept) + u'…';
}

bool IsValidIp(const QString& text)
{
    QString commas = text;
    commas.replace(u'.', u',');
    const QStringList parts = SplitCommaText(commas);
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        const std::optional<int> value = ParseInteger(part);
        if (!value || *value < 0 || *value > 255) {
            return false;
        }
    }
    return true;
}

QChar FilterKeyChar(QStringView allowed, QChar key, int mode)
{
    const bool listed = allowed.contains(key);
    const bool passes = mode == 1 ? listed : !listed;
    return passes ? key : QChar(0);
}
