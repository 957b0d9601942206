/*
 * Tests reading and writing sheet files, and ImportRollCall, which loads a list of plates from
 * such a file and calls each matched vehicle row by row. The SheetFile tests cover reading
 * workbooks and CSV, writing with cell comments, and refusing malformed input or oversized lists.
 * ImportRollCallTest gives vehicles 1 and 3 plates and imports a list through N1Click, after
 * queuing the file name on the prompter. It starts the run with pausebtClick and steps the calls
 * with dianmingTimerTimer; N2Click exports the result and N3Click clears it.
 */
#include "commandfixture.h"
#include "gbk.h"
#include "importrollcall.h"
#include "monitorflags.h"
#include "sheetfile.h"
#include "sysconfig.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// The fixture folder path comes from a build definition.
const QString Fixtures = QStringLiteral(ORVA_COMMAND_FIXTURES);

// Reports a failed read through EXPECT_TRUE but still returns the rows, so callers check the size
// before indexing.
QList<QStringList> ReadRows(const QString& fileName)
{
    Sheet sheet;
    QString error;
    EXPECT_TRUE(ReadSheet(fileName, sheet, error)) << error.toStdString();
    return sheet.rows;
}

TEST(SheetFile, ReadsExcelWorkbooks)
{
    const QList<QStringList> rows = ReadRows(Fixtures + u"/rollcall.xls"_qs);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{u"No"_qs, u"Name"_qs, u"Plate"_qs, u"Note"_qs}));
    EXPECT_EQ(rows[1], (QStringList{u"1"_qs, u"car 1"_qs, u"A00001"_qs, u"east"_qs}));
    // A numeric cell comes back as its text, and 2.5 is not rounded.
    EXPECT_EQ(rows[2].mid(0, 3), (QStringList{u"2.5"_qs, u"car 2"_qs, u"B-2"_qs}));
    // Cell text is not trimmed on reading, so the padding around the plate survives.
    EXPECT_EQ(rows[3][2], u" A00003 "_qs);
}

TEST(SheetFile, WritesWorkbooksThatReadBackWithTheirComments)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(u"列表.xlsx"_qs);
    const QList<QStringList> rows = {{u"车辆牌照"_qs, u"执行状态"_qs}, {u"粤A00001"_qs, u"点名成功"_qs}, {u"a,\"b\""_qs, QString()}};
    QString error;
    // Each comment gives a row, a column, its text and a flag; its rows count from the header row,
    // so (1, 0) annotates the first plate.
    ASSERT_TRUE(WriteSheet(fileName,
                           {.rows = rows, .headerRows = 1, .spans = {}, .comments = {{1, 0, u"点名成功"_qs, false}, {2, 0, u"点名失败：车辆不存在！"_qs, true}}},
                           error))
        << error.toStdString();
    const QList<QStringList> read = ReadRows(fileName);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0], rows[0]);
    EXPECT_EQ(read[1], rows[1]);
    // Only the first cell of the last row is compared; its second cell was written empty.
    EXPECT_EQ(read[2].first(), rows[2].first());

    int code = 0;
    // An xlsx file is a zip archive, and finding the comments part there shows the comments were
    // written, since the rows read back do not carry them.
    zip_t* archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    ASSERT_NE(archive, nullptr);
    EXPECT_GE(zip_name_locate(archive, "xl/comments1.xml", 0), 0);
    zip_discard(archive);
}

TEST(SheetFile, ReadsCommaSeparatedTextInUtf8OrGbk)
{
    QTemporaryDir folder;
    const QString text = u"序号,车辆牌照\r\n1,\"粤A,00001\"\n2,\"说\"\"好\"\"\"\n"_qs;
    // The same text is written once as UTF-8 and once as GBK, and both must give the same rows. It
    // mixes CRLF and LF line ends, a quoted comma and doubled quotes.
    for (const QByteArray& bytes : {text.toUtf8(), Gbk::encode(text)}) {
        const QString fileName = folder.filePath(u"list.csv"_qs);
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const QList<QStringList> rows = ReadRows(fileName);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1], (QStringList{u"1"_qs, u"粤A,00001"_qs}));
        EXPECT_EQ(rows[2], (QStringList{u"2"_qs, u"说\"好\""_qs}));
    }
}

