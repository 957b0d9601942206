/*
 * Runs one history query through an external program and imports its XML result into the grid.
 * StartHistoryQuery either cancels the running query, or checks the plate and names timestamped
 * result and log files. It then launches the program with the server, query type, span, vehicle
 * id, message-server number and query sequence. The program's progress and status lines arrive
 * through HistoryMessages and count only when they carry the current query's sequence. When the
 * program ends, OnDosAppTerminate drains pending messages, imports unless cancelled, reports
 * through completed and restores the query caption, whose value is what marks a query as running.
 */
#include "historyquery.h"

#include "carinfo.h"
#include "clock.h"
#include "historymessages.h"
#include "historystatuslog.h"
#include "historytablemodel.h"
#include "prompter.h"
#include "registries.h"
#include "sysconfig.h"
#include "textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

const QString HistoryQuery::QueryCaption = QStringLiteral(" 查  询 ");
const QString HistoryQuery::CancelCaption = QStringLiteral(" 取  消 ");
const QStringList HistoryQuery::QueryTypes = {QStringLiteral("精确"), QStringLiteral("一般"), QStringLiteral("模糊"),
                                              QStringLiteral("查询操作记录"), QStringLiteral("报警记录")};

namespace {

// Relative to the program directory, as are the result folder and the files in it.
const QString Program = QStringLiteral("GetGpsData/GetGpsData");
const QString SessionVariable = QStringLiteral("MONITOR_CLIENT_SESSION");
// Query types from this index up are operation and alarm records (QueryTypes indices 3 and 4),
// which rename two grid columns.
constexpr int RecordTypes = 3;
// How long the import may hold the window between two turns for its events.
constexpr int ImportSliceMs = 30;

QString eventText(int event)
{
    static const QStringList Texts = {QStringLiteral("查询出错"), QStringLiteral("查询开始"), QStringLiteral("联接成功"),
                                      QStringLiteral("查询完成"), QStringLiteral("传输开始"), QStringLiteral("传输完成")};
    // The low seven bits index the texts; for example, event 0x82 gives index 2, "联接成功", and any
    // index past the six texts gives "未知类型".
    return Texts.value(event & 0x7F, QStringLiteral("未知类型"));
}

} // namespace

