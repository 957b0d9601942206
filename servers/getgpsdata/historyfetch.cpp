#include "historyfetch.h"

#include "appserverconnection.h"
#include "datetimetext.h"
#include "historyrows.h"
#include "trackthinning.h"

#include <iterator>

namespace {

const QString VehicleProvider = QStringLiteral("DSP_carinfo");
const QString HistoryProvider = QStringLiteral("DSP_History");

struct KindPlan {
    HistoryKind kind;
    QStringView name;
    // %1 the vehicle, %2 and %3 the span's ends.
    QStringView statement;
    // The spacing of the thinned track (ThinTrack); 0: every record.
    int thinningSeconds;
    QList<HistoryRecord> (*records)(const StatementRows& rows, const QString& plate);
};

constexpr QStringView Track = u"SELECT * FROM GpsTrack WHERE MobileID=%1 AND GpsTime>='%2' AND GpsTime<='%3' ORDER BY GpsTime";

QList<HistoryRecord> trackRecords(const StatementRows& rows, const QString&)
{
    return HistoryRows::track(rows);
}

constexpr KindPlan Plans[] = {
    {HistoryKind::Exact, u"精确", Track, 0, &trackRecords},
    {HistoryKind::Normal, u"一般", Track, 10, &trackRecords},
    {HistoryKind::Coarse, u"模糊", Track, 60, &trackRecords},
    {HistoryKind::Operations, u"操作记录",
     u"SELECT * FROM OperationLog WHERE MobileID=%1 AND RecvTime>='%2' AND RecvTime<='%3' ORDER BY RecvTime",
     0, &HistoryRows::operations},
    {HistoryKind::Alarms, u"报警记录",
     u"SELECT * FROM AlarmLog WHERE MobileID=%1 AND AlarmTime>='%2' AND AlarmTime<='%3' ORDER BY AlarmTime", 0,
     &HistoryRows::alarms},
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
    return Plans[int(kind)];
}

QString recordsStatement(const HistoryQuery& query)
{
    return planOf(query.kind)
        .statement.toString()
        .arg(query.vehicleId)
        .arg(DateTimeText::formatDateTime(query.start), DateTimeText::formatDateTime(query.end));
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

HistoryResult HistoryFetch::run(const HistoryQuery& query, const std::function<void()>& connected)
{
    const StatementRows vehicle =
        m_server.open(VehicleProvider, QStringLiteral("SELECT * FROM Mobile_Info WHERE ID=%1").arg(query.vehicleId));
    connected();
    const qsizetype plateColumn = vehicle.indexOf(u"Mobile_VehicleRegistration");
    const QString plate = vehicle.rows.isEmpty() || plateColumn < 0 ? QString()
                                                                      : vehicle.rows.first().toArray().at(plateColumn).toString();
    const KindPlan& plan = planOf(query.kind);
    HistoryResult result;
    result.records = plan.records(m_server.open(HistoryProvider, recordsStatement(query)), plate);
    result.fetched = result.records.size();
    if (plan.thinningSeconds > 0) {
        result.records = ThinTrack(result.records, plan.thinningSeconds);
    }
    return result;
}
