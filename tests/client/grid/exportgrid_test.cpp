/*
 * Runs the whole export flow against a scripted prompter. Each case scripts the save dialog's file
 * name and the index of the chosen filter, then runs ExportGrid on a sample grid. Afterwards it
 * checks the dialog that was asked, the single file left in a temporary directory, and the message
 * box shown after it. The filter index picks the format and the extension. A null or empty name
 * ends the flow with no file and no box, and a bad index or an unwritable path ends in an error
 * box.
 */
#include "exportgrid.h"
#include "exportreaders.h"
#include "samplegrid.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString title = u"车辆监控客户端"_qs;
// The dialog must offer exactly this list; its order fixes filter indexes 0 to 3 used by the cases
// below.
const QString filter = u"Excel文件   (*.xlsx);;XML文件   (*.xml);;文本文件   (*.txt);;网页文件   (*.html)"_qs;

struct FlowCase {
    const char* name;
    // A null name cancels the dialog; an empty one is taken as it is.
    QString answer;
    int filterIndex;
    // The one file the export leaves, empty for none, and the reader of its type.
    QString written;
    ReadGrid (*read)(const QString& fileName);
    // The box shown after the dialog (its start), empty for none.
    QString message;
    PromptIcon icon;
};

// Index 4 is past the four filters, and -1 is a dialog answer with no filter index; both end in
// the unsupported-type box with no file. The unwritable case names a subdirectory that the
// temporary directory does not have.
const FlowCase flowCases[] = {
    {"Cancelled", QString(), 0, {}, nullptr, {}, PromptIcon::None},
    {"EmptyName", u""_qs, 0, {}, nullptr, {}, PromptIcon::None},
    {"ExcelAppendsXlsx", u"grid"_qs, 0, u"grid.xlsx"_qs, ReadWorkbook, u"导出完成！"_qs, PromptIcon::Information},
    {"XmlAppendsXml", u"grid"_qs, 1, u"grid.xml"_qs, ReadXml, u"导出完成！"_qs, PromptIcon::Information},
    {"TextAppendsTxt", u"grid"_qs, 2, u"grid.txt"_qs, ReadText, u"导出完成！"_qs, PromptIcon::Information},
    {"HtmlAppendsHtml", u"grid"_qs, 3, u"grid.html"_qs, ReadHtml, u"导出完成！"_qs, PromptIcon::Information},
    {"ExtensionOfTheTypeKept", u"grid.txt"_qs, 2, u"grid.txt"_qs, ReadText, u"导出完成！"_qs, PromptIcon::Information},
    {"OtherExtensionReplaced", u"grid.xls"_qs, 0, u"grid.xlsx"_qs, ReadWorkbook, u"导出完成！"_qs, PromptIcon::Information},
    {"UnknownFilter", u"grid"_qs, 4, {}, nullptr, u"不支持的导出文件类型..."_qs, PromptIcon::Error},
    {"DialogWithoutFilter", u"grid"_qs, -1, {}, nullptr, u"不支持的导出文件类型..."_qs, PromptIcon::Error},
    {"UnwritablePath", u"missing/grid"_qs, 0, {}, nullptr, u"无法写入 "_qs, PromptIcon::Error},
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const FlowCase& flow, std::ostream* out)
{
    *out << flow.name;
}

class ExportGridTest : public testing::TestWithParam<FlowCase> {
protected:
    SampleGrid grid;
    QTemporaryDir dir;
    ScriptedPrompter prompter;
};

TEST_P(ExportGridTest, AsksWritesByTheChosenTypeAndTells)
{
    const FlowCase& flow = GetParam();
    // A null or empty answer is passed unchanged, keeping the cancel and empty-name cases apart;
    // any other name is placed inside the temporary directory.
    prompter.answerText(flow.answer.isEmpty() ? flow.answer : dir.filePath(flow.answer));
    prompter.answerFilter(flow.filterIndex);

    ExportGrid(prompter, title, grid.model, grid.header);

    ASSERT_FALSE(prompter.prompts().isEmpty());
    const ScriptedPrompter::Prompt& dialog = prompter.prompts().first();
    EXPECT_EQ(dialog.kind, ScriptedPrompter::Kind::SaveFile);
    EXPECT_EQ(dialog.caption, u"导出为"_qs);
    EXPECT_EQ(dialog.filter, filter);

    // The directory must hold exactly the expected file, so writing a second file, or the name
    // without its extension, also fails.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), flow.written.isEmpty() ? QStringList() : QStringList{flow.written});
    if (flow.read != nullptr) {
        const ReadGrid read = flow.read(dir.filePath(flow.written));
        EXPECT_EQ(read.error, QString());
        // Only the caption line is compared here; the cell contents are compared format by format
        // in the grid export tests.
        EXPECT_EQ(read.lines.value(0), SampleGrid::expected().first());
    }

    if (flow.message.isEmpty()) {
        EXPECT_EQ(prompter.prompts().size(), 1);
        return;
    }
    ASSERT_EQ(prompter.prompts().size(), 2);
    const ScriptedPrompter::Prompt& box = prompter.prompts().last();
    EXPECT_EQ(box.kind, ScriptedPrompter::Kind::MessageBox);
    // Only the start is matched, so the message may go on after it, as the unwritable-path text
    // does.
    EXPECT_TRUE(box.text.startsWith(flow.message)) << box.text.toStdString();
    EXPECT_EQ(box.caption, title);
    EXPECT_EQ(box.icon, flow.icon);
}

INSTANTIATE_TEST_SUITE_P(Answers, ExportGridTest, testing::ValuesIn(flowCases),
                         [](const testing::TestParamInfo<FlowCase>& test) { return std::string(test.param.name); });

} // namespace
