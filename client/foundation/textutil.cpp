#include "textutil.h"

#include "commatext.h"

#include <limits>

namespace {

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
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos == text.size()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        if (value > qint64(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(value);
}

int ParseIntegerOr(QStringView text, int fallback)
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
