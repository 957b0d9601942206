/*
 * Tests HistoryImport::Run, which reads a result XML of ROW elements into HistoryRow values,
 * together with the HistoryText conversions and the colour handling of HistoryTableModel. The
 * fixture writes a file into a temporary folder, wrapping the rows in DATAPACKET and ROWDATA
 * unless another wrapper is given, and records every progress percent; its callback returns false
 * once more than stopAfter values have come, which asks the import to stop. The tests cover column
 * filling, rows sharing a GpsTime, the mileage anomaly rules under different Options, stops and
 * failures that keep the rows read so far, and the refusal of files with expanding entities or
 * huge attribute lists.
 */
#include "historyimport.h"
#include "historytablemodel.h"
#include "historytext.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = HistoryImport::Outcome;

TEST(HistoryText, TimesAndDirections)
{
    // Only the compact "yyyyMMddTHH:mm:ss" form converts, and any fraction of a second is dropped;
    // other forms and the empty string give a null string.
    EXPECT_EQ(HistoryText::ConvertTime(u"20130918T08:15:00"), u"2013-09-18 08:15:00"_qs);
    EXPECT_EQ(HistoryText::ConvertTime(u"20130918T08:15:00.250"), u"2013-09-18 08:15:00"_qs);
    EXPECT_EQ(HistoryText::ConvertTime(u"2013-09-18 08:15:00"), QString());
    EXPECT_EQ(HistoryText::ConvertTime(u""), QString());
    // Exact multiples of 90 give the four main names and any angle between them the diagonal one;
    // 360 and 720 wrap to 北, and -90 also gives 北.
    const std::pair<int, const char16_t*> directions[] = {
        {0, u"北"}, {1, u"东北"}, {89, u"东北"}, {90, u"东"}, {91, u"东南"}, {180, u"南"}, {200, u"西南"},
        {270, u"西"}, {359, u"西北"}, {360, u"北"}, {-90, u"北"}, {720, u"北"},
    };
    for (const auto& [degrees, name] : directions) {
        EXPECT_EQ(HistoryText::DirectionName(degrees), QString::fromUtf16(name)) << degrees;
    }
}

// A result file made of ROW elements, each given as its attributes.
class HistoryImportTest : public testing::Test {
protected:
    // The wrapper's "%1" is replaced by the rows; an empty wrapper leaves only the XML declaration
    // in the file.
    QString write(const QByteArray& rows, const QByteArray& around = "<DATAPACKET Version=\"2.0\"><ROWDATA>%1</ROWDATA></DATAPACKET>")
    {
        const QString path = directory.filePath(u"History_test.xml"_qs);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + QByteArray(around).replace("%1", rows));
        return path;
    }

    // Builds a ROW at 08:00:second whose RecvTime is 08:01:received, received defaulting to
    // second; fix(0, {}, 10) gives GpsTime 08:00:00 and RecvTime 08:01:10.
    static QByteArray fix(int second, const QByteArray& more = {}, int received = -1)
    {
        const QByteArray time = "20261213T08:00:" + QByteArray::number(second).rightJustified(2, '0');
        const QByteArray recv = "20261213T08:01:" + QByteArray::number(received < 0 ? second : received).rightJustified(2, '0');
        return "<ROW MobileID=\"17\" CarCode=\"粤A00017\" GpsTime=\"" + time + "\" RecvTime=\"" + recv + "\" Longitude=\"113.2\" "
               "Latitude=\"23.1\" GpsValid=\"TRUE\" " + more + "/>";
    }

    HistoryImport::Result run(const QString& path, HistoryImport::Options options = {})
    {
        progress.clear();
        // With stopAfter 2, the third progress call returns false and the import stops.
        return HistoryImport::Run(path, options, [this](int percent) {
            progress << percent;
            return progress.size() <= stopAfter;
        });
    }

    static QStringList column(const HistoryImport::Result& result, QString HistoryRow::*field)
    {
        QStringList values;
        for (const HistoryRow& row : result.rows) {
            values << row.*field;
        }
        return values;
    }

    QTemporaryDir directory;
    QList<int> progress;
    // Large enough that no test stops by accident unless it lowers it.
    qsizetype stopAfter = 1 << 30;
};

