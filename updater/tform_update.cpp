/*
 * Builds the wizard's dialog: a stacked widget holding a server-choice page and a download page, a
 * row of buttons, and a hidden log pane below them. The dialog keeps no update state of its own.
 * Clicks, list selections and edits are forwarded to UpdateWizard, and the wizard's stateChanged,
 * filesChanged, progressed and logged signals drive showState, showFiles, showProgress and the log
 * text. Showing the log grows the fixed-size window from ShortHeight to LogHeight instead of
 * squeezing the pages, and a close goes through the wizard, which may refuse it.
 */
#include "tform_update.h"

#include "updatewizard.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int Width = 520;

// Maps a line's mark to a standard style icon; None gives a null icon, which leaves the first
// column without one.
QIcon markIcon(const QStyle& style, UpdateWizard::Mark mark)
{
    switch (mark) {
    case UpdateWizard::Mark::Working:
        return style.standardIcon(QStyle::SP_ArrowRight);
    case UpdateWizard::Mark::Done:
        return style.standardIcon(QStyle::SP_DialogApplyButton);
    case UpdateWizard::Mark::Failed:
        return style.standardIcon(QStyle::SP_DialogCancelButton);
    case UpdateWizard::Mark::NotNeeded:
        return style.standardIcon(QStyle::SP_DialogNoButton);
    case UpdateWizard::Mark::None:
        break;
    }
    return {};
}

} // namespace

// The child widgets are created without parents; placing them in layouts and pages below reparents
// them to the dialog, which then deletes them.
TForm_Update::TForm_Update(UpdateWizard& wizard, QWidget* parent)
    : QDialog(parent)
    , m_wizard(wizard)
    , m_notebook(new QStackedWidget)
    , m_servers(new QListWidget)
    , m_url(new QLineEdit)
    , m_gauge(new QProgressBar)
    , m_totalGauge(new QProgressBar)
    , m_bytes(new QLabel(QStringLiteral("下载数据量：")))
    , m_rate(new QLabel)
    , m_files(new QTreeWidget)
    , m_pre(new QPushButton(QStringLiteral("上一步")))
    , m_next(new QPushButton(UpdateWizard::NextCaption))
    , m_log(new QPushButton(QStringLiteral("升级日志")))
    , m_cancel(new QPushButton(QStringLiteral("中断下载")))
    , m_memo(new QTextEdit)
{
    setObjectName(QStringLiteral("TForm_Update"));
    setWindowTitle(QStringLiteral("Tavriko软件在线升级  程序版本：V1.0"));
    // The window has a fixed size and only a close button; MSWindowsFixedSizeDialogHint affects
    // Windows only.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    m_notebook->setObjectName(QStringLiteral("Notebook_step"));
    // Page order matters: showState passes the wizard's page() straight to setCurrentIndex, so
    // index 0 must be the server page and 1 the progress page.
    m_notebook->addWidget(serverPage());
    m_notebook->addWidget(progressPage());
    m_pre->setObjectName(QStringLiteral("btn_pre"));
    m_next->setObjectName(QStringLiteral("btn_next"));
    m_log->setObjectName(QStringLiteral("Button1"));
    m_cancel->setObjectName(QStringLiteral("Button2"));
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->hide();

    auto* site = new QLabel(QStringLiteral("<a href=\"https://tavriko.example/\">Tavriko软件</a>"));
    site->setObjectName(QStringLiteral("LinkLabel"));
    site->setToolTip(QStringLiteral("欢迎使用"));
    site->setOpenExternalLinks(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(site);
    buttons->addStretch();
    // autoDefault is turned off on every button so that none of them takes over Enter when it has
    // focus.
    for (QPushButton* button : {m_pre, m_next, m_log, m_cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Enter goes on through the wizard.
    m_next->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_notebook, 1);
    layout->addLayout(buttons);
    // The log takes exactly what the window grows by, so the pages keep their size.
    m_memo->setFixedHeight(LogHeight - ShortHeight - layout->spacing());
    layout->addWidget(m_memo);

    // Clicking a server passes its name, and the wizard looks up the address; typing in the
    // address field sets the wizard's URL directly.
    connect(m_servers, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { m_wizard.ListBox_serversClick(item->text()); });
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) { m_wizard.setUrl(text); });
    connect(m_next, &QPushButton::clicked, &m_wizard, &UpdateWizard::btn_nextClick);
    connect(m_pre, &QPushButton::clicked, &m_wizard, &UpdateWizard::btn_preClick);
    connect(m_cancel, &QPushButton::clicked, &m_wizard, &UpdateWizard::Button2Click);
    connect(m_log, &QPushButton::clicked, this, &TForm_Update::Button1Click);
    connect(&m_wizard, &UpdateWizard::stateChanged, this, &TForm_Update::showState);
    connect(&m_wizard, &UpdateWizard::filesChanged, this, &TForm_Update::showFiles);
    connect(&m_wizard, &UpdateWizard::progressed, this, &TForm_Update::showProgress);
    // Log text arrives with \r\n line ends, which become \n here; the cursor moves to the end
    // first, so each piece is appended at the end wherever the cursor was left.
    connect(&m_wizard, &UpdateWizard::logged, this, [this](QString text) {
        m_memo->moveCursor(QTextCursor::End);
        m_memo->insertPlainText(text.replace(u"\r\n"_qs, u"\n"_qs));
    });

    // Only the names are listed; the addresses stay in the settings and are looked up by name on
    // click.
    for (const auto& server : m_wizard.settings().servers) {
        m_servers->addItem(server.first);
    }
    // The address shown at first is the first server's.
    m_servers->setCurrentRow(0);
    setFixedSize(Width, ShortHeight);
    // Runs once here so the page and buttons match the wizard before any signal arrives.
    showState();
}

