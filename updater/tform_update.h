#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidget;
class UpdateWizard;

// The update wizard's window: server choice on the first page, the files and their progress on
// the second, the log below. It shows the wizard's state and forwards the clicks.
class TForm_Update final : public QDialog {
    Q_OBJECT

public:
    static constexpr int ShortHeight = 280;
    static constexpr int LogHeight = 438;

    explicit TForm_Update(UpdateWizard& wizard, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* serverPage();
    QWidget* progressPage();
    void showState();
    void showFiles();
    void showProgress();
    void Button1Click();

    UpdateWizard& m_wizard;
    QStackedWidget* m_notebook;
    QListWidget* m_servers;
    QLineEdit* m_url;
    QProgressBar* m_gauge;
    QProgressBar* m_totalGauge;
    QLabel* m_bytes;
    QLabel* m_rate;
    QTreeWidget* m_files;
    QPushButton* m_pre;
    QPushButton* m_next;
    QPushButton* m_log;
    QPushButton* m_cancel;
    QTextEdit* m_memo;
};
