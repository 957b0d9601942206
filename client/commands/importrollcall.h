#pragma once

#include "rollcallpacing.h"
#include "rollcallsheet.h"

#include <functional>

class LinkSender;
class Prompter;
class Registries;
struct TCarInfo;

// "从文件导入列表": calls the vehicles of an imported table's plate column one row per pause,
// marking each row's outcome in a comment on its plate and in "执行状态"; the table can be
// written back to a workbook with those marks.
class ImportRollCall final : public RollCallPacing {
    Q_OBJECT

public:
    ImportRollCall(const Registries& registries, LinkSender& link, Prompter& prompter, const MonitorFlags& flags, SysConfig& config,
                   std::function<void(TCarInfo&)> addToLiveTable, QObject* parent = nullptr);

    RollCallSheet& sheet() { return m_sheet; }
    // What "当前行:" shows: the row called last, or where the calls start.
    int shownRow() const { return m_shownRow; }
    int progress() const { return m_progress; }

    // "导入".
    void N1Click();
    // "导出".
    void N2Click();
    // "清空".
    void N3Click();
    // The next step starts at this data row.
    void mainstrDblClickCell(int dataRow);

signals:
    // The row being called, counted from 1.
    void rowCalled(int dataRow);

private:
    bool canStart() override;
    void call() override;
    void advance() override;
    void empty();

    const Registries& m_registries;
    LinkSender& m_link;
    Prompter& m_prompter;
    std::function<void(TCarInfo&)> m_addToLiveTable;
    RollCallSheet m_sheet;
    // The row the next call takes.
    int m_currentRow = -1;
    int m_shownRow = 1;
    int m_progress = 0;
};
