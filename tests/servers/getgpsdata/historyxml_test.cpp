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
    ASSERT_TRUE(HistoryXml::write({record}, file, [](int) {}));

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

} // namespace