TEST_F(HistoryImportTest, FillsEveryColumnFromTheRecord)
{
    // The first ROW pads MobileID with spaces, which must be trimmed to "17"; the second omits
    // most attributes and writes GpsValid in lower case.
    const auto result = run(write("<ROW MobileID=\" 17 \" CarCode=\"粤A00017\" GpsTime=\"20261213T08:00:05\" RecvTime=\"20261213T08:00:06\" "
                                  "Longitude=\"113.25\" Latitude=\"23.125\" Speed=\"45\" Head=\"90\" GpsState=\"ACC开 定位\" "
                                  "UserStatu=\"正常\" Mileages=\"1234.567\" OilCapacity=\"30\" Temperature=\"21\" Flag=\"1\" "
                                  "GpsId=\"99\" GpsValid=\"TRUE\"/>"
                                  "<ROW MobileID=\"17\" CarCode=\"粤A00017\" GpsTime=\"20261213T08:00:10\" GpsValid=\"true\" Mileages=\"1240\"/>"));
    ASSERT_EQ(result.outcome, Outcome::Imported);
    ASSERT_EQ(result.rows.size(), 2);
    const HistoryRow& first = result.rows[0];
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.vehicleNumber, u"17"_qs);
    EXPECT_EQ(first.gpsTime, u"2026-12-13 08:00:05"_qs);
    EXPECT_EQ(first.recvTime, u"2026-12-13 08:00:06"_qs);
    EXPECT_EQ(first.direction, u"东"_qs);
    // 1234.567 is kept to two decimals, 1234.57; the first row has no mileage before it, so its
    // own mileage is 0.
    EXPECT_DOUBLE_EQ(first.cumulativeMileage, 1234.57);
    EXPECT_DOUBLE_EQ(first.mileage, 0);
    EXPECT_EQ(first.valid, HistoryText::Located);
    EXPECT_EQ(first.correction, u"未纠偏"_qs);
    EXPECT_EQ(first.replay, u"是"_qs);
    EXPECT_EQ(first.anomaly, HistoryText::Normal);
    const struct {
        QString HistoryRow::*field;
        int column;
        QString text;
    } texts[] = {
        {&HistoryRow::plate, HistoryColumn::Plate, u"粤A00017"_qs},
        {&HistoryRow::longitude, HistoryColumn::Longitude, u"113.25"_qs},
        {&HistoryRow::latitude, HistoryColumn::Latitude, u"23.125"_qs},
        {&HistoryRow::speed, HistoryColumn::Speed, u"45"_qs},
        {&HistoryRow::gpsState, HistoryColumn::GpsState, u"ACC开 定位"_qs},
        {&HistoryRow::userStatus, HistoryColumn::UserStatus, u"正常"_qs},
        {&HistoryRow::oil, HistoryColumn::Oil, u"30"_qs},
        {&HistoryRow::temperature, HistoryColumn::Temperature, u"21"_qs},
        {&HistoryRow::flag, HistoryColumn::Flag, u"1"_qs},
        {&HistoryRow::recordId, HistoryColumn::RecordId, u"99"_qs},
    };
    HistoryTableModel grid;
    grid.setRecords(result.rows);
    // Each text is checked both in the row and in the model's cell at its column, so field and
    // column stay matched.
    for (const auto& [field, column, text] : texts) {
        EXPECT_EQ(first.*field, text) << column;
        EXPECT_EQ(grid.cell(0, column), text) << column;
    }
    const HistoryRow& second = result.rows[1];
    EXPECT_EQ(second.number, 2);
    EXPECT_EQ(second.recvTime, QString());
    // Missing Speed and OilCapacity read as "0", but a missing Head gives an empty direction.
    EXPECT_EQ(second.speed, u"0"_qs);
    EXPECT_EQ(second.oil, u"0"_qs);
    EXPECT_EQ(second.direction, QString());
    // Only "TRUE" counts as located.
    EXPECT_EQ(second.valid, HistoryText::NotLocated);
    // The row's mileage is the gain over the row before: 1240 - 1234.57 = 5.43.
    EXPECT_DOUBLE_EQ(second.mileage, 5.43);
    // Progress follows the file, once per record.
    ASSERT_EQ(progress.size(), 2);
    // Percents rise with the records and never pass 100.
    EXPECT_LT(progress[0], progress[1]);
    EXPECT_LE(progress[1], 100);
}

