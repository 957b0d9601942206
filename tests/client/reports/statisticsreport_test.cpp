/*
 * Runs StatisticsReport queries against the seeded fleet and checks the grid layout, the values
 * taken from the seeded logs, the range limits, the logging of failures and the xlsx export. The
 * report is driven the way its window drives it: initialise, set the dates, query, then export
 * through the prompter. Two pure helpers, mileage rounding and the work-table key, are checked
 * without a server.
 */
#include "reportfigures.h"
#include "reportfixture.h"
#include "testtcpserver.h"

#include <QDir>
#include <QTemporaryDir>

#include <zip.h>

namespace {

QString cell(const ReportGridModel& grid, int row, int column)
{
    return grid.index(row, column).data().toString();
}

// Header captions of every column for one role, such as the group row above the column names.
QStringList captions(const ReportGridModel& grid, int role)
{
    QStringList texts;
    for (int column = 0; column < grid.columnCount(); ++column) {
        texts << grid.headerData(column, Qt::Horizontal, role).toString();
    }
    return texts;
}

// The row of a vehicle from its third column on.
QStringList days(const ReportGridModel& grid, int row)
{
    QStringList texts;
    for (int column = ReportGridModel::FixedColumns; column < grid.columnCount(); ++column) {
        texts << cell(grid, row, column);
    }
    return texts;
}

// Reads one entry of a zip archive with libzip; a file that will not open or an entry that is not
// there gives an empty array.
QByteArray zipEntry(const QString& fileName, const char* entry)
{
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, nullptr);
    if (archive == nullptr) {
        return {};
    }
    QByteArray content;
    zip_stat_t stat;
    if (zip_stat(archive, entry, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
            content.resize(qsizetype(stat.size));
            // zip_fread returns -1 on error, so the size is clamped to 0, and a short read shrinks
            // the buffer to the bytes read.
            content.resize(qsizetype(qMax<zip_int64_t>(0, zip_fread(file, content.data(), stat.size))));
            zip_fclose(file);
        }
    }
    // The archive was opened read-only, so it is closed without writing anything.
    zip_discard(archive);
    return content;
}

class StatisticsReportTest : public ReportFixture {
protected:
    // Calls go in the window's order, init first, then the range, then the query.
    std::unique_ptr<StatisticsReport> query(ReportKind kind, QDate start, QDate end, QList<Tcar_dianming_list> list = threeVehicles())
    {
        auto report = std::make_unique<StatisticsReport>(kind, std::move(list), services());
        report->initbtClick();
        report->startriqi = start;
        report->endriqi = end;
        report->chaxun_btClick();
        return report;
    }
};

