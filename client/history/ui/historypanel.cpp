#include "historypanel.h"

#include "carinfo.h"
#include "clock.h"
#include "configtoolbar.h"
#include "gridview.h"
#include "historychooser.h"
#include "historyquery.h"
#include "historystatuslog.h"
#include "historytablemodel.h"
#include "registries.h"
#include "sysconfig.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int VehicleNumberRole = Qt::UserRole;
constexpr int RecordTypes = 3;

// The options of the query and its analysis, each written to its key at once.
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
            const QColor current = HistoryTableModel::ParseColour(m_config.history_yichang_Color).value_or(QColor(0xCE, 0xFF, 0xFF));
            const QColor chosen = QColorDialog::getColor(current, colour, QStringLiteral("异常数据标色"));
            if (chosen.isValid()) {
                m_config.history_yichang_Color = HistoryTableModel::FormatColour(chosen);
                grid.setAnomalyColour(m_config.history_yichang_Color);
            }
        });
        addSpinBox(QStringLiteral("手动解析地址间隔:"), &SysConfig::history_getaddress_hand, 60000, QStringLiteral(" 毫秒"));
    }
};

} // namespace

HistoryPanel::HistoryPanel(HistoryQuery& query, HistoryTableModel& grid, HistoryStatusLog& log, SysConfig& config,
                           const Registries& registries, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_query(query)
    , m_grid(grid)
    , m_log(log)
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
    , m_view(new GridView(grid))
{
    setObjectName(QStringLiteral("HistoryPanel"));
    m_grid.setAnomalyColour(m_config.history_yichang_Color);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(queryBar());
    layout->addWidget(new HistoryOptionsBar(m_config, m_grid));
    layout->addWidget(m_view, 1);

    connect(&m_query, &HistoryQuery::captionChanged, this, [this] { m_queryButton->setText(m_query.caption()); });
    connect(&m_query, &HistoryQuery::progressChanged, this, [this] { m_progress->setValue(m_query.progress()); });
    connect(&m_log, &HistoryStatusLog::changed, this, &HistoryPanel::showStatus);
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
    setRecordQueriesAllowed(true);
    const QDateTime now = m_clock.now();
    for (QDateEdit* date : {m_startDate, m_endDate}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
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
    m_progress->setMaximumWidth(140);
    m_status->setObjectName(QStringLiteral("HS_Qstatus_t_"));
    m_status->setMinimumContentsLength(36);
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

    connect(m_chooser->lineEdit(), &QLineEdit::returnPressed, this, &HistoryPanel::searchChooser);
    connect(m_chooser, &QComboBox::activated, this, [this](int index) { choose(m_chooser->itemData(index, VehicleNumberRole).toInt()); });
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) { m_grid.setRecordCaptions(index >= RecordTypes); });
    connect(m_queryButton, &QPushButton::clicked, this, &HistoryPanel::startQuery);
    return bar;
}

void HistoryPanel::setRecordQueriesAllowed(bool allowed)
{
    const QSignalBlocker quiet(m_type);
    m_type->clear();
    m_type->addItems(allowed ? HistoryQuery::QueryTypes : HistoryQuery::QueryTypes.mid(0, RecordTypes));
    m_type->setCurrentIndex(2);
}

void HistoryPanel::prepareQuery(const TCarInfo& car, int queryType)
{
    m_chooser->setEditText(car.plate.trimmed().toUpper());
    choose(car.vehicleId);
    if (queryType < m_type->count()) {
        m_type->setCurrentIndex(queryType);
    }
}

void HistoryPanel::searchChooser()
{
    const QList<HistoryChooser::Match> matches = HistoryChooser::Search(m_registries.vehicles, m_chooser->currentText());
    const QSignalBlocker quiet(m_chooser);
    m_chooser->clear();
    for (const HistoryChooser::Match& match : matches) {
        m_chooser->addItem(match.plate, match.vehicleNumber);
    }
    if (matches.size() == 1) {
        m_chooser->setEditText(matches.first().plate);
        choose(matches.first().vehicleNumber);
        return;
    }
    m_chooser->setEditText(u"共查询到:"_qs + QString::number(matches.size()) + u"条相关记录"_qs);
    m_chooser->showPopup();
}

void HistoryPanel::choose(int vehicleNumber)
{
    m_chooser->setToolTip(QString::number(vehicleNumber));
    if (const TCarInfo* car = m_registries.FindCarById(vehicleNumber); car && vehicleChosen) {
        vehicleChosen(*car);
    }
}

void HistoryPanel::startQuery()
{
    m_query.StartHistoryQuery({m_chooser->currentText(), m_type->currentIndex(), QDateTime(m_startDate->date(), m_startTime->time()),
                               QDateTime(m_endDate->date(), m_endTime->time())});
}

void HistoryPanel::showStatus()
{
    const QSignalBlocker quiet(m_status);
    m_status->clear();
    m_status->addItems(m_log.lines());
    m_status->setCurrentIndex(m_status->count() - 1);
}