// The highlight colour is written as Delphi writes a colour: "$00" then blue, green, red.
TEST(HistoryTableModel, TheHighlightColourReadsBlueGreenRed)
{
    // "$00FFFFCE" reads FF blue, FF green, CE red after the "$00", giving red CE; surrounding
    // spaces are trimmed, and text without "$00" gives nothing.
    EXPECT_EQ(HistoryTableModel::ParseColour(u"$00FFFFCE"_qs), QColor(0xCE, 0xFF, 0xFF));
    EXPECT_EQ(HistoryTableModel::ParseColour(u" $000080FF "_qs), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(HistoryTableModel::FormatColour(QColor(0xFF, 0x80, 0x00)), u"$000080FF"_qs);
    EXPECT_FALSE(HistoryTableModel::ParseColour(u"FF8000"_qs));

    HistoryRow anomalous;
    anomalous.anomaly = u"里程异常-[严重]"_qs;
    HistoryRow normal;
    normal.anomaly = HistoryText::Normal;
    HistoryTableModel grid;
    grid.setRecords({anomalous, normal});
    grid.setAnomalyColour(u"$000080FF"_qs);
    // Only the row whose anomaly is not normal gets a background; the normal row has no
    // BackgroundRole value at all.
    EXPECT_EQ(grid.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x80, 0x00));
    EXPECT_FALSE(grid.index(1, 0).data(Qt::BackgroundRole).isValid());
}

TEST_F(HistoryImportTest, RowsWithOneGpsTimeKeepTheFirstReceived)
{
    // The second of the first pair came later, the second of the next pair earlier.
    const QString path = write(fix(0, {}, 10) + fix(0, {}, 20) + fix(5, "Speed=\"1\"", 30) + fix(5, "Speed=\"2\"", 25) + fix(9));
    auto result = run(path);
    // Of the pair at 08:00:00, RecvTime 08:01:10 beats 08:01:20; of the pair at 08:00:05, 08:01:25
    // beats 08:01:30, so that row's Speed is 2. Survivors are renumbered 1 to 3.
    EXPECT_EQ(column(result, &HistoryRow::recvTime),
              (QStringList{u"2026-12-13 08:01:10"_qs, u"2026-12-13 08:01:25"_qs, u"2026-12-13 08:01:09"_qs}));
    EXPECT_EQ(column(result, &HistoryRow::speed), (QStringList{u"0"_qs, u"2"_qs, u"0"_qs}));
    EXPECT_EQ(result.rows.last().number, 3);

    // With the first option false, all five rows are kept, duplicates included.
    result = run(path, {false, true, 0, 10});
    EXPECT_EQ(result.rows.size(), 5);
}

TEST_F(HistoryImportTest, MileageAnomaliesOnExactTracksOnly)
{
    struct Fix {
        const char* mileage;
        const char* speed;
        bool located;
    };
    // Row 2 goes back (minor); rows 3 to 7 gain nothing, row 3 at 9 km/h, the others at 10 and
    // more, so only row 7 has four fast rows without gain behind it unless the bound lets row 3
    // count; row 8 goes back but is not located.
    const Fix fixes[] = {{"100", "50", true}, {"101", "50", true}, {"100.5", "50", true}, {"103", "9", true},
                         {"103", "10", true}, {"103", "60", true}, {"103", "60", true}, {"103", "60", true},
                         {"90", "60", false}};
    QByteArray rows;
    for (int i = 0; i < int(std::size(fixes)); ++i) {
        // GpsTime seconds run from 10 to 18, so all rows differ and none are dropped as
        // duplicates.
        rows += "<ROW GpsTime=\"20261213T08:00:" + QByteArray::number(10 + i) + "\" Mileages=\"" + fixes[i].mileage + "\" Speed=\""
                + fixes[i].speed + "\" GpsValid=\"" + (fixes[i].located ? "TRUE" : "FALSE") + "\"/>";
    }
    const QString path = write(rows);
    const QString n = HistoryText::Normal;
    const QString minor = HistoryText::MinorMileage;
    const QString severe = HistoryText::SevereMileage;
    // Row 2 (100.5 after 101) is minor, row 7 is severe, and row 8 drops to 90 but is not located,
    // so it stays normal.
    EXPECT_EQ(column(run(path), &HistoryRow::anomaly), (QStringList{n, n, minor, n, n, n, n, severe, n}));
    // A third option of 1 leaves every row normal, and a second option of false marks every row as
    // not analysed.
    EXPECT_EQ(column(run(path, {true, true, 1, 10}), &HistoryRow::anomaly), QStringList(9, n));
    EXPECT_EQ(column(run(path, {true, false, 0, 10}), &HistoryRow::anomaly), QStringList(9, HistoryText::NotAnalysed));
    // A lower bound lets the slow row count.
    EXPECT_EQ(column(run(path, {true, true, 0, 5}), &HistoryRow::anomaly), (QStringList{n, n, minor, n, n, n, severe, severe, n}));
}

