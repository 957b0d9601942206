#include "historyxml.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// An operation text stored with characters XML cannot carry still gives a file every XML reader
// takes, with those characters left out and what XML reserves escaped.
TEST(HistoryXml, TextsThatXmlCannotCarryLeaveTheFileReadable)
{
    HistoryRecord record;
    record.mobileId = 7;
    record.carCode = u"粤A00007"_qs;
    record.gpsTime = QDateTime(QDate(2026, 12, 13), QTime(8, 15));
    record.recvTime = record.gpsTime;
    record.gpsState = u"3"_qs;
    record.userStatu = u"a\uFFFEb\uFFFF<c>&\"d\u0001e"_qs + QChar(0xD800) + u"f\tg"_qs;
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    HistoryXmlWriter writer(file);
    ASSERT_TRUE(writer.append(record));
    ASSERT_TRUE(writer.finish());

    QXmlStreamReader reader(file.data());
    QString read;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"ROW") {
            read = reader.attributes().value(QLatin1StringView("UserStatu")).toString();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(read, u"ab<c>&\"def\tg"_qs);
}

// Rows leave for the device as they come, not all at the end, and every one arrives.
TEST(HistoryXml, RowsGoOutInPiecesAsTheyCome)
{
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    HistoryXmlWriter writer(file);
    HistoryRecord record;
    record.gpsTime = QDateTime(QDate(2026, 12, 13), QTime(8, 15));
    record.userStatu = QString(200, u'行');
    constexpr int Rows = 3000;
    for (int i = 0; i < Rows; ++i) {
        record.mobileId = i;
        ASSERT_TRUE(writer.append(record));
    }
    EXPECT_GT(file.size(), 0);
    ASSERT_TRUE(writer.finish());

    QXmlStreamReader reader(file.data());
    int rows = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"ROW") {
            EXPECT_EQ(reader.attributes().value(QLatin1StringView("MobileID")).toInt(), rows);
            ++rows;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(rows, Rows);
}

} // namespace
