/*
 * Runs a history query against the application server. It sends one statement for the vehicle's
 * row, then paged statements over the history table of the query's kind, each page starting after
 * the time and key of the previous page's last row. Each page's rows become records, pass through
 * TrackThinning, and go to the caller's page callback with a progress percent. Paging stops at the
 * first page shorter than PageRows, which is also where thinning is finished.
 */
#include "historyfetch.h"

#include "appserverconnection.h"
#include "datetimetext.h"
#include "historyerror.h"
#include "historyrows.h"
#include "trackthinning.h"

#include <QJsonArray>

#include <algorithm>
#include <iterator>

namespace {

const QString VehicleProvider = QStringLiteral("DSP_carinfo");
const QString HistoryProvider = QStringLiteral("DSP_History");

struct KindPlan {
    HistoryKind kind;
    QStringView name;
    QStringView table;
    QStringView timeColumn;
    // Orders the records of one time.
    QStringView keyColumn;
    // The spacing of the thinned track (TrackThinning); 0: every record.
    int thinningSeconds;
    QList<HistoryRecord> (*records)(const StatementRows& rows, const QString& plate);
};

QList<HistoryRecord> trackRecords(const StatementRows& rows, const QString&)
{
    return HistoryRows::track(rows);
}

// Indexed by HistoryKind's value; plansInOrder checks at compile time that entry i has kind i.
constexpr KindPlan Plans[] = {
    {HistoryKind::Exact, u"精确", u"GpsTrack", u"GpsTime", u"GpsId", 0, &trackRecords},
    {HistoryKind::Normal, u"一般", u"GpsTrack", u"GpsTime", u"GpsId", 10, &trackRecords},
    {HistoryKind::Coarse, u"模糊", u"GpsTrack", u"GpsTime", u"GpsId", 60, &trackRecords},
    {HistoryKind::Operations, u"操作记录", u"OperationLog", u"RecvTime", u"LogId", 0, &HistoryRows::operations},
    {HistoryKind::Alarms, u"报警记录", u"AlarmLog", u"AlarmTime", u"LogId", 0, &HistoryRows::alarms},
};

constexpr bool plansInOrder()
{
    for (int i = 0; i < int(std::size(Plans)); ++i) {
        if (Plans[i].kind != HistoryKind(i)) {
            return false;
        }
    }
    return true;
}
static_assert(plansInOrder(), "a plan per query type, in the command line's numbering");

const KindPlan& planOf(HistoryKind kind)
{
    // No range check here: the command line refuses kinds outside 0..4 before a request exists.
    return Plans[int(kind)];
}

// Where a page ends: the time and key of its last record. Keys start at 1, so the key 0 at the
// span's start takes in the records of that very time.
struct PagePosition {
    QDateTime time;
    qint64 key = 0;

    // Orders by time first, then by key, the same order as the statement's row comparison and
    // ORDER BY.
    bool operator<(const PagePosition& other) const { return time < other.time || (time == other.time && key < other.key); }
};

QString pageStatement(const KindPlan& plan, const HistoryRequest& query, const PagePosition& after)
{
    // The row comparison (time,key)>(after) resumes right after the last row taken, even when many
    // rows share one time. For example, after (10:00:00, 57), the next page starts with the next
    // key above 57 at 10:00:00, or with a later time. The end bound is inclusive.
    return QStringLiteral("SELECT * FROM %1 WHERE MobileID=%2 AND (%3,%4)>('%5',%6) AND %3<='%7' ORDER BY %3,%4 LIMIT %8")
        .arg(plan.table)
        .arg(query.vehicleId)
        .arg(plan.timeColumn, plan.keyColumn, DateTimeText::formatDateTime(after.time))
        .arg(after.key)
        .arg(DateTimeText::formatDateTime(query.end))
        .arg(HistoryFetch::PageRows);
}

PagePosition lastPosition(const KindPlan& plan, const StatementRows& rows)
{
    // Called only on a full page of PageRows rows, so there is a last row to read.
    const qsizetype timeColumn = rows.indexOf(plan.timeColumn);
    const qsizetype keyColumn = rows.indexOf(plan.keyColumn);
    const QJsonArray last = rows.rows.last().toArray();
    const QDateTime time = timeColumn < 0 ? QDateTime() : DateTimeText::parseDateTime(last.at(timeColumn).toString());
    if (keyColumn < 0 || !time.isValid()) {
        throw HistoryError(QStringLiteral("a history row without its time or key"));
    }
    return {time, last.at(keyColumn).toInteger()};
}

// How far through the span a page ending at a time has come, short of the end.
int percentOf(const HistoryRequest& query, const QDateTime& time)
{
    const qint64 span = query.start.secsTo(query.end);
    // For example, a one-hour span (3600 s) whose page ended 900 s in gives 900*100/3600 = 25. The
    // value is capped at 99 so that only the last page reports 100; a span of zero or less reports
    // 0.
    return span <= 0 ? 0 : int(std::clamp<qint64>(query.start.secsTo(time) * 100 / span, 0, 99));
}

} // namespace

HistoryFetch::HistoryFetch(AppServerConnection& server)
    : m_server(server)
{
}

QString HistoryFetch::kindName(HistoryKind kind)
{
    return planOf(kind).name.toString();
}

HistoryCounts HistoryFetch::run(const HistoryRequest& query, const std::function<void()>& connected, const Page& page)
{
    const StatementRows vehicle =
        m_server.open(VehicleProvider, QStringLiteral("SELECT * FROM Mobile_Info WHERE ID=%1").arg(query.vehicleId));
    // Runs after the vehicle statement is answered, which shows the server took the session.
    connected();
    const qsizetype plateColumn = vehicle.indexOf(u"Mobile_VehicleRegistration");
    // No vehicle row or no plate column leaves the plate empty, and the history pages are still
    // fetched.
    const QString plate = vehicle.rows.isEmpty() || plateColumn < 0 ? QString()
                                                                      : vehicle.rows.first().toArray().at(plateColumn).toString();
    const KindPlan& plan = planOf(query.kind);
    // One TrackThinning sees the records of all pages in order, not one per page.
    TrackThinning thinning(plan.thinningSeconds);
    HistoryCounts counts;
    PagePosition after{query.start, 0};
    for (;;) {
        const StatementRows rows = m_server.open(HistoryProvider, pageStatement(plan, query, after));
        QList<HistoryRecord> kept;
        for (const HistoryRecord& record : plan.records(rows, plate)) {
            thinning.add(record, kept);
        }
        counts.fetched += rows.rows.size();
        // A short page, even an empty one, ends the loop; a span whose row count is an exact
        // multiple of PageRows therefore ends with an empty page.
        const bool lastPage = rows.rows.size() < PageRows;
        if (lastPage) {
            // finish is called only once, on the last page, after that page's records were added.
            thinning.finish(kept);
        } else {
            const PagePosition next = lastPosition(plan, rows);
            // A server that does not move on would be asked for the same page forever.
            if (!(after < next)) {
                throw HistoryError(QStringLiteral("the application server's history pages do not move on"));
            }
            after = next;
        }
        counts.kept += kept.size();
        // On full pages the percent comes from the time of the page's last row.
        page(kept, lastPage ? 100 : percentOf(query, after.time));
        if (lastPage) {
            return counts;
        }
    }
}
