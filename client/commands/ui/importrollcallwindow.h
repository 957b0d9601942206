#pragma once

#include <QWidget>

class ImportRollCall;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// "从文件导入列表": the imported table with its menu ("导入", "导出", "清空") and the paced roll
// call over its plates; it stays on top of the main window and open after the calls.
class Tcar_jgdianming_import_frm final : public QWidget {
    Q_OBJECT

public:
    // Takes the roll call over.
    Tcar_jgdianming_import_frm(ImportRollCall* rollCall, QWidget* parent = nullptr);

    ImportRollCall& rollCall() const { return *m_rollCall; }
    QTableView* grid() const { return m_grid; }

private:
    void showState();

    ImportRollCall* m_rollCall;
    QTableView* m_grid;
    QLineEdit* m_row;
    QProgressBar* m_progress;
    QPushButton* m_start;
};