QWidget* TForm_Update::serverPage()
{
    m_servers->setObjectName(QStringLiteral("ListBox_servers"));
    m_url->setObjectName(QStringLiteral("Edt_url"));
    auto* group = new QGroupBox;
    auto* address = new QHBoxLayout(group);
    address->addWidget(new QLabel(QStringLiteral("服务器地址：")));
    address->addWidget(m_url, 1);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("选择升级服务器：")));
    layout->addWidget(m_servers, 1);
    layout->addWidget(group);
    return page;
}

QWidget* TForm_Update::progressPage()
{
    m_gauge->setObjectName(QStringLiteral("Gauge_process"));
    m_totalGauge->setObjectName(QStringLiteral("Gauge_total"));
    // The 0..1000 range matches the thousandths that TransferMeter::totalPermille returns.
    m_totalGauge->setRange(0, 1000);
    m_totalGauge->setTextVisible(false);
    m_bytes->setObjectName(QStringLiteral("Label4"));
    m_rate->setObjectName(QStringLiteral("Label_rate"));
    m_files->setObjectName(QStringLiteral("ListView_files"));
    m_files->setHeaderLabels({QStringLiteral("文件名"), QStringLiteral("修改日期"), QStringLiteral("本地状态")});
    m_files->setRootIsDecorated(false);
    m_files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_files->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_files->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_files->header()->setStretchLastSection(false);
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("升级进度：")), 0, 0);
    layout->addWidget(m_gauge, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("全部文件：")), 1, 0);
    layout->addWidget(m_totalGauge, 1, 1);
    layout->addWidget(m_bytes, 2, 0, 1, 2);
    layout->addWidget(m_rate, 3, 0, 1, 2);
    layout->addWidget(m_files, 4, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
    return page;
}

void TForm_Update::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_next->setFocus();
}

void TForm_Update::closeEvent(QCloseEvent* event)
{
    // FormCloseQuery may ask the user, and a refusal ignores the event so the window stays open;
    // FormClose runs only after agreement.
    if (!m_wizard.FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_wizard.FormClose();
    QDialog::closeEvent(event);
}

// Reads the wizard's whole visible state anew, so it is correct after any change.
void TForm_Update::showState()
{
    m_notebook->setCurrentIndex(m_wizard.page());
    // The field is set only when its text differs, so an unchanged address leaves the user's
    // cursor and selection alone.
    if (m_url->text() != m_wizard.url()) {
        m_url->setText(m_wizard.url());
    }
    m_next->setText(m_wizard.nextCaption());
    m_next->setEnabled(m_wizard.nextEnabled());
    m_pre->setEnabled(m_wizard.preEnabled());
    m_cancel->setEnabled(m_wizard.cancelEnabled());
}

void TForm_Update::showFiles()
{
    const auto& lines = m_wizard.files();
    // Rows are reused rather than rebuilt: surplus rows are deleted from the end, then each index
    // is updated in place or appended.
    while (m_files->topLevelItemCount() > int(lines.size())) {
        delete m_files->takeTopLevelItem(m_files->topLevelItemCount() - 1);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        QTreeWidgetItem* item = m_files->topLevelItem(int(i));
        if (!item) {
            item = new QTreeWidgetItem(m_files);
        }
        item->setText(0, lines[i].name);
        item->setText(1, lines[i].datetime);
        item->setText(2, lines[i].status);
        item->setIcon(0, markIcon(*style(), lines[i].mark));
    }
}

void TForm_Update::showProgress()
{
    // The gauge counts in thousandths, so lengths beyond an int's range still show.
    const qint64 maximum = m_wizard.gaugeMaximum();
    m_gauge->setRange(0, 1000);
    // The position is scaled to thousandths of the maximum: 3,000,000,000 of 6,000,000,000 bytes
    // gives 500. A maximum of 0 or less shows an empty gauge.
    m_gauge->setValue(maximum > 0 ? int(m_wizard.gaugePosition() * 1000 / maximum) : 0);
    m_totalGauge->setValue(m_wizard.meter().totalPermille());
    // An empty bytes text falls back to the label's bare caption.
    m_bytes->setText(m_wizard.bytesText().isEmpty() ? QStringLiteral("下载数据量：") : m_wizard.bytesText());
    m_rate->setText(m_wizard.meter().text());
}

void TForm_Update::Button1Click()
{
    // Toggles the log and resizes the fixed window to match, from 280 to 438 pixels high and back.
    const bool show = !m_memo->isVisible();
    m_memo->setVisible(show);
    setFixedSize(Width, show ? LogHeight : ShortHeight);
}