HistoryQuery::HistoryQuery(const SysConfig& config, const Registries& registries, HistoryTableModel& grid, HistoryStatusLog& log,
                           Prompter& prompter, TRunDos& runner, HistoryMessages& messages, QString programDirectory,
                           const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_registries(registries)
    , m_grid(grid)
    , m_log(log)
    , m_prompter(prompter)
    , m_runner(runner)
    , m_messages(messages)
    , m_programDirectory(std::move(programDirectory))
    , m_clock(clock)
    , m_caption(QueryCaption)
{
    connect(&m_messages, &HistoryMessages::progress, this, &HistoryQuery::onProgress);
    connect(&m_messages, &HistoryMessages::status, this, &HistoryQuery::onStatus);
    connect(&m_runner, &TRunDos::OnDosAppTerminate, this, &HistoryQuery::OnDosAppTerminate);
    // A start failure only adds a log line here.
    connect(&m_runner, &TRunDos::failedToStart, this, [this] { m_log.write(QStringLiteral("查询过程出错！")); });
}

QString HistoryQuery::programPath() const
{
    return QDir(m_programDirectory).filePath(Program);
}

QString HistoryQuery::historyFolder() const
{
    return QDir(m_programDirectory).filePath(QStringLiteral("GetGpsData/History"));
}

void HistoryQuery::StartHistoryQuery(const Request& request)
{
    // While replaying, the button is silent; during a batch it prompts instead.
    if (replaying()) {
        return;
    }
    if (batchRunning()) {
        m_prompter.messageBox(QStringLiteral("正在设置或获取地址中,请稍等!"), QStringLiteral("提示"), PromptIcon::Information,
                              PromptButtons::Ok);
        return;
    }
    // A cancel stops an import at its next record; until it has unwound, nothing new starts.
    if (m_importing && m_caption != CancelCaption) {
        return;
    }
    m_log.clear();
    // The cancel caption means a query is running. This press stops the program and sets
    // m_cancelled, which makes the import callback stop and makes OnDosAppTerminate skip the
    // import and the completion.
    if (m_caption == CancelCaption) {
        m_runner.Stop();
        m_cancelled = true;
        m_log.write(QStringLiteral("用户取消"));
        setCaption(QueryCaption);
        return;
    }
    // The plate must match a registered car, whose vehicleId goes to the program.
    const TCarInfo* car = m_registries.FindCarByPlate(TrimText(request.plate));
    if (!car) {
        m_prompter.messageBox(QStringLiteral("车牌录入不正确或者不能为空！"), QStringLiteral("提示"), PromptIcon::Information,
                              PromptButtons::Ok);
        return;
    }
    setCaption(CancelCaption);
    m_cancelled = false;
    m_log.write(QStringLiteral("查询任务开始"));
    m_grid.clear();
    resetProgress();

    m_queryType = request.queryType;
    m_grid.setRecordCaptions(m_queryType >= RecordTypes);
    // One timestamp to the millisecond names both the .xml result and the .log. Old files of those
    // names are removed, so a stale result is never imported.
    const QString baseName = u"History_"_qs + m_clock.now().toString(QStringLiteral("[yyyy-MM-dd_HH-mm-ss-zzz]"));
    m_resultFile = QDir(historyFolder()).filePath(baseName + u".xml"_qs);
    m_logFile = QDir(historyFolder()).filePath(baseName + u".log"_qs);
    QFile::remove(m_resultFile);
    QFile::remove(m_logFile);
    if (!QFile::exists(programPath())) {
        m_prompter.messageBox(QStringLiteral("查询程序未找到,请与管理员联系，查询失败！"), QStringLiteral("错误"), PromptIcon::Error,
                              PromptButtons::Ok);
        return;
    }
    // The message-server number lets the program reach this window. The sequence tags its lines,
    // and baseName names the files it writes.
    TRunDos::Command command{programPath(),
                             {TrimText(m_config.DBServerIP), QString::number(m_config.DBServerPort), QStringLiteral("getgps"),
                              QString::number(m_queryType), request.start.toString(QStringLiteral("yyyy-MM-dd")),
                              request.start.toString(QStringLiteral("HH:mm:ss")), request.end.toString(QStringLiteral("yyyy-MM-dd")),
                              request.end.toString(QStringLiteral("HH:mm:ss")), QString::number(car->vehicleId),
                              QString::number(m_messages.number()), QString::number(m_querySequence), baseName}};
    // The session token goes into the environment only when a provider is set.
    if (sessionToken) {
        command.environment.insert(SessionVariable, sessionToken());
    }
    m_runner.Execute({command});
    // The increment comes after the launch, so the running query's lines carry m_querySequence −
    // 1. For example, the first query is launched with 1 and the counter becomes 2; a line tagged
    // 1 then passes the check 1 + 1 == 2.
    ++m_querySequence;
}

void HistoryQuery::onProgress(int sequence, int position)
{
    // Progress from an earlier query or from a cancelled one does not move the bar.
    if (sequence + 1 == m_querySequence && !m_cancelled) {
        setProgress(position);
    }
}

void HistoryQuery::onStatus(int sequence, int event)
{
    if (sequence + 1 == m_querySequence) {
        m_log.write(eventText(event));
    }
}

void HistoryQuery::OnDosAppTerminate()
{
    // The program's last status lines are drained first, so they are logged before the end lines
    // below.
    m_messages.drain();
    if (!m_cancelled) {
        // Without a result file nothing is imported, and completed still runs; since the grid was
        // cleared at start, it reports false.
        if (QFile::exists(m_resultFile)) {
            setProgress(0);
            m_log.write(QStringLiteral("导入表格开始"));
            if (import()) {
                m_log.write(QStringLiteral("导入表格完成"));
            }
        }
        if (completed) {
            completed(m_grid.rowCount() > 0);
        }
    }
    setCaption(QueryCaption);
    setProgress(0);
    m_log.write(QStringLiteral("查询任务结束"));
    // The total time is written only when the log holds something before the end line.
    if (m_log.lines().size() > 1) {
        m_log.write(u"查询任务完成,总用时:["_qs + QString::number(m_log.spanMs()) + u"]毫秒 --"_qs);
    }
    // With history_filedelflag on, both files of this run are deleted after it.
    if (m_config.isOn(&SysConfig::history_filedelflag)) {
        QFile::remove(m_resultFile);
        QFile::remove(m_logFile);
    }
}

bool HistoryQuery::import()
{
    HistoryImport::Options options;
    options.filterDuplicates = m_config.isOn(&SysConfig::history_glcfh_flag);
    options.analyse = m_config.isOn(&SysConfig::history_datayichang_flag);
    options.queryType = m_queryType;
    options.speedLowerBound = m_config.decimalOf(&SysConfig::history_SpinEdit);
    QElapsedTimer slice;
    slice.start();
    m_importing = true;
    // The callback runs for each progress step. At most every ImportSliceMs it yields to the event
    // loop, so the window stays responsive and a cancel press can arrive; returning false stops
    // the import.
    const HistoryImport::Result result = HistoryImport::Run(m_resultFile, options, [&](int percent) {
        setProgress(percent);
        if (slice.elapsed() >= ImportSliceMs) {
            QCoreApplication::processEvents();
            slice.restart();
        }
        return !m_cancelled;
    });
    m_importing = false;
    if (result.outcome == HistoryImport::Outcome::NoDocument) {
        m_log.write(QStringLiteral("查询结束,此时间段内无轨迹记录！"));
    }
    // The rows are set whatever the outcome, so a failed import keeps those read before the
    // failure.
    m_grid.setRecords(result.rows);
    setProgress(0);
    if (result.outcome != HistoryImport::Outcome::Failed) {
        return true;
    }
    // The rows before the one that did not read stay in the grid.
    const QString failure = QStringLiteral("导入表格失败：第%1条记录无法读取").arg(result.rows.size() + 1);
    m_log.write(failure);
    m_prompter.messageBox(failure + u'！', QStringLiteral("错误"), PromptIcon::Error, PromptButtons::Ok);
    return false;
}

void HistoryQuery::resetProgress()
{
    // Unlike setProgress, this emits even when the bar is already at 0.
    m_progress = 0;
    emit progressChanged();
}

void HistoryQuery::setCaption(const QString& caption)
{
    m_caption = caption;
    emit captionChanged();
}

void HistoryQuery::setProgress(int percent)
{
    if (percent != m_progress) {
        m_progress = percent;
        emit progressChanged();
    }
}
