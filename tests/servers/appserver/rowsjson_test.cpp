/*
 * Checks that RowsJson turns a ResultSet into a JSON object of column names and rows of values
 * that a JSON parser reads back as the same values, and that an empty result gives exact compact
 * bytes.
 */
#include "rowsjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(RowsJson, ReadsBackAsTheSameValues)
{
    ResultSet rows;
    rows.columns = {{u"Name"_qs, ColumnType::Text}, {u"Count"_qs, ColumnType::Integer}, {u"Rate"_qs, ColumnType::Real},
                    {u"At"_qs, ColumnType::DateTime}};
    // Quote, backslash, newline, tab and a control character all need escaping, and the non-ASCII
    // characters must survive as UTF-8, for this text to parse back unchanged.
    const QString tricky = u"粤A\"1\\2\n\t\x01 end"_qs;
    // Null variants, NaN and infinity have no JSON number, so the second and third rows expect
    // null in their place.
    rows.rows = {
        {tricky, qint64(-9007199254740991), 0.1, u"2026-12-13 01:02:03"_qs},
        {QVariant(), QVariant(), std::numeric_limits<double>::quiet_NaN(), QVariant()},
        {u""_qs, 0, std::numeric_limits<double>::infinity(), u"x"_qs},
    };
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(RowsJson(rows), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << RowsJson(rows).constData();
    EXPECT_EQ(json[u"columns"].toArray(), (QJsonArray{u"Name"_qs, u"Count"_qs, u"Rate"_qs, u"At"_qs}));
    const QJsonArray data = json[u"rows"].toArray();
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0].toArray(), (QJsonArray{tricky, qint64(-9007199254740991), 0.1, u"2026-12-13 01:02:03"_qs}));
    EXPECT_EQ(data[1].toArray(), (QJsonArray{QJsonValue::Null, QJsonValue::Null, QJsonValue::Null, QJsonValue::Null}));
    EXPECT_EQ(data[2].toArray(), (QJsonArray{u""_qs, 0, QJsonValue::Null, u"x"_qs}));

    ResultSet empty;
    EXPECT_EQ(RowsJson(empty), QByteArray(R"({"columns":[],"rows":[]})"));
}

} // namespace
