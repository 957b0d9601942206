#include "linkfields.h"

#include "base64.h"
#include "datetimetext.h"
#include "gbk.h"
#include "textutil.h"

#include <charconv>
#include <cmath>

LinkEnvelope::LinkEnvelope(QByteArrayView body)
{
    const CommaFields line(body);
    m_kind = {ParseIntegerOr(line[1], -1), ParseIntegerOr(line[2], -1)};
    decodePayload(line[3]);
}

void LinkEnvelope::decodePayload(QByteArrayView field)
{
    m_payload.resize(Base64::decodedSizeBound(field.size()));
    m_size = Base64::decode(field, m_payload.data());
}

namespace LinkField {

QString text(QByteArrayView field)
{
    return Gbk::decode(field);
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
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && std::isfinite(value) ? value : 0;
}

QDateTime dateTime(QByteArrayView date, QByteArrayView time)
{
    return DateTimeText::combine(date, time);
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
