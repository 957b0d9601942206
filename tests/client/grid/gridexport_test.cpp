#include "exportgrid.h"
#include "exportreaders.h"
#include "gridexport.h"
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
    bool keepsDepth;
    bool marksNumbers;
};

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
    const QString file = fileName(u"missing/grid"_qs);
    QString error;

    EXPECT_FALSE(WriteGrid(grid.model, VisibleColumns(grid.header), GetParam().format, file, error));

    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Formats, GridExportTest, testing::ValuesIn(formatCases),
                         [](const testing::TestParamInfo<FormatCase>& test) { return std::string(test.param.name); });

TEST(GridExportEscapes, HtmlCellsAreEscapedInTheFile)
{
    SampleGrid grid;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"grid.html"_qs);
    QString error;
    ASSERT_TRUE(WriteGrid(grid.model, VisibleColumns(grid.header), GridExportFormat::Html, file, error));

    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("<td>a&lt;b &amp; &quot;c&quot;&gt;\td</td>"));
}

// XML and a workbook cannot carry most control characters; the rest of the text stays.
TEST(GridExportEscapes, ControlCharactersAreLeftOutOfXmlFormats)
{
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({u"状态"_qs});
    model.appendRow(new QStandardItem(u"a\x01" u"b\x1f"_qs));
    QTemporaryDir dir;
    for (const FormatCase& format : formatCases) {
        if (format.format == GridExportFormat::Text) {
            continue;
        }
        const QString file = dir.filePath(QString::fromUtf8(format.name));
        QString error;
        ASSERT_TRUE(WriteGrid(model, GridColumns{{0}}, format.format, file, error)) << format.name;

        const ReadGrid read = format.read(file);
        EXPECT_EQ(read.error, QString()) << format.name;
        EXPECT_EQ(read.lines, QList<QStringList>({{u"状态"_qs}, {u"ab"_qs}})) << format.name;
    }
}

} // namespace