TEST(SheetFile, RefusesWhatItCannotRead)
{
    QString error;
    Sheet sheet;
    struct Case {
        const char* name;
        QByteArray xml;
    };
    const QList<Case> cases = {{"a cell far beyond the limits", "<worksheet><c r=\"A9999999\"><v>1</v></c></worksheet>"},
                               {"a column beyond the limits", "<worksheet><c r=\"ZZZZ1\"><v>1</v></c></worksheet>"},
                               {"a reference without a row", "<worksheet><c r=\"A\"><v>1</v></c></worksheet>"},
                               {"broken XML", "<worksheet><c r=\"A1\"><v>1</c>"}};
    for (const Case& one : cases) {
        error.clear();
        // Worksheet XML is parsed directly, with an empty second argument, and each failure must
        // come with a message.
        EXPECT_FALSE(ReadWorksheet(one.xml, {}, sheet, error)) << one.name;
        EXPECT_FALSE(error.isEmpty()) << one.name;
    }
    QTemporaryDir folder;
    // Text that is no workbook fails under each of these extensions, a plain .txt included.
    for (const QString& name : {u"list.xlsx"_qs, u"list.xls"_qs, u"list.txt"_qs}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        error.clear();
        EXPECT_FALSE(ReadSheet(file.fileName(), sheet, error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// A list is refused, not read, when it would outgrow what a window can hold: a row of a
// thousand fields, more rows than a sheet has, a few wide rows among many, a huge file.
TEST(SheetFile, RefusesListsBeyondTheLimits)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray text;
        const char16_t* error;
    };
    // One row of 1001 empty fields, made from 1000 commas.
    const QByteArray wideRow = QByteArray(1000, ',') + '\n';
    // The first case is 600 such rows after a one-field header. The third has one row of 256
    // fields followed by MaxSheetCells / 256 + 1 one-field rows, so the row count times the widest
    // row passes MaxSheetCells.
    const Case cases[] = {
        {"a thousand fields", "车辆牌照\n" + wideRow.repeated(600), u"表格过大"},
        {"too many rows", QByteArray("1\n").repeated(MaxSheetRows + 1), u"表格过大"},
        {"wide rows among many", QByteArray(255, ',') + '\n' + QByteArray("1\n").repeated(MaxSheetCells / 256 + 1), u"表格过大"},
    };
    for (const Case& test : cases) {
        QFile file(folder.filePath(u"list.csv"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(test.text);
        file.close();
        Sheet sheet;
        QString error;
        EXPECT_FALSE(ReadSheet(file.fileName(), sheet, error)) << test.name;
        EXPECT_EQ(error, QString::fromUtf16(test.error)) << test.name;
        // A refused list leaves the sheet empty rather than partly filled.
        EXPECT_TRUE(sheet.rows.isEmpty()) << test.name;
    }
    QFile huge(folder.filePath(u"huge.csv"_qs));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A 200 MiB file is refused for its size alone, with its own message; resize gives the file
    // that size without the test writing the data.
    ASSERT_TRUE(huge.resize(200 * 1024 * 1024));
    huge.close();
    Sheet sheet;
    QString error;
    EXPECT_FALSE(ReadSheet(huge.fileName(), sheet, error));
    EXPECT_EQ(error, u"文件过大"_qs);
}

class ImportRollCallTest : public ::testing::Test, public CommandFixture {
protected:
    ImportRollCallTest()
    {
        // Vehicles 1 and 3 get plates that the list names, and the list's 粤Z99999 matches no
        // vehicle.
        registries.FindCarById(1)->plate = u"粤A00001"_qs;
        registries.FindCarById(3)->plate = u"粤A00003"_qs;
    }
    // A list with its plates under "车辆牌照" in the third column: 粤A00001, an unknown plate, " 粤A00003 ".
    QString listFile()
    {
        const QString fileName = m_folder.filePath(u"列表.xlsx"_qs);
        QString error;
        EXPECT_TRUE(WriteSheet(fileName,
                               {.rows = {{u"序号"_qs, u"车辆名称"_qs, u"车辆牌照"_qs, u"备注"_qs},
                                         {u"1"_qs, u"1号车"_qs, u"粤A00001"_qs, u"东站"_qs},
                                         {u"2"_qs, u"2号车"_qs, u"粤Z99999"_qs, QString()},
                                         {u"3"_qs, u"3号车"_qs, u" 粤A00003 "_qs, u"西站"_qs}},
                                .headerRows = 1,
                                .spans = {},
                                .comments = {}},
                               error));
        return fileName;
    }
    // A list written as CSV.
    QString csvFile(const QByteArray& text)
    {
        QFile file(m_folder.filePath(u"list.csv"_qs));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return file.fileName();
    }
    void import(const QString& fileName)
    {
        // The prompter answers the file dialog that N1Click opens, with this name.
        prompter.answerText(fileName);
        calls.N1Click();
    }
    void runToTheEnd()
    {
        // Ten ticks bound the loop, so a run that never ends fails instead of hanging; three rows
        // need three ticks.
        for (int tick = 0; tick < 10 && calls.sheet().statusColumn() >= 0; ++tick) {
            calls.dianmingTimerTimer();
        }
    }

    QTemporaryDir m_folder;
    MonitorFlags flags;
    SysConfig config;
    QList<int> live;
    ImportRollCall calls{registries, sent, prompter, flags, config, [this](TCarInfo& car) { live.append(car.vehicleId); }};
};

TEST_F(ImportRollCallTest, CallsThePlatesOfTheImportedSheetAndMarksEachRow)
{
    import(listFile());
    EXPECT_EQ(prompter.texts().last(), u"导入文件完成！"_qs);
    RollCallSheet& sheet = calls.sheet();
    ASSERT_EQ(sheet.dataRows(), 3);
    // The plate column is found by its header, at index 2. The status column is added after the
    // four read, at index 4.
    EXPECT_EQ(sheet.plateColumn(), 2);
    EXPECT_EQ(sheet.headerData(4, Qt::Horizontal, Qt::DisplayRole), RollCallSheet::StatusCaption);

    bool closed = false;
    QObject::connect(&calls, &RollCallPacing::finished, [&] { closed = true; });
    calls.pausebtClick();
    ASSERT_TRUE(calls.running());
    runToTheEnd();
    EXPECT_EQ(sent.lines, (QStringList{commandLine(1, u"0,0"_qs), commandLine(3, u"0,0"_qs)}));
    EXPECT_EQ(live, (QList<int>{1, 3}));
    // cell() counts the header as row 0, while index() starts at the first data row. So cell(2, 4)
    // and index(1, 2) are both the unknown plate's row.
    EXPECT_EQ(sheet.cell(1, 4), u"点名成功"_qs);
    EXPECT_EQ(sheet.cell(2, 4), u"点名失败：车辆不存在"_qs);
    // The plate cell's tooltip carries the status text, with the exclamation mark that the status
    // cell lacks.
    EXPECT_EQ(sheet.data(sheet.index(1, 2), Qt::ToolTipRole), u"点名失败：车辆不存在！"_qs);
    EXPECT_EQ(sheet.data(sheet.index(2, 2), Qt::ToolTipRole), u"点名成功"_qs);
    // A failed call is marked red, a done one green.
    EXPECT_EQ(sheet.data(sheet.index(1, 2), Qt::BackgroundRole).value<QColor>(), QColor(0xFFC7CE));
    EXPECT_EQ(sheet.data(sheet.index(0, 2), Qt::BackgroundRole).value<QColor>(), QColor(0xC6EFCE));
    EXPECT_FALSE(sheet.data(sheet.index(0, 1), Qt::BackgroundRole).isValid()) << "only the plate is marked";
    EXPECT_EQ(prompter.texts().last(), u"点名完成！ "_qs);
    EXPECT_FALSE(calls.running());
    EXPECT_FALSE(closed) << "the window stays";
    EXPECT_EQ(calls.progress(), 100);

    // Written back with the marks, under the extension of a workbook.
    QTemporaryDir folder;
    // The answer asks for .xls, but the file is written as .xlsx and no .xls file appears.
    prompter.answerText(folder.filePath(u"结果.xls"_qs));
    calls.N2Click();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{u"结果.xlsx"_qs});
    EXPECT_EQ(prompter.texts().last(), u"导出成功！         "_qs);
    const QList<QStringList> rows = ReadRows(folder.filePath(u"结果.xlsx"_qs));
    // The header row and three data rows come back with the status as the last column; rows[2] is
    // the unknown plate's row.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].last(), RollCallSheet::StatusCaption);
    EXPECT_EQ(rows[2].last(), u"点名失败：车辆不存在"_qs);
}

TEST_F(ImportRollCallTest, ADoubleClickedRowIsWhereTheCallsStart)
{
    import(listFile());
    // Double-clicking the third data row makes it the current row. The first tick then calls
    // vehicle 3, and the run ends after that last row.
    calls.mainstrDblClickCell(3);
    EXPECT_EQ(calls.shownRow(), 3);
    calls.pausebtClick();
    calls.dianmingTimerTimer();
    EXPECT_EQ(sent.lines, QStringList{commandLine(3, u"0,0"_qs)});
    EXPECT_EQ(prompter.texts().last(), u"点名完成！ "_qs);
}

TEST_F(ImportRollCallTest, ASheetWithoutPlatesDoesNotStart)
{
    import(csvFile("序号,名称\n1,粤A00001\n"));
    calls.pausebtClick();
    EXPECT_FALSE(calls.running());
    EXPECT_EQ(prompter.texts().last(), u"文件内容缺少车辆牌照信息列 ！ "_qs);
    EXPECT_EQ(prompter.prompts().last().caption, u"提示！ "_qs);

    // Cleared: nothing left to call.
    calls.N3Click();
    EXPECT_EQ(calls.sheet().dataRows(), 0);
    EXPECT_EQ(calls.shownRow(), 1);
}

// "当前行:" names the row just called; a failed call still moves on to the next row.
TEST_F(ImportRollCallTest, TheShownRowIsTheOneCalledAndAFailedCallMovesOn)
{
    import(listFile());
    calls.pausebtClick();
    // Each tick makes the row it called the current row: row 1, then row 2 with the unknown plate.
    calls.dianmingTimerTimer();
    EXPECT_EQ(calls.shownRow(), 1);
    calls.dianmingTimerTimer();
    EXPECT_EQ(calls.shownRow(), 2);

    // A second ImportRollCall shares the prompter and the link, and its live hook throws for every
    // vehicle; listFile() rewrites the same file.
    ImportRollCall failing{registries, sent, prompter, flags, config, [](TCarInfo&) { throw std::runtime_error("live table full"); }};
    prompter.answerText(listFile());
    failing.N1Click();
    failing.pausebtClick();
    for (int tick = 0; tick < 3; ++tick) {
        failing.dianmingTimerTimer();
    }
    EXPECT_FALSE(failing.running());
    EXPECT_EQ(failing.shownRow(), 3);
    EXPECT_EQ(prompter.texts().last(), u"点名完成！ "_qs);
}

TEST_F(ImportRollCallTest, AListOfHeadersAloneIsDoneAtOnce)
{
    import(csvFile("序号,车牌号\n"));
    calls.pausebtClick();
    ASSERT_TRUE(calls.running());
    calls.dianmingTimerTimer();
    EXPECT_FALSE(calls.running());
    EXPECT_EQ(calls.startCaption(), u"开始"_qs);
    EXPECT_EQ(prompter.texts().last(), u"点名完成！ "_qs);
    EXPECT_TRUE(sent.lines.isEmpty());
}

} // namespace
