/*
 * Turns a window's vehicle list and date range into the rows and day columns of its report grid,
 * and writes that grid out as a workbook. initbtClick lays out the vehicles with no days.
 * chaxun_btClick checks the range, sets the grid's days, asks the data module to fill a work grid
 * for the range and hands it to fill, which maps each row to a vehicle row and a day column. A
 * scope guard makes the end of every started query hide the progress, clear busy and emit queried,
 * in that order. N1Click exports whatever the grid holds at the time.
 */
#include "statisticsreport.h"

#include "clock.h"
#include "datetimetext.h"
#include "prompter.h"
#include "pumpwait.h"
#include "tdm.h"
#include "textutil.h"

#include <QHash>
#include <QScopeGuard>

namespace {

// Caption of both export message boxes, failure and success.
const QString InformationCaption = QStringLiteral("信息");

} // namespace

// endriqi is initialised from startriqi, which works because startriqi is declared first;
// m_services copies a struct of references, so the services themselves must outlive the report.
StatisticsReport::StatisticsReport(ReportKind kind, QList<Tcar_dianming_list> list, const ReportServices& services, QObject* parent)
    : QObject(parent)
    , startriqi(services.clock.now().date())
    , endriqi(startriqi)
    , m_list(std::move(list))
    , m_services(services)
    , m_grid(kind)
{
}

QString StatisticsReport::caption() const
{
    return m_grid.kind() == ReportKind::Online ? QStringLiteral("车辆在线表") : QStringLiteral("车辆里程统计表");
}

// The 14 digits of yyyyMMddHHmmss followed by the millisecond padded to four digits, not three: a
// time of 14:07:09.042 ends in 1407090042.
QString StatisticsReport::WorkTableKey(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("%1").arg(time.time().msec(), 4, 10, QLatin1Char('0'));
}

void StatisticsReport::initbtClick()
{
    // Plates in list order, so grid row i is m_list[i]; fill relies on that same order when it
    // maps vehicle ids to rows.
    QStringList plates;
    for (const Tcar_dianming_list& entry : std::as_const(m_list)) {
        plates << entry.plate;
    }
    m_grid.setVehicles(plates);
}

void StatisticsReport::setBusy(bool busy)
{
    m_busy = busy;
    emit busyChanged(busy);
}

void StatisticsReport::chaxun_btClick()
{
    // A query while one runs (fill pumps events, so a click can arrive), an empty list or a
    // backwards range returns silently.
    if (m_busy || m_list.isEmpty() || startriqi > endriqi) {
        return;
    }
    // Every day is a pair of columns for every vehicle: a range of decades would not fit.
    if (startriqi.daysTo(endriqi) >= MaxDays) {
        m_services.prompter.messageBox(QStringLiteral("查询的日期范围不能超过%1天！").arg(MaxDays), QStringLiteral("提示"),
                                       PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    // Busy is set before the guard is armed, so every path out from here clears it again.
    setBusy(true);
    const auto done = qScopeGuard([this] {
        emit progress(0, 0);
        setBusy(false);
        emit queried();
    });
    QList<QDate> days;
    // Both ends included: a start equal to the end gives one day.
    for (QDate day = startriqi; day <= endriqi; day = day.addDays(1)) {
        days.append(day);
    }
    m_grid.setDays(days);
    QStringList vehicleIds;
    for (const Tcar_dianming_list& entry : std::as_const(m_list)) {
        vehicleIds << entry.vehicleId;
    }
    QList<OnlineStatisticsRow> workGrid;
    // The key comes from the current time, so each query names its own work tables; the range runs
    // from the start of the first day to 23:59:59 of the last.
    m_services.dm.FillOnlineStatistics(WorkTableKey(m_services.clock.now()), vehicleIds, workGrid, startriqi.startOfDay(),
                                       QDateTime(endriqi, QTime(23, 59, 59)));
    fill(workGrid);
}

void StatisticsReport::fill(const QList<OnlineStatisticsRow>& workGrid)
{
    // Filled from the end backwards because insert replaces: when an id appears twice in the list,
    // its first row is the one kept.
    QHash<QString, int> vehicles;
    for (qsizetype i = m_list.size() - 1; i >= 0; --i) {
        vehicles.insert(m_list[i].vehicleId, int(i));
    }
    QHash<QDate, int> days;
    for (qsizetype i = 0; i < m_grid.days().size(); ++i) {
        days.insert(m_grid.days()[i], int(i));
    }
    const bool mileage = m_grid.kind() == ReportKind::Mileage;
    const int rows = int(workGrid.size());
    // Progress and an event pump on every row keep the window painting and able to take a close
    // request; m_busy keeps a second query out meanwhile.
    for (int r = 0; r < rows; ++r) {
        emit progress(r, rows);
        m_services.wait.pump();
        const OnlineStatisticsRow& row = workGrid[r];
        // The day is chosen by the receive time's date, not the GPS time; an unknown vehicle or a
        // date outside the grid's days (an unparsable time among them) skips the row.
        const QDateTime received = DateTimeText::parseDateTime(row.recvTime);
        const auto vehicle = vehicles.constFind(row.vehicleId);
        const auto day = days.constFind(received.date());
        if (vehicle == vehicles.cend() || day == days.cend()) {
            continue;
        }
        // Mileage is rounded and set only for the mileage report, an empty QVariant otherwise.
        m_grid.setDay(*vehicle, *day,
                      {DateTimeText::parseDateTime(row.gpsTime), received, mileage ? RoundedMileage(row.mileage) : QVariant()});
    }
    // Called once after the loop, also when no row came back.
    m_grid.cellsWritten();
}

void StatisticsReport::N1Click()
{
    const QString chosen =
        m_services.prompter.saveFileName(QStringLiteral("请输入要保存的文件"), QString(), QStringLiteral("Microsoft Excel (*.xlsx)"));
    if (chosen.isEmpty()) {
        return;
    }
    // The chosen name goes through WithSuffix with .xlsx before the sheet is written.
    const QString fileName = WithSuffix(chosen, u".xlsx");
    QString error;
    // On failure the error text WriteSheet filled in is shown, and no success message follows.
    if (!WriteSheet(fileName, m_grid.sheet(), error)) {
        m_services.prompter.messageBox(QStringLiteral("导出失败：") + error, InformationCaption, PromptIcon::Error, PromptButtons::Ok);
        return;
    }
    m_services.prompter.messageBox(QStringLiteral("导出成功！         "), InformationCaption, PromptIcon::Information, PromptButtons::Ok);
}
