/*
 * Builds JSON by appending text to one byte array rather than through a JSON document, writing
 * each cell as its column's declared type says.
 */
#include "rowsjson.h"

#include <cmath>

namespace {

void appendString(QByteArray& out, const QString& text)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    for (const char byte : text.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += byte;
        } else if (code < 0x20) {
            out += "\\u00";
            out += Hex[code >> 4];
            out += Hex[code & 0xf];
        } else {
            out += byte;
        }
    }
    out += '"';
}

void appendValue(QByteArray& out, const QVariant& value, ColumnType type)
{
    if (value.isNull()) {
        out += "null";
        return;
    }
    switch (type) {
    case ColumnType::Integer:
        out += QByteArray::number(value.toLongLong());
        return;
    case ColumnType::Real: {
        const double number = value.toDouble();
        // Seventeen significant digits let the double read back exactly; NaN and infinities become
        // null.
        out += std::isfinite(number) ? QByteArray::number(number, 'g', 17) : QByteArray("null");
        return;
    }
    case ColumnType::Text:
    case ColumnType::DateTime:
        break;
    }
    appendString(out, value.toString());
}

} // namespace

QByteArray RowsJson(const ResultSet& rows)
{
    QByteArray out;
    // Only a reservation estimate: about 24 bytes per cell, counting the column names as one more
    // row.
    out.reserve(64 + rows.columns.size() * 24 * (rows.rows.size() + 1));
    out += "{\"columns\":[";
    for (qsizetype i = 0; i < rows.columns.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        appendString(out, rows.columns[i].name);
    }
    out += "],\"rows\":[";
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        out += r > 0 ? ",[" : "[";
        const QVariantList& row = rows.rows[r];
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            // Cells are typed by position, so a row must have no more cells than there are
            // columns.
            appendValue(out, row[i], rows.columns[i].type);
        }
        out += ']';
    }
    out += "]}";
    return out;
}

QByteArray StatementJson(const StatementResult& result, StatementMode mode)
{
    if (mode == StatementMode::Open) {
        return RowsJson(result.rows);
    }
    return "{\"rowsAffected\":" + QByteArray::number(result.rowsAffected) + '}';
}
