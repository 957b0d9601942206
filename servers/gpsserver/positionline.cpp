/*
 * Builds the position report line by hand. A fixed head of start marker and message types is made
 * once. A payload of comma-separated fields is written into a reused buffer, Base64-encoded and
 * closed by the end marker. Text fields go through a cache keyed by the text, so each distinct
 * text is GBK-encoded once.
 */
#include "positionline.h"

#include "base64.h"
#include "commatext.h"
#include "fleetsimulator.h"
#include "gbk.h"
#include "linkencoder.h"

#include <charconv>

PositionLineEncoder::PositionLineEncoder()
    : m_head(LinkStartMarker.toByteArray() + ',' + QByteArray::number(LinkKinds::PositionReport.mainType) + ','
             + QByteArray::number(LinkKinds::PositionReport.subType) + ',')
{
}

const QByteArray& PositionLineEncoder::field(const QString& text)
{
    auto found = m_fields.find(text);
    if (found == m_fields.end()) {
        // An empty field is nothing between its commas.
        found = m_fields.insert(text, text.isEmpty() ? QByteArray() : Gbk::encode(CommaField(text)));
    }
    return *found;
}

// Qt's rounding, which takes a half away from zero where the standard library's goes to even.
void PositionLineEncoder::appendNumber(double value, int decimals)
{
    m_payload.append(QByteArray::number(value, 'f', decimals));
}

void PositionLineEncoder::appendNumber(int value)
{
    char digits[16];
    const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), value);
    // to_chars writes no terminator; the length comes from the end pointer it returns.
    m_payload.append(digits, written.ptr - digits);
}

void PositionLineEncoder::appendTwoDigits(int value)
{
    // Meant for 0 to 99: month 3 gives 03, second 45 gives 45.
    m_payload.append(char('0' + value / 10)).append(char('0' + value % 10));
}

// The fields in the order of the position report's layout.
QByteArray PositionLineEncoder::line(const SimFix& fix)
{
    // Cleared but not freed, so its capacity carries over from fix to fix.
    m_payload.clear();
    m_payload.append(field(fix.vehicle->terminal)).append(',').append(fix.valid ? '1' : '0').append(',');
    appendNumber(fix.latitude, 6);
    m_payload.append(',');
    appendNumber(fix.longitude, 6);
    m_payload.append(',');
    appendNumber(fix.speed, 1);
    m_payload.append(',');
    appendNumber(fix.direction);
    m_payload.append(',').append(field(fix.detail)).append(',');
    // The year is written without padding; month, day and the time parts always take two digits.
    const QDate date = fix.gpsTime.date();
    appendNumber(date.year());
    m_payload.append('-');
    appendTwoDigits(date.month());
    m_payload.append('-');
    appendTwoDigits(date.day());
    m_payload.append(',');
    const QTime time = fix.gpsTime.time();
    appendTwoDigits(time.hour());
    m_payload.append(':');
    appendTwoDigits(time.minute());
    m_payload.append(':');
    appendTwoDigits(time.second());
    m_payload.append(',').append(field(fix.status));
    return m_head + Base64::encode(m_payload) + ',' + LinkEndMarker.toByteArray();
}