TEST_F(StatisticsReportTest, ThreeDaysGiveThreePairsWithEachVehiclesLastReportOfTheDay)
{
    const auto report = query(ReportKind::Online, QDate(2026, 12, 1), QDate(2026, 12, 3));
    const ReportGridModel& grid = report->grid();
    EXPECT_EQ(report->caption(), u"车辆在线表"_qs);
    ASSERT_EQ(grid.columnCount(), 8);
    EXPECT_EQ(captions(grid, ReportGridModel::GroupCaptionRole),
              (QStringList{u"日期"_qs, u"日期"_qs, u"2026-12-01"_qs, u"2026-12-01"_qs, u"2026-12-02"_qs, u"2026-12-02"_qs,
                           u"2026-12-03"_qs, u"2026-12-03"_qs}));
    EXPECT_EQ(captions(grid, Qt::DisplayRole),
              (QStringList{u"序号"_qs, u"车牌号码"_qs, u"GPS时间"_qs, u"接收时间"_qs, u"GPS时间"_qs, u"接收时间"_qs, u"GPS时间"_qs,
                           u"接收时间"_qs}));
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(cell(grid, 0, 0), u"1"_qs);
    EXPECT_EQ(cell(grid, 2, 1), u"粤A00003"_qs);
    // The current position is received after the day's last one: it wins the 3rd.
    EXPECT_EQ(days(grid, 0), (QStringList{u"2026-12-01 18:00:00"_qs, u"2026-12-01 18:00:05"_qs, {}, {}, u"2026-12-03 21:00:00"_qs,
                                          u"2026-12-03 21:00:05"_qs}));
    EXPECT_EQ(days(grid, 1), (QStringList{{}, {}, u"2026-12-02 09:00:00"_qs, u"2026-12-02 09:00:05"_qs, u"2026-12-03 09:00:00"_qs,
                                          u"2026-12-03 09:00:05"_qs}));
    // Vehicle 3 has no data, so all six day cells are empty.
    EXPECT_EQ(days(grid, 2), QStringList(6));
    EXPECT_EQ(grid.index(1, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Day 1 has only vehicle 1 (vehicle 4 is not listed), day 2 only vehicle 2, and day 3 both,
    // which gives 1/3, 1/3 and 2/3 of the three vehicles.
    EXPECT_EQ(OnlineRates(grid), (QList<double>{100.0 / 3, 100.0 / 3, 200.0 / 3}));
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();
    EXPECT_FALSE(report->busy());
}

TEST_F(StatisticsReportTest, OneDayGivesOnePairAndMileagesRoundedToTwoDecimals)
{
    const auto report = query(ReportKind::Mileage, QDate(2026, 12, 1), QDate(2026, 12, 1));
    const ReportGridModel& grid = report->grid();
    EXPECT_EQ(report->caption(), u"车辆里程统计表"_qs);
    EXPECT_EQ(captions(grid, Qt::DisplayRole), (QStringList{u"序号"_qs, u"车牌号码"_qs, u"里程值"_qs, u"接收时间"_qs}));
    // 1234.565 is shown as 1234.56.
    EXPECT_EQ(days(grid, 0), (QStringList{u"1234.56"_qs, u"2026-12-01 18:00:05"_qs}));
    // Vehicle 2's fix from 30 November is outside the range, so its 1st stays empty.
    EXPECT_EQ(days(grid, 1), QStringList(2));
}

TEST_F(StatisticsReportTest, DailyDistancesNeedTheDayBefore)
{
    const auto report = query(ReportKind::Mileage, QDate(2026, 12, 1), QDate(2026, 12, 3));
    // Index 4 is the mileage cell of the third day's pair.
    EXPECT_EQ(days(report->grid(), 1)[4], u"560.5"_qs);
    using Distances = QList<std::optional<double>>;
    EXPECT_EQ(DailyDistances(report->grid(), 0), (Distances{std::nullopt, std::nullopt, std::nullopt}));
    // Only the 3rd follows a day with a value: 560.5 − 500 = 60.5; the 2nd has no previous day,
    // since the 1st is empty.
    EXPECT_EQ(DailyDistances(report->grid(), 1), (Distances{std::nullopt, std::nullopt, 60.5}));
}

TEST_F(StatisticsReportTest, AQueryLeavesNoWorkTableBehind)
{
    query(ReportKind::Online, QDate(2026, 12, 1), QDate(2026, 12, 3));
    const std::unique_ptr<Storage> storage = Storage::open(fleet->url);
    const ResultSet tables = storage->query(u"SELECT COUNT(*) FROM AppWorkTable"_qs, {}, {{u"n"_qs, ColumnType::Integer}});
    // Zero rows shows the work table rows written for the query were removed when it ended.
    EXPECT_EQ(tables.rows[0][0].toLongLong(), 0);
}

TEST_F(StatisticsReportTest, ABackwardRangeOrAnEmptyListAsksNothing)
{
    // Any contact with the server would now fail and be logged, so the empty log shows that no
    // query was sent.
    config.DBServerPort = TestTcpServer::closedPort();
    const auto backwards = query(ReportKind::Online, QDate(2026, 12, 3), QDate(2026, 12, 1));
    EXPECT_EQ(backwards->grid().columnCount(), 2);
    EXPECT_EQ(backwards->grid().rowCount(), 3);
    const auto empty = query(ReportKind::Online, QDate(2026, 12, 1), QDate(2026, 12, 1), {});
    EXPECT_EQ(empty->grid().columnCount(), 2);
    EXPECT_TRUE(logged().isEmpty()) << logged().join(u'\n').toStdString();
}

TEST_F(StatisticsReportTest, ARangeBeyondAYearIsRefusedWithAMessage)
{
    config.DBServerPort = TestTcpServer::closedPort();
    const auto year = query(ReportKind::Online, QDate(2026, 1, 1), QDate(2026, 12, 31));
    // 2026 is not a leap year, so the full year is 365 days: 2 + 2 × 365 columns, and no message.
    EXPECT_EQ(year->grid().columnCount(), 2 + 2 * 365);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    const auto longer = query(ReportKind::Online, QDate(2000, 1, 1), QDate(2026, 12, 31));
    // A range that is too long leaves the grid at its fixed columns and shows the limit message.
    EXPECT_EQ(longer->grid().columnCount(), 2);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, u"查询的日期范围不能超过366天！"_qs);
}

TEST_F(StatisticsReportTest, AServerFailureIsLoggedAndLeavesTheDaysEmpty)
{
    config.DBServerPort = TestTcpServer::closedPort();
    QList<bool> busy;
    const auto report = std::make_unique<StatisticsReport>(ReportKind::Online, threeVehicles(), services());
    QObject::connect(report.get(), &StatisticsReport::busyChanged, [&busy](bool value) { busy << value; });
    report->initbtClick();
    report->startriqi = QDate(2026, 12, 1);
    report->endriqi = QDate(2026, 12, 2);
    report->chaxun_btClick();
    // The day columns are still laid out, 2 + 2 × 2, but they stay empty.
    EXPECT_EQ(report->grid().columnCount(), 6);
    EXPECT_EQ(days(report->grid(), 0), QStringList(4));
    // busy goes true then false exactly once, even when the query fails.
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith(u"生成统计数据出错！"_qs));
}

