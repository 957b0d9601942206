/*
 * Builds the main status bar from named labels and a progress bar. The link time, pending chunks,
 * user and log-on answer sit on the left. The map and address line counts, the alarm rate and the
 * progress bar are permanent widgets on the right. The setters only change label texts and
 * tooltips; the version is kept as the link-time pane's tooltip and read back from there. An event
 * filter on the address-lines pane turns its double click into a signal.
 */
#include "mainstatusbar.h"

#include "linksupervisor.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

namespace {

QLabel* pane(const QString& name, int minimumWidth)
{
    // The label is created without a parent; addWidget or addPermanentWidget below reparents it to
    // the status bar.
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setMinimumWidth(minimumWidth);
    return label;
}

} // namespace

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent)
    , m_lastRead(pane(QStringLiteral("LastReadPane"), 150))
    , m_pending(pane(QStringLiteral("PendingPane"), 80))
    , m_user(pane(QStringLiteral("UserPane"), 160))
    , m_logOn(pane(QStringLiteral("LogOnPane"), 0))
    , m_alarmRate(pane(QStringLiteral("AlarmV_Panel"), 70))
    , m_linePanes{{pane(QStringLiteral("M_B_panel"), 60), pane(QStringLiteral("CM_B_panel"), 60)},
                  {pane(QStringLiteral("A_B_panel"), 60), pane(QStringLiteral("CA_B_panel"), 60)}}
    , m_progress(new QProgressBar)
{
    // The log-on pane shows red text and stays empty until a refusal arrives.
    m_logOn->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(200);
    // The progress bar runs 0..100 and stays hidden until showProgress(true).
    m_progress->hide();
    addWidget(m_lastRead);
    addWidget(m_pending);
    addWidget(m_user);
    addWidget(m_logOn);
    // Permanent widgets appear in this order: MB, CMB, AB, CAB, then the alarm rate, with the
    // progress bar rightmost.
    for (const LinePanes& panes : m_linePanes) {
        addPermanentWidget(panes.lines);
        addPermanentWidget(panes.activeLines);
    }
    addPermanentWidget(m_alarmRate);
    addPermanentWidget(m_progress);
    m_linePanes[AddressLines].lines->installEventFilter(this);
}

bool MainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_linePanes[AddressLines].lines && event->type() == QEvent::MouseButtonDblClick) {
        emit addressPaneDoubleClicked();
        // The double click is consumed here, so the label itself never receives it.
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}

void MainStatusBar::setAlarmRate(const QString& text)
{
    m_alarmRate->setText(text);
}

void MainStatusBar::setLineCounts(LineKind kind, qsizetype lines, qsizetype activeLines, const QString& time)
{
    // Rows are indexed by LineKind: MapLines (0) gives MB/CMB and AddressLines (1) gives AB/CAB.
    static const QString Labels[][2] = {{u"MB:"_qs, u"CMB:"_qs}, {u"AB:"_qs, u"CAB:"_qs}};
    const auto count = [](const QString& label, qsizetype waiting) {
        // A negative count shows the bare label, e.g. -1 gives "MB:" while 12 gives "MB:12".
        return waiting < 0 ? label : label + QString::number(waiting);
    };
    const LinePanes& panes = m_linePanes[kind];
    panes.lines->setText(count(Labels[kind][0], lines));
    panes.activeLines->setText(count(Labels[kind][1], activeLines));
    panes.lines->setToolTip(time);
    panes.activeLines->setToolTip(time);
}

void MainStatusBar::setLinkStatus(const QString& lastRead, const QString& pending)
{
    m_lastRead->setText(lastRead);
    m_pending->setText(pending);
}

void MainStatusBar::setLogOnAnswer(bool accepted, const QString& reason)
{
    // Acceptance clears the pane; a refusal shows LinkSupervisor's refusal text followed by the
    // reason.
    m_logOn->setText(accepted ? QString() : LinkSupervisor::LogOnRefusedText + reason);
}

void MainStatusBar::setUser(const QString& caption, const QString& hint)
{
    m_user->setText(caption);
    m_user->setToolTip(hint);
}

void MainStatusBar::setVersion(const QString& versionText)
{
    m_lastRead->setToolTip(versionText);
}

QString MainStatusBar::versionText() const
{
    return m_lastRead->toolTip();
}

void MainStatusBar::showProgress(bool visible)
{
    m_progress->setVisible(visible);
}

void MainStatusBar::setProgress(int percent)
{
    m_progress->setValue(percent);
}

QString MainStatusBar::lastRead() const
{
    return m_lastRead->text();
}
