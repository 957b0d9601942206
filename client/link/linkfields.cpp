#include "linkfields.h"

#include "base64.h"
#include "datetimetext.h"
#include "gbk.h"
#include "textutil.h"

#include <charconv>
#include <cmath>

LinkEnvelope::LinkEnvelope(QByteArrayView body)
{
    if (readPlain(body)) {
        return;
    }
    const CommaFields line(body);
    m_kind = {ParseIntegerOr(line[1], -1), ParseIntegerOr(line[2], -1)};
    decodePayload(line[3]);
}

// The usual body ",<main>,<sub>,<Base64>," read straight. A payload that decodes holds only
// Base64 characters, no blank, comma or quote, so the comma rule would cut the same fields;
// anything else is left to the rule.
bool LinkEnvelope::readPlain(QByteArrayView body)
{
    qsizetype at = 0;
    const auto comma = [&] { return at < body.size() && body[at++] == ','; };
    const auto number = [&](int& value) {
        const qsizetype start = at;
        value = 0;
        while (at < body.size() && at - start < 9 && body[at] >= '0' && body[at] <= '9') {
            value = value * 10 + (body[at++] - '0');
        }
        return at > start && comma();
    };
    if (!comma() || !number(m_kind.mainType) || !number(m_kind.subType) || !body.endsWith(',')) {
        return false;
    }
    decodePayload(body.sliced(at, body.size() - 1 - at));
    return isValid();
}

void LinkEnvelope::decodePayload(QByteArrayView field)
{
    m_payload.resize(Base64::decodedSizeBound(field.size()));
    m_size = Base64::decode(field, m_payload.data());
}

namespace LinkField {

namespace {

// A minus or not, then up to 15 digits around an optional point: a whole number below 2^53 over a power
// of ten, both exact doubles, so their quotient is rounded once, just as from_chars rounds.
std::optional<double> plainDecimal(const char* at, const char* end)
{
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    qint64 whole = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (; at != end; ++at) {
        if (*at >= '0' && *at <= '9' && digits < 15) {
            whole = whole * 10 + (*at - '0');
            ++digits;
            decimals += point ? 1 : 0;
        } else if (*at == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    const double value = decimals == 0 ? double(whole) : double(whole) / Powers[decimals];
    return negative ? -value : value;
}

} // namespace

QString text(QByteArrayView field)
{
    return Gbk::decode(field);
}

void text(QByteArrayView field, QString& into)
{
    Gbk::decode(field, into);
}

std::optional<int> integer(QByteArrayView field)
{
    return ParseInteger(field);
}

std::optional<qint64> integer64(QByteArrayView field)
{
    return ParseInteger64(field);
}

double decimal(QByteArrayView field)
{
    const char* begin = field.data();
    const char* end = begin + field.size();
    if (begin != end && *begin == '+') {
        ++begin;
    }
    if (const std::optional<double> plain = plainDecimal(begin, end)) {
        return *plain;
    }
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && std::isfinite(value) ? value : 0;
}

QDateTime dateTime(QByteArrayView date, QByteArrayView time)
{
    return DateTimeText::combine(date, time);
}

bool dateTime(QByteArrayView date, QByteArrayView time, QDateTime& into)
{
    return DateTimeText::combine(date, time, into);
}

bool base64(QByteArrayView field, QByteArray& bytes)
{
    return Base64::decode(field, bytes);
}

QByteArrayView secondPart(QByteArrayView payload)
{
    const qsizetype comma = payload.indexOf(',');
    return comma < 0 ? QByteArrayView() : payload.sliced(comma + 1);
}

} // namespace LinkField