TEST_F(HistoryImportTest, StopsKeepTheRowsTakenSoFar)
{
    stopAfter = 2;
    // The third progress call asks to stop, so the result is Cancelled with the two rows read.
    auto result = run(write(fix(1) + fix(2) + fix(3) + fix(4)));
    EXPECT_EQ(result.outcome, Outcome::Cancelled);
    EXPECT_EQ(result.rows.size(), 2);

    stopAfter = 1 << 30;
    // A Mileages value that is not a number fails the import after the first row.
    result = run(write(fix(1) + fix(2, "Mileages=\"many\"") + fix(3)));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.rows.size(), 1);

    // A broken tag in a document that never closes fails, keeping the two rows before it.
    result = run(write(fix(1) + fix(2) + "<ROW GpsTime=\"x\" <broken", "<DATAPACKET><ROWDATA>%1"));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.rows.size(), 2);

    // A file with only a declaration has no document; an empty ROWDATA imports with no rows.
    EXPECT_EQ(run(write({}, {})).outcome, Outcome::NoDocument);
    result = run(write({}));
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_TRUE(result.rows.isEmpty());
    EXPECT_EQ(run(directory.filePath(u"missing.xml"_qs)).outcome, Outcome::Failed);
}

// What no result file holds, and what would keep the reader busy for ages: a document type with
// entities to expand in every record, and one tag with attributes by the hundred thousand. Both
// are refused as they come, the rows before them kept; a file of many records across the
// reader's chunks reads whole.
TEST_F(HistoryImportTest, FilesThatWouldTakeTheReaderAgesAreRefused)
{
    // Entity b holds 100 copies of a, 1000 characters each, so each &b; expands to 100,000
    // characters, and each of the 1000 rows holds three; the document type comes before any row,
    // so none are kept.
    const QByteArray entities = "<!DOCTYPE DATAPACKET [<!ENTITY a \"" + QByteArray(1000, 'x') + "\"><!ENTITY b \""
        + QByteArray("&a;").repeated(100) + "\">]>";
    HistoryImport::Result result = run(write(fix(1, "Flag=\"&b;&b;&b;\"").repeated(1000), entities + "<DATAPACKET><ROWDATA>%1</ROWDATA></DATAPACKET>"));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_TRUE(result.rows.isEmpty());

    QByteArray attributes;
    // A single tag with 300,000 attributes fails, after the one good row before it.
    for (int i = 0; i < 300000; ++i) {
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    }
    result = run(write(fix(1) + "<ROW" + attributes + "/>"));
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.rows.size(), 1);

    QByteArray many;
    // GpsTime seconds cycle through 0 to 59, so many records share a time and are dropped as
    // duplicates; only a non-empty result is asserted.
    for (int second = 0; second < 2000; ++second) {
        many += fix(second % 60, "Flag=\"" + QByteArray::number(second) + "\"", second % 60);
    }
    result = run(write(many));
    EXPECT_EQ(result.outcome, Outcome::Imported);
    EXPECT_GT(result.rows.size(), 0);
}

} // namespace
