/*
 * Writes history records as an XML data packet: a head listing the sixteen fields with their types
 * and widths, one ROW element per record with an attribute for each non-empty field, and a closing
 * tail. HistoryXmlWriter keeps the text in a buffer and writes it to the device once the buffer
 * reaches PieceBytes, and again at finish. After a write falls short, every later append and
 * finish reports failure.
 */
#include "historyxml.h"

#include "xmltext.h"

#include <QIODevice>

namespace {

// Rows go to the device in pieces of about this size.
constexpr qsizetype PieceBytes = 256 * 1024;

struct Field {
    QByteArray name;
    QByteArray type;
    // Of text fields; 0 for the others.
    int width;
    QString (*text)(const HistoryRecord& record);
};

QString number(const std::optional<double>& value)
{
    // The shortest text that reads back to the same double, so 116.4 prints as 116.4 rather than
    // with trailing digits.
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

// "yyyyMMddTHH:mm:ss", put together by hand: the rows of a day of fixes hold a few hundred
// thousand times.
QString time(const QDateTime& value)
{
    if (!value.isValid()) {
        return {};
    }
    const QDate date = value.date();
    const QTime clock = value.time();
    // Seventeen characters, preset to '0'. Digits fill offsets 0-7 and 9-16, with 'T' at 8 and ':'
    // at 11 and 14; for example, month 3 becomes "03" at offsets 4 and 5.
    QString text(17, u'0');
    QChar* out = text.data();
    auto digits = [&](int at, int number, int count) {
        // Writes count digits from the right, dividing by 10 at each step, so small numbers keep
        // their leading zeros.
        for (int i = count - 1; i >= 0; --i, number /= 10) {
            out[at + i] = QChar(u'0' + number % 10);
        }
    };
    digits(0, date.year(), 4);
    digits(4, date.month(), 2);
    digits(6, date.day(), 2);
    out[8] = u'T';
    digits(9, clock.hour(), 2);
    out[11] = u':';
    digits(12, clock.minute(), 2);
    out[14] = u':';
    digits(15, clock.second(), 2);
    return text;
}

QString truth(const std::optional<bool>& value)
{
    return value ? (*value ? u"TRUE"_qs : u"FALSE"_qs) : QString();
}

const QList<Field>& fields()
{
    using R = HistoryRecord;
    // Built once, on the first call. Its order is the order of the head's FIELD entries and of
    // each ROW's attributes.
    static const QList<Field> all = {
        {"MobileID", "i8", 0, [](const R& r) { return QString::number(r.mobileId); }},
        {"CarCode", "string", 20, [](const R& r) { return r.carCode; }},
        {"GpsTime", "dateTime", 0, [](const R& r) { return time(r.gpsTime); }},
        {"RecvTime", "dateTime", 0, [](const R& r) { return time(r.recvTime); }},
        {"Longitude", "r8", 0, [](const R& r) { return number(r.longitude); }},
        {"Latitude", "r8", 0, [](const R& r) { return number(r.latitude); }},
        {"Speed", "r8", 0, [](const R& r) { return number(r.speed); }},
        {"Head", "r8", 0, [](const R& r) { return number(r.head); }},
        {"GpsState", "string", 255, [](const R& r) { return r.gpsState; }},
        {"UserStatu", "string", 255, [](const R& r) { return r.userStatu; }},
        {"Mileages", "r8", 0, [](const R& r) { return number(r.mileages); }},
        {"OilCapacity", "r8", 0, [](const R& r) { return number(r.oilCapacity); }},
        {"Temperature", "r8", 0, [](const R& r) { return number(r.temperature); }},
        {"Flag", "string", 20, [](const R& r) { return r.flag; }},
        {"GpsId", "i8", 0, [](const R& r) { return r.gpsId ? QString::number(*r.gpsId) : QString(); }},
        {"GpsValid", "string", 5, [](const R& r) { return truth(r.gpsValid); }},
    };
    return all;
}

// An attribute's value in UTF-8 with what XML reserves escaped; what XML cannot carry is left out.
void appendEscaped(QByteArray& out, const QString& text)
{
    // Escaping byte by byte is possible because the bytes of a multi-byte UTF-8 character are
    // never ASCII, so they pass through the default case unchanged.
    for (const char byte : XmlSafeText(text).toUtf8()) {
        switch (byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Tab and line breaks become character references because XML attribute-value
        // normalisation would otherwise turn them into spaces.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += byte;
        }
    }
}

QByteArray head()
{
    QByteArray out = R"(<?xml version="1.0" encoding="UTF-8"?>)"
                     "\n"
                     R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)";
    for (const Field& field : fields()) {
        out += R"(<FIELD attrname=")" + field.name + R"(" fieldtype=")" + field.type + '"';
        if (field.width > 0) {
            out += R"( WIDTH=")" + QByteArray::number(field.width) + '"';
        }
        out += "/>";
    }
    return out + "</FIELDS></METADATA><ROWDATA>";
}

void appendRow(QByteArray& out, const HistoryRecord& record)
{
    out += "<ROW";
    for (const Field& field : fields()) {
        const QString value = field.text(record);
        // Empty values are left out, so a missing number, time or flag has no attribute at all; an
        // empty text field looks the same.
        if (!value.isEmpty()) {
            out += ' ' + field.name + "=\"";
            appendEscaped(out, value);
            out += '"';
        }
    }
    out += "/>\n";
}

} // namespace

HistoryXmlWriter::HistoryXmlWriter(QIODevice& device)
    : m_device(device)
    , m_pending(head())
{
    // Room for a full piece plus the row that carries the buffer past it.
    m_pending.reserve(PieceBytes + 4096);
}

bool HistoryXmlWriter::append(const HistoryRecord& record)
{
    appendRow(m_pending, record);
    // Buffers until the size reaches PieceBytes, then writes the whole buffer, rows included
    // entire, in one call.
    return m_pending.size() < PieceBytes || flush();
}

bool HistoryXmlWriter::finish()
{
    m_pending += "</ROWDATA></DATAPACKET>\n";
    return flush();
}

bool HistoryXmlWriter::flush()
{
    // Once m_failed is set, the short-circuit skips the write, so later flushes write nothing and
    // report failure.
    m_failed = m_failed || m_device.write(m_pending) != m_pending.size();
    // resize(0) empties the buffer but keeps its reserved capacity for the next piece.
    m_pending.resize(0);
    return !m_failed;
}
