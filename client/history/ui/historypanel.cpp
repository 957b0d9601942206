/*
 * Builds the history tab from three toolbars above a vertical splitter that holds the grid view
 * and the speed chart, then wires the shared query, log, playback and batch objects to those
 * widgets. The query bar gathers vehicle, query type and time range and hands them to
 * HistoryQuery. The replay bar forwards presses to HistoryPlayback together with the chooser's
 * plate, and playback answers through stateChanged and cursorMoved. One progress bar serves both:
 * query progress on 0 to 100, and the playback cursor over the grid's rows. The row menu runs
 * batch commands over the selected model rows.
 */
#include "historypanel.h"

#include "carinfo.h"
#include "clock.h"
#include "configtoolbar.h"
#include "gridview.h"
#include "historybatches.h"
#include "historyplayback.h"
#include "historyspeedchart.h"
#include "historyquery.h"
#include "historystatuslog.h"
#include "historytablemodel.h"
#include "registries.h"
#include "sysconfig.h"
#include "textutil.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The vehicle id that addItem stores as user data lands in Qt::UserRole, which the activated
// handler reads back under this name.
constexpr int VehicleNumberRole = Qt::UserRole;
// Query types below this index are track types. The rest are record types, which are removed
// without record rights and which switch the grid to record captions.
constexpr int RecordTypes = 3;

// The options of the query, its analysis and replay, each written to its key at once.
class HistoryOptionsBar final : public ConfigToolBar {
public:
    HistoryOptionsBar(SysConfig& config, HistoryTableModel& grid)
        : ConfigToolBar(QStringLiteral("历史选项"), QStringLiteral("HistoryOptionsBar"), config, nullptr)
    {
        addSwitch(QStringLiteral("自动删除临时文件:"), &SysConfig::history_filedelflag);
        addSwitch(QStringLiteral("自动过滤重复行:"), &SysConfig::history_glcfh_flag);
        addSwitch(QStringLiteral("异常数据分析:"), &SysConfig::history_datayichang_flag);
        addSpinBox(QStringLiteral("异常分析速度下限值:"), &SysConfig::history_SpinEdit, 1000, QStringLiteral(" 公里"));
        auto* colour = new QPushButton(QStringLiteral("异常数据标色"));
        colour->setObjectName(QStringLiteral("history_yichang_Color"));
        addWidget(colour);
        connect(colour, &QPushButton::clicked, this, [this, colour, &grid] {
            // The stored colour may not parse; the dialog then opens on the fixed default.
            const QColor current = HistoryTableModel::ParseColour(m_config.history_yichang_Color).value_or(QColor(0xCE, 0xFF, 0xFF));
            const QColor chosen = QColorDialog::getColor(current, colour, QStringLiteral("异常数据标色"));
            // An invalid colour means the dialog was cancelled, so config and grid keep the old
            // one.
            if (chosen.isValid()) {
                m_config.history_yichang_Color = HistoryTableModel::FormatColour(chosen);
                grid.setAnomalyColour(m_config.history_yichang_Color);
            }
        });
        addSpinBox(QStringLiteral("手动解析地址间隔:"), &SysConfig::history_getaddress_hand, 60000, QStringLiteral(" 毫秒"));
        addSeparator();
        addSwitch(QStringLiteral("自动纠偏:"), &SysConfig::history_autoxiuzheng);
        addSwitch(QStringLiteral("自动解析地址:"), &SysConfig::history_jxdz_flag);
    }
};

// The pace and options of replay; the panel puts the replay buttons in front.
class HistoryReplayBar final : public ConfigToolBar {
public:
    HistoryReplayBar(SysConfig& config, HistoryPlayback& playback)
        : ConfigToolBar(QStringLiteral("历史回放"), QStringLiteral("HistoryReplayBar"), config, nullptr)
    {
        // The separator is the bar's first action, so replayBar can put the replay and step
        // buttons in front of it.
        addSeparator();
        QSpinBox* interval = addSpinBox(QStringLiteral("回放间隔:"), &SysConfig::history_huifangjg, 60000, QStringLiteral(" 毫秒"), 100);
        interval->setObjectName(QStringLiteral("dxBar_history_huifangjg"));
        connect(interval, &QSpinBox::valueChanged, this, [&playback] { playback.intervalChanged(); });
        addSpinBox(QStringLiteral("快速跳数:"), &SysConfig::history_tiaoshu, 100, QStringLiteral(" %"))
            ->setObjectName(QStringLiteral("dxBar_history_tiaoshu"));
    }
};

} // namespace

