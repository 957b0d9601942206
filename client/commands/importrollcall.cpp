/*
 * Runs a roll call over the rows of a table read from a spreadsheet, driven by the RollCallPacing
 * hooks: canStart gates the run on a plate column, call handles the row in m_currentRow, and
 * advance moves on or ends the run. Data rows are counted from 1, and m_currentRow is -1 while
 * nothing is chosen. Each call looks the trimmed plate up among the vehicles and writes the
 * outcome into that row's status cell and a plate comment. Any change to the rows or counters is
 * followed by changed().
 */
#include "importrollcall.h"

#include "linksender.h"
#include "prompter.h"
#include "registries.h"
#include "textutil.h"

#include <cmath>

namespace {

const QString Filter = QStringLiteral("表格文件 (*.xls *.xlsx *.csv);;Microsoft Excel (*.xls *.xlsx);;CSV (*.csv)");
const QString InformationCaption = QStringLiteral("信息");
const QString HintCaption = QStringLiteral("提示！ ");

} // namespace

ImportRollCall::ImportRollCall(const Registries& registries, LinkSender& link, Prompter& prompter, const MonitorFlags& flags,
                               SysConfig& config, std::function<void(TCarInfo&)> addToLiveTable, QObject* parent)
    : RollCallPacing(flags, config, parent)
    , m_registries(registries)
    , m_link(link)
    , m_prompter(prompter)
    , m_addToLiveTable(std::move(addToLiveTable))
{
}

void ImportRollCall::empty()
{
    m_sheet.clear();
    m_currentRow = -1;
    m_shownRow = 1;
    m_progress = 0;
    emit changed();
}

void ImportRollCall::N1Click()
{
    // The table is cleared before the file dialog, so cancelling it still leaves an empty table.
    empty();
    const QString fileName = m_prompter.openFileName(QStringLiteral("请选择要导入的文件"), {}, Filter);
    if (fileName.isEmpty()) {
        return;
    }
    Sheet read;
    QString error;
    if (!ReadSheet(fileName, read, error)) {
        m_prompter.messageBox(QStringLiteral("导入文件失败：") + error, InformationCaption, PromptIcon::Error, PromptButtons::Ok);
        return;
    }
    // The table is only replaced after a successful read, so a failed read leaves it empty.
    m_sheet.load(read);
    emit changed();
    m_prompter.messageBox(QStringLiteral("导入文件完成！"), InformationCaption, PromptIcon::Information, PromptButtons::Ok);
}

void ImportRollCall::N2Click()
{
    const QString chosen = m_prompter.saveFileName(QStringLiteral("请输入要保存的文件"), QStringLiteral("车辆列表"),
                                                   QStringLiteral("Microsoft Excel (*.xlsx)"));
    if (chosen.isEmpty()) {
        return;
    }
    const QString fileName = WithSuffix(chosen, u".xlsx");
    SheetContents contents;
    contents.rows = m_sheet.rows();
    contents.comments = m_sheet.comments();
    QString error;
    if (!WriteSheet(fileName, contents, error)) {
        m_prompter.messageBox(QStringLiteral("导出失败：") + error, InformationCaption, PromptIcon::Error, PromptButtons::Ok);
        return;
    }
    m_prompter.messageBox(QStringLiteral("导出成功！         "), InformationCaption, PromptIcon::Information, PromptButtons::Ok);
}

void ImportRollCall::N3Click()
{
    empty();
}

void ImportRollCall::mainstrDblClickCell(int dataRow)
{
    // Both fields are set so the window shows the chosen row before any call; call later resets a
    // row outside 1..dataRows to 1.
    m_currentRow = dataRow;
    m_shownRow = dataRow;
    emit changed();
}

bool ImportRollCall::canStart()
{
    // A negative column means the plate column was not found in the sheet.
    if (m_sheet.plateColumn() < 0) {
        m_prompter.messageBox(QStringLiteral("文件内容缺少车辆牌照信息列 ！ "), HintCaption, PromptIcon::Information, PromptButtons::Ok);
        return false;
    }
    return true;
}

void ImportRollCall::call()
{
    const int rows = m_sheet.dataRows();
    if (rows < 1) {
        return;
    }
    // This covers -1 after clearing and a double-clicked row past the end.
    if (m_currentRow < 1 || m_currentRow > rows) {
        m_currentRow = 1;
    }
    m_shownRow = m_currentRow;
    emit rowCalled(m_currentRow);
    // With 4 data rows, row 1 gives lround(2 / 5 * 100) = 40 and row 4 gives 5 / 5 * 100 = 100.
    m_progress = int(std::lround(double(m_currentRow + 1) / double(rows + 1) * 100));
    const int plateColumn = m_sheet.plateColumn();
    const int statusColumn = m_sheet.statusColumn();
    // A negative position means no vehicle has that plate.
    const qsizetype position = m_registries.vehicles.IndexOfCarByPlate(TrimText(m_sheet.cell(m_currentRow, plateColumn)));
    if (position < 0) {
        m_sheet.comment(m_currentRow, plateColumn, QStringLiteral("点名失败：车辆不存在！"), true);
        m_sheet.setCell(m_currentRow, statusColumn, QStringLiteral("点名失败：车辆不存在"));
    } else {
        TCarInfo& car = *m_registries.vehicles.at(position);
        if (m_addToLiveTable) {
            m_addToLiveTable(car);
        }
        m_link.SendData(LinkKinds::TerminalCommand, car.terminalNumber, QStringLiteral("0,0"));
        m_sheet.comment(m_currentRow, plateColumn, QStringLiteral("点名成功"), false);
        m_sheet.setCell(m_currentRow, statusColumn, QStringLiteral("点名成功"));
    }
}

void ImportRollCall::advance()
{
    // A list of headers alone is done at once.
    const int rows = m_sheet.dataRows();
    // After the last row is called, m_currentRow equals rows, so the next step ends the run.
    if (rows < 1 || m_currentRow >= rows) {
        stop();
        // The window shows the last row done before the box holds everything up.
        emit changed();
        m_prompter.messageBox(QStringLiteral("点名完成！ "), HintCaption, PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    ++m_currentRow;
}