TEST_F(StatisticsReportTest, AVehicleNumberThatIsNoNumberFailsTheQuery)
{
    const auto report = query(ReportKind::Online, QDate(2026, 12, 1), QDate(2026, 12, 1), {{u"1) or (1=1"_qs, u"X"_qs}});
    // A vehicle id that is not a number fails the query with the same logged message and leaves
    // its day cells empty.
    EXPECT_EQ(days(report->grid(), 0), QStringList(2));
    ASSERT_EQ(logged().size(), 1);
    EXPECT_TRUE(logged()[0].startsWith(u"生成统计数据出错！"_qs));
}

TEST_F(StatisticsReportTest, ExportWritesBothHeaderRowsWithTheDatesAcrossTheirPairs)
{
    QTemporaryDir folder;
    const auto report = query(ReportKind::Online, QDate(2026, 12, 1), QDate(2026, 12, 2));
    // The answered name ends in .xls, but the file written ends in .xlsx.
    prompter.answerText(folder.filePath(u"在线.xls"_qs));
    report->N1Click();
    const QString written = folder.filePath(u"在线.xlsx"_qs);
    Sheet sheet;
    QString error;
    ASSERT_TRUE(ReadSheet(written, sheet, error)) << error.toStdString();
    // Two header rows plus one row per vehicle.
    ASSERT_EQ(sheet.rows.size(), 5);
    EXPECT_EQ(sheet.rows[0].value(0), u"日期"_qs);
    EXPECT_EQ(sheet.rows[0].value(2), u"2026-12-01"_qs);
    EXPECT_EQ(sheet.rows[0].value(4), u"2026-12-02"_qs);
    EXPECT_EQ(sheet.rows[1], (QStringList{u"序号"_qs, u"车牌号码"_qs, u"GPS时间"_qs, u"接收时间"_qs, u"GPS时间"_qs, u"接收时间"_qs}));
    EXPECT_EQ(sheet.rows[2].mid(0, 4), (QStringList{u"1"_qs, u"粤A00001"_qs, u"2026-12-01 18:00:00"_qs, u"2026-12-01 18:00:05"_qs}));
    const QByteArray xml = zipEntry(written, "xl/worksheets/sheet1.xml");
    // Each date spans its pair of columns, and the fixed header spans the first two.
    for (const char* merged : {"A1:B1", "C1:D1", "E1:F1"}) {
        EXPECT_TRUE(xml.contains("<mergeCell ref=\"" + QByteArray(merged) + "\"/>")) << merged;
    }
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[0].caption, u"请输入要保存的文件"_qs);
    // The trailing blanks are part of the expected text.
    EXPECT_EQ(prompter.prompts()[1].text, u"导出成功！         "_qs);
    EXPECT_EQ(prompter.prompts()[1].caption, u"信息"_qs);
}

TEST_F(StatisticsReportTest, AnExportThatCannotBeWrittenSaysSoAndNoSuccess)
{
    const auto report = query(ReportKind::Online, QDate(2026, 12, 1), QDate(2026, 12, 1));
    prompter.answerText(u"/nonexistent-folder/在线.xls"_qs);
    report->N1Click();
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts()[1].text.startsWith(u"导出失败："_qs));
    // A failed write shows an error prompt in place of the success message.
    EXPECT_EQ(prompter.prompts()[1].icon, PromptIcon::Error);
}

TEST(ReportMileage, RoundsToTwoDecimalsHalvesToEvenAndKeepsWhatIsNoNumber)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {u"1234.565"_qs, u"1234.56"_qs}, {u"0.125"_qs, u"0.12"_qs}, {u"0.375"_qs, u"0.38"_qs}, {u"12.3"_qs, u"12.3"_qs},
        {u"1000000"_qs, u"1000000"_qs},   {u"-3.456"_qs, u"-3.46"_qs}, {u"abc"_qs, u"abc"_qs},   {u"nan"_qs, u"nan"_qs},
        {QString(), QString()},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(MileageText(RoundedMileage(text)), shown) << text.toStdString();
    }
    // An empty input stays null, not zero.
    EXPECT_TRUE(RoundedMileage(QString()).isNull());
}

TEST(ReportKey, IsTheTimeToTheMillisecondInEighteenDigits)
{
    // yyyyMMddhhmmss plus milliseconds padded to four digits: 20261203 090507 and 0042 give 18
    // digits.
    EXPECT_EQ(StatisticsReport::WorkTableKey(QDateTime(QDate(2026, 12, 3), QTime(9, 5, 7, 42))), u"202612030905070042"_qs);
}

} // namespace