HistoryPanel::HistoryPanel(Parts parts, SysConfig& config, const Registries& registries, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_query(parts.query)
    , m_grid(parts.grid)
    , m_log(parts.log)
    , m_batches(parts.batches)
    , m_playback(parts.playback)
    , m_config(config)
    , m_registries(registries)
    , m_clock(clock)
    , m_chooser(new QComboBox)
    , m_type(new QComboBox)
    , m_startDate(new QDateEdit)
    , m_startTime(new QTimeEdit)
    , m_endDate(new QDateEdit)
    , m_endTime(new QTimeEdit)
    , m_queryButton(new QPushButton(HistoryQuery::QueryCaption))
    , m_progress(new QProgressBar)
    , m_status(new QComboBox)
    , m_replayButton(new QPushButton(HistoryPlayback::ReplayCaption))
    , m_currentRow(new QLineEdit)
    , m_view(new GridView(parts.grid))
    , m_chart(new HistorySpeedChart(parts.grid))
{
    setObjectName(QStringLiteral("HistoryPanel"));
    m_grid.setAnomalyColour(m_config.history_yichang_Color);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(queryBar());
    layout->addWidget(replayBar());
    layout->addWidget(new HistoryOptionsBar(m_config, m_grid));
    // The grid above, its speeds below; the chart follows the playback cursor.
    auto* split = new QSplitter(Qt::Vertical);
    split->setObjectName(QStringLiteral("HistorySplitter"));
    split->addWidget(m_view);
    split->addWidget(m_chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    // Only the shared commands are added here; "清空" is appended later through addClearEntry.
    addRowMenu();

    connect(&m_query, &HistoryQuery::captionChanged, this, [this] { m_queryButton->setText(m_query.caption()); });
    // The range is reset on every update because showCursor narrows it to the grid's rows during
    // playback.
    connect(&m_query, &HistoryQuery::progressChanged, this, [this] {
        m_progress->setRange(0, 100);
        m_progress->setValue(m_query.progress());
    });
    connect(&m_log, &HistoryStatusLog::changed, this, &HistoryPanel::showStatus);
    connect(&m_playback, &HistoryPlayback::stateChanged, this, &HistoryPanel::showPlaybackState);
    connect(&m_playback, &HistoryPlayback::cursorMoved, this, &HistoryPanel::showCursor);
    // An activated row reaches playback as a model row, the first selected one, not as a view row.
    connect(m_view, &GridView::modelRowActivated, this, [this] { m_playback.doubleClick(m_view->firstSelectedModelRow()); });
    showPlaybackState();
}

QWidget* HistoryPanel::replayBar()
{
    auto* bar = new HistoryReplayBar(m_config, m_playback);
    m_replayButton->setObjectName(QStringLiteral("dxBar_history_replaybt"));
    bar->insertWidget(bar->actions().first(), m_replayButton);
    connect(m_replayButton, &QPushButton::clicked, this, [this] { m_playback.replayButton(chooserPlate()); });
    static const QString Captions[] = {QStringLiteral("移动到开始"), QStringLiteral("快速后退"), QStringLiteral("后退一点"),
                                       QStringLiteral("开始"),       QStringLiteral("暂停"),     QStringLiteral("停止"),
                                       QStringLiteral("前进一点"),   QStringLiteral("快速前进"), QStringLiteral("移动到最后")};
    // After the insert above, index 1 is the separator; each step button goes in front of it, so
    // the buttons follow the replay button in tag order.
    QAction* first = bar->actions().at(1);
    for (int tag = HistoryPlayback::MoveToStart; tag <= HistoryPlayback::MoveToEnd; ++tag) {
        auto* button = new QToolButton;
        // Captions is read at tag minus one; showPlaybackState uses the same offset and asks
        // Enabled with i + 1 for the i-th button.
        button->setText(Captions[tag - 1]);
        button->setObjectName(QStringLiteral("history_replay_%1").arg(tag));
        connect(button, &QPushButton::clicked, this, [this, tag] { m_playback.press(tag, chooserPlate()); });
        bar->insertWidget(first, button);
        m_replayButtons << button;
    }
    m_currentRow->setObjectName(QStringLiteral("dxBar_history_nowline"));
    m_currentRow->setReadOnly(true);
    m_currentRow->setMaximumWidth(70);
    bar->addWidget(new QLabel(QStringLiteral("当前行:")));
    bar->addWidget(m_currentRow);
    return bar;
}

void HistoryPanel::addRowMenu()
{
    QMenu& menu = m_view->rowMenu();
    // Read when an action runs, not when the menu is built, so each command acts on the selection
    // of that moment.
    const auto selected = [this] { return m_view->selectedModelRows(); };
    menu.addAction(QStringLiteral("选择行设为回放"), this, [this, selected] { m_batches.run(HistoryBatches::Batch::Replay, selected()); });
    menu.addAction(QStringLiteral("选择行设为不回放"), this,
                   [this, selected] { m_batches.run(HistoryBatches::Batch::NoReplay, selected()); });
    menu.addAction(QStringLiteral("选择行获取地址"), this, [this, selected] { m_batches.run(HistoryBatches::Batch::Address, selected()); });
    menu.addAction(QStringLiteral("停止执行"), this, [this] { m_batches.BatchStop(); });
    menu.addAction(QStringLiteral("解析状态乱码-解码"), this, [this, selected] { m_batches.decodeStatus(selected()); });
    menu.addAction(QStringLiteral("解析状态乱码-编码"), this, [this, selected] { m_batches.encodeStatus(selected()); });
    menu.addSeparator();
}

void HistoryPanel::addClearEntry()
{
    m_view->rowMenu().addSeparator();
    m_view->rowMenu().addAction(QStringLiteral("清空"), this, [this] { m_playback.clearGrid(); });
}

QString HistoryPanel::chooserPlate() const
{
    // On an editable combo this is the edit text: a typed plate, a picked one, or the match-count
    // text left by searchChooser.
    return m_chooser->currentText();
}

void HistoryPanel::showPlaybackState()
{
    m_replayButton->setText(m_playback.replayCaption());
    for (int i = 0; i < m_replayButtons.size(); ++i) {
        m_replayButtons[i]->setEnabled(HistoryPlayback::Enabled(i + 1, m_playback.state()));
    }
}

void HistoryPanel::showCursor(int row)
{
    // The cursor is a model row. A row the view does not show maps to a negative value and is not
    // selected, but the text, the progress and the chart still move.
    const int viewRow = m_view->viewRow(row);
    if (viewRow >= 0) {
        m_view->selectRow(viewRow);
        m_view->scrollTo(m_view->model()->index(viewRow, 0));
    }
    // Shown one-based: model row 0 reads "1".
    m_currentRow->setText(QString::number(row + 1));
    // qMax keeps the maximum at zero for an empty grid; with 50 rows the bar runs from 0 to 49.
    m_progress->setRange(0, qMax(0, m_grid.rowCount() - 1));
    m_progress->setValue(row);
    m_chart->showCursor(row);
}

QWidget* HistoryPanel::queryBar()
{
    auto* bar = new QToolBar(QStringLiteral("历史查询"));
    bar->setObjectName(QStringLiteral("HistoryQueryBar"));
    m_chooser->setObjectName(QStringLiteral("dxBar_history_carids"));
    m_chooser->setEditable(true);
    m_chooser->setInsertPolicy(QComboBox::NoInsert);
    m_chooser->setMinimumContentsLength(12);
    m_type->setObjectName(QStringLiteral("dxBar_history_Qtype"));
    // Fills the types and picks index 2 before the index handler below is connected.
    setRecordQueriesAllowed(true);
    const QDateTime now = m_clock.now();
    for (QDateEdit* date : {m_startDate, m_endDate}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
        // Both dates start at today, with the times at midnight and now. The default query
        // therefore covers today up to when the tab was built: at 14:05:10 that is 00:00:00 to
        // 14:05:10.
        date->setDate(now.date());
    }
    for (QTimeEdit* time : {m_startTime, m_endTime}) {
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    m_startDate->setObjectName(QStringLiteral("H_Startdate"));
    m_startTime->setObjectName(QStringLiteral("H_Starttime"));
    m_endDate->setObjectName(QStringLiteral("H_Enddate"));
    m_endTime->setObjectName(QStringLiteral("H_Endtime"));
    m_startTime->setTime(QTime(0, 0));
    m_endTime->setTime(now.time());
    m_queryButton->setObjectName(QStringLiteral("dxBar_history_chaxubt"));
    m_progress->setObjectName(QStringLiteral("dxBar_history_Process"));
    m_progress->setRange(0, 100);
    m_progress->setMaximumWidth(100);
    m_status->setObjectName(QStringLiteral("HS_Qstatus_t_"));
    m_status->setMinimumContentsLength(24);
    m_status->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    bar->addWidget(new QLabel(QStringLiteral("查询车辆:")));
    bar->addWidget(m_chooser);
    bar->addWidget(new QLabel(QStringLiteral("查询类型:")));
    bar->addWidget(m_type);
    bar->addWidget(new QLabel(QStringLiteral("开始:")));
    bar->addWidget(m_startDate);
    bar->addWidget(m_startTime);
    bar->addWidget(new QLabel(QStringLiteral("结束:")));
    bar->addWidget(m_endDate);
    bar->addWidget(m_endTime);
    bar->addWidget(m_queryButton);
    bar->addWidget(new QLabel(QStringLiteral("进度:")));
    bar->addWidget(m_progress);
    bar->addWidget(m_status);

    // Enter in the chooser searches plates; picking an item from the list instead chooses that
    // item's vehicle by the id stored with it.
    connect(m_chooser->lineEdit(), &QLineEdit::returnPressed, this, &HistoryPanel::searchChooser);
    connect(m_chooser, &QComboBox::activated, this, [this](int index) { choose(m_chooser->itemData(index, VehicleNumberRole).toInt()); });
    // The grid's captions switch whenever the index crosses RecordTypes: index 3 and above are
    // record types.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { m_grid.setRecordCaptions(index >= RecordTypes); });
    connect(m_queryButton, &QPushButton::clicked, this, &HistoryPanel::startQuery);
    return bar;
}

void HistoryPanel::setRecordQueriesAllowed(bool allowed)
{
    // Blocked so that refilling does not reach the grid's captions through currentIndexChanged.
    const QSignalBlocker quiet(m_type);
    m_type->clear();
    m_type->addItems(allowed ? HistoryQuery::QueryTypes : HistoryQuery::QueryTypes.mid(0, RecordTypes));
    // Index 2 is the last track type and exists in either list.
    m_type->setCurrentIndex(2);
}

void HistoryPanel::prepareQuery(const TCarInfo& car, int queryType)
{
    m_chooser->setEditText(car.plate.trimmed().toUpper());
    choose(car.vehicleId);
    if (queryType < 0) {
        // -1 keeps a track type: a current index of 4 becomes 2, while 1 stays 1.
        m_type->setCurrentIndex(qMin(m_type->currentIndex(), RecordTypes - 1));
    } else if (queryType < m_type->count()) {
        // Unlike setRecordQueriesAllowed, this is not blocked, so the grid's captions follow.
        m_type->setCurrentIndex(queryType);
    }
}

void HistoryPanel::searchChooser()
{
    const QList<TCarInfo*> matches = m_registries.vehicles.FindCarsByPlatePart(m_chooser->currentText());
    // Blocked while the list is rebuilt; the blocker lasts to the end of the method, through
    // choose.
    const QSignalBlocker quiet(m_chooser);
    m_chooser->clear();
    for (const TCarInfo* car : matches) {
        // Each item keeps its vehicle id as user data, read back under VehicleNumberRole.
        m_chooser->addItem(TrimText(car->plate).toUpper(), car->vehicleId);
    }
    // A single match is chosen at once. Otherwise the edit shows how many matched and the list
    // opens, empty when nothing matched.
    if (matches.size() == 1) {
        m_chooser->setEditText(m_chooser->itemText(0));
        choose(matches.first()->vehicleId);
        return;
    }
    m_chooser->setEditText(PlateMatchCountText(matches.size()));
    m_chooser->showPopup();
}

void HistoryPanel::choose(int vehicleNumber)
{
    m_chooser->setToolTip(QString::number(vehicleNumber));
    // vehicleChosen is optional: nothing is called when it is unset or the number is unknown,
    // though the tooltip above is set either way.
    if (const TCarInfo* car = m_registries.FindCarById(vehicleNumber); car && vehicleChosen) {
        vehicleChosen(*car);
    }
}

void HistoryPanel::startQuery()
{
    // The query goes by the chooser's text, not by a chosen vehicle id. Each end of the range is
    // joined from its date edit and time edit.
    m_query.StartHistoryQuery({m_chooser->currentText(), m_type->currentIndex(), QDateTime(m_startDate->date(), m_startTime->time()),
                               QDateTime(m_endDate->date(), m_endTime->time())});
}

void HistoryPanel::showStatus()
{
    const QSignalBlocker quiet(m_status);
    m_status->clear();
    m_status->addItems(m_log.lines());
    // The last line is made current; with an empty log this is -1, which leaves nothing selected.
    m_status->setCurrentIndex(m_status->count() - 1);
}
