#pragma once

#include "reportgrid.h"

#include <QObject>

class Clock;
class Prompter;
class PumpWait;
class TDM;
struct OnlineStatisticsRow;

// What a report window works with.
struct ReportServices {
    TDM& dm;
    PumpWait& wait;
    Prompter& prompter;
    const Clock& clock;
};

// A report window's logic: its vehicles, its date range, the query that fills its grid and the
// export. Each window has its own list, so that starting another report leaves it as it is.
class StatisticsReport final : public QObject {
    Q_OBJECT

public:
    StatisticsReport(ReportKind kind, QList<Tcar_dianming_list> list, const ReportServices& services, QObject* parent = nullptr);

    // "车辆在线表" or "车辆里程统计表".
    QString caption() const;
    ReportGridModel& grid() { return m_grid; }

    // Both today at first.
    QDate startriqi;
    QDate endriqi;

    // The headers and a row per vehicle, no days.
    void initbtClick();
    // Fills a day pair per day of the range; nothing when the list is empty or the range runs
    // backwards. A range of more than MaxDays is refused with a message.
    void chaxun_btClick();
    static constexpr qint64 MaxDays = 366;
    // "导出": the grid as a workbook.
    void N1Click();
    bool busy() const { return m_busy; }

    // The work tables' name part: the time to the millisecond, 18 digits.
    static QString WorkTableKey(const QDateTime& time);

signals:
    // While a query runs, its input is disabled.
    void busyChanged(bool busy);
    // The progress bar: position of maximum, hidden when maximum is 0.
    void progress(int position, int maximum);
    void queried();

private:
    void setBusy(bool busy);
    // Writes the work grid's rows into the day cells; a later row of a vehicle and day wins.
    void fill(const QList<OnlineStatisticsRow>& workGrid);

    QList<Tcar_dianming_list> m_list;
    ReportServices m_services;
    ReportGridModel m_grid;
    bool m_busy = false;
};
