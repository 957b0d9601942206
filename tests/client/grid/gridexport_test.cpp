/*
 * Writes a sample grid in each export format with WriteGrid and reads it back with the matching
 * reader. It compares captions and cells, and also row depths and number cells where the format
 * keeps them. Further tests check that a failed write names its file and leaves no file. Others
 * check that check-box and numeric-text columns export as values, that HTML escapes markup, and
 * that control characters are left out of the XML-based formats.
 */
#include "exportgrid.h"
#include "exportreaders.h"
#include "gridexport.h"
#include "gridmodel.h"
#include "samplegrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    GridExportFormat format;
    ReadGrid (*read)(const QString& fileName);
    // Text keeps a row on one line and its cells apart: a tab in a cell becomes a space.
    bool tabsBecomeSpaces;
    // Set when the format records each row's depth, so the reader's depths are compared.
    bool keepsDepth;
    // Set when the reader can tell numbers from text, so the number cells are compared.
    bool marksNumbers;
};

// Excel keeps depth and numbers, XML only depth, and HTML marks numbers by right alignment; Text
// keeps neither and turns tabs into spaces.
const FormatCase formatCases[] = {
    {"Excel", GridExportFormat::Excel, ReadWorkbook, false, true, true},
    {"Xml", GridExportFormat::Xml, ReadXml, false, true, false},
    {"Text", GridExportFormat::Text, ReadText, true, false, false},
    {"Html", GridExportFormat::Html, ReadHtml, false, false, true},
};

void PrintTo(const FormatCase& format, std::ostream* out)
{
    *out << format.name;
}

class GridExportTest : public testing::TestWithParam<FormatCase> {
protected:
    QString fileName(const QString& name) const { return dir.filePath(name); }

    SampleGrid grid;
    QTemporaryDir dir;
};

TEST_P(GridExportTest, ReadsBackTheShownColumnsOfEveryRow)
{
    const FormatCase& format = GetParam();
    // The name has no extension; WriteGrid is given the name as it is, and the reader opens that
    // same name.
    const QString file = fileName(u"grid"_qs);
    QString error;
    ASSERT_TRUE(WriteGrid(grid.model, VisibleColumns(grid.header), format.format, file, error)) << error.toStdString();

    const ReadGrid read = format.read(file);
    ASSERT_EQ(read.error, QString());
    QList<QStringList> expected = SampleGrid::expected();
    if (format.tabsBecomeSpaces) {
        expected[1][3].replace(u'\t', u' ');
    }
    EXPECT_EQ(read.lines, expected);
    if (format.keepsDepth) {
        EXPECT_EQ(read.depths, SampleGrid::expectedDepths());
    }
    if (format.marksNumbers) {
        EXPECT_EQ(read.numbers, SampleGrid::expectedNumbers());
    }
}

TEST_P(GridExportTest, UnwritableFileFailsWithItsNameAndKeepsNoFile)
{
    // The subdirectory does not exist in the temporary directory, so the file cannot be created.
    const QString file = fileName(u"missing/grid"_qs);
    QString error;

    EXPECT_FALSE(WriteGrid(grid.model, VisibleColumns(grid.header), GetParam().format, file, error));

    // The message must hold the path with native separators, for example backslashes on Windows.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    // No partial file may remain after the failure.
    EXPECT_FALSE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Formats, GridExportTest, testing::ValuesIn(formatCases),
                         [](const testing::TestParamInfo<FormatCase>& test) { return std::string(test.param.name); });

// A grid of the house: a check-box column, and a number kept as text whose column sorts by the
// number, as the vehicle list and the history have them.
class CheckedGrid final : public GridModel {
public:
    CheckedGrid()
        : GridModel(u"grid"_qs, {{u"plate"_qs, u"车牌号"_qs}, {u"due"_qs, u"服务到期"_qs}, {u"longitude"_qs, u"经度"_qs}})
    {
    }
    // Two rows at the top level and none under any row, so the model is flat.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

protected:
    QVariant value(int row, int column) const override
    {
        switch (column) {
        // Row 0 is ticked and row 1 is not. The longitudes are "113.316360" and "113.316361",
        // texts that sort as doubles in sortValue.
        case 0: return u"粤A0000%1"_qs.arg(row + 1);
        case 1: return row == 0;
        default: return u"113.31636%1"_qs.arg(row);
        }
    }
    QVariant sortValue(int row, int column) const override
    {
        // Column 2 sorts by its value read as a double; the other columns sort by the value they
        // show.
        return column == 2 ? QVariant(value(row, column).toString().toDouble()) : value(row, column);
    }
};

// Every format gives the ticked boxes back (they were empty), and the workbook holds them as
// Booleans and the numbers as numbers.
TEST_P(GridExportTest, CheckBoxesAndNumbersKeptAsTextAreExportedAsValues)
{
    const FormatCase& format = GetParam();
    CheckedGrid checked;
    QHeaderView header(Qt::Horizontal);
    header.setModel(&checked);
    const QString file = fileName(u"checked"_qs);
    QString error;
    ASSERT_TRUE(WriteGrid(checked, VisibleColumns(header), format.format, file, error)) << error.toStdString();
    const ReadGrid read = format.read(file);
    ASSERT_EQ(read.error, QString());
    // The tick comes back as "1" or "0" in every format. "113.316360" comes back as "113.31636",
    // which shows it was written as a number and not copied as text.
    EXPECT_EQ(read.lines, (QList<QStringList>{{u"车牌号"_qs, u"服务到期"_qs, u"经度"_qs},
                                             {u"粤A00001"_qs, u"1"_qs, u"113.31636"_qs},
                                             {u"粤A00002"_qs, u"0"_qs, u"113.316361"_qs}}));
    if (format.format == GridExportFormat::Excel) {
        EXPECT_EQ(read.booleans, (QList<QPoint>{QPoint(1, 1), QPoint(1, 2)}));
        EXPECT_EQ(read.numbers, (QList<QPoint>{QPoint(2, 1), QPoint(2, 2)}));
    }
}

TEST(GridExportEscapes, HtmlCellsAreEscapedInTheFile)
{
    SampleGrid grid;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"grid.html"_qs);
    QString error;
    ASSERT_TRUE(WriteGrid(grid.model, VisibleColumns(grid.header), GridExportFormat::Html, file, error));

    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    // <, >, & and " become entities, and the tab is written as it is.
    EXPECT_TRUE(html.readAll().contains("<td>a&lt;b &amp; &quot;c&quot;&gt;\td</td>"));
}

// XML and a workbook cannot carry most control characters; the rest of the text stays.
TEST(GridExportEscapes, ControlCharactersAreLeftOutOfXmlFormats)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({u"状态"_qs});
    // The adjacent literals join into one text, "a", U+0001, "b", U+001F; the u prefix of the
    // first literal applies to the whole text.
    model.appendRow(new QStandardItem(u"a\x01" u"b\x1f"_qs));
    QTemporaryDir dir;
    for (const FormatCase& format : formatCases) {
        // Text export is not checked here.
        if (format.format == GridExportFormat::Text) {
            continue;
        }
        const QString file = dir.filePath(QString::fromUtf8(format.name));
        QString error;
        // GridColumns{{0}} exports model column 0 alone.
        ASSERT_TRUE(WriteGrid(model, GridColumns{{0}}, format.format, file, error)) << format.name;

        const ReadGrid read = format.read(file);
        EXPECT_EQ(read.error, QString()) << format.name;
        EXPECT_EQ(read.lines, QList<QStringList>({{u"状态"_qs}, {u"ab"_qs}})) << format.name;
    }
}

} // namespace
