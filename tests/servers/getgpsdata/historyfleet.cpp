/*
 * Seeds a database with the history records the tests query and starts the server on it. fixAt
 * computes the dense track of vehicle InScope from a second alone, so tests recompute any expected
 * fix instead of storing it; operations() and alarms() are fixed lists that storeRecords writes
 * and tests read back. start seeds the database, stores the records and only then launches the
 * server, whose port tells whether it came up.
 */
#include "historyfleet.h"

#include "datetimetext.h"
#include "httptestclient.h"
#include "storage.h"

const QDateTime HistoryFleet::SpanStart(QDate(2025, 3, 10), QTime(8, 0));

HistoryFleet::Fix HistoryFleet::fixAt(int second)
{
    // Example for second 7: GPS time SpanStart plus 7 s, received 2 s later, longitude 113.2507,
    // latitude 23.12535, speed 7, head 49, mileage 1007.5, and not valid since 7 is a multiple of
    // 7.
    const QDateTime time = SpanStart.addSecs(second);
    // Only seconds OtherStateFrom to OtherStateTo take the other state, which gives the thinning
    // tests one change in and one change out.
    const bool otherState = second >= OtherStateFrom && second <= OtherStateTo;
    return {time,
            time.addSecs(2),
            113.25 + second * 0.0001,
            23.125 + second * 0.00005,
            double(second % 90),
            double(second * 7 % 360),
            otherState ? u"ACC关,定位"_qs : u"ACC开,定位"_qs,
            1000.5 + second,
            second % 7 != 0};
}

const QList<HistoryFleet::Operation>& HistoryFleet::operations()
{
    // Listed out of time order and with one entry past the span, so a query must sort and filter
    // rather than copy what was stored.
    static const QList<Operation> all = {
        {40, 8, u"1"_qs, u"请回电 \"王\" <急>"_qs},
        {10, 2, u"点名"_qs, u"指令"_qs},
        {20, 3, u"已通知司机"_qs, u"操作记录"_qs},
        {30, 7, u"0"_qs, u"admin已接警处理"_qs},
        {SpanSeconds + 60, 3, u"范围之外"_qs, u"操作记录"_qs},
    };
    return all;
}

const QList<HistoryFleet::Alarm>& HistoryFleet::alarms()
{
    // One alarm 30 seconds before the span start and the rest out of order, for the same reason.
    static const QList<Alarm> all = {
        {-30, u"超速报警"_qs, u"范围之外"_qs, 113.2, 23.1, 95, 90},
        {60, u"紧急报警(SOS)：3次"_qs, u"驾驶员按下紧急按钮"_qs, 113.31, 23.14, 0, 180},
        {50, u"超速报警"_qs, u"超速行驶中"_qs, 113.3, 23.13, 95.5, 270},
    };
    return all;
}

std::unique_ptr<HistoryFleet> HistoryFleet::start(const QString& databaseUrl, int trackSeconds, const QStringList& serverArguments)
{
    std::unique_ptr<HistoryFleet> fleet(new HistoryFleet);
    // By default the database is fleet.db inside the fleet's own temporary folder, so each fleet
    // starts from an empty file.
    fleet->m_url = databaseUrl.isEmpty() ? u"sqlite:"_qs + fleet->m_directory.filePath(u"fleet.db"_qs) : databaseUrl;
    // When seeding fails nothing is stored and no server starts.
    if (!ServerProcess::seed(QStringLiteral(ORVA_APPSERVER), fleet->m_url, {4, 12, 0})) {
        return nullptr;
    }
    fleet->storeRecords(trackSeconds);
    // Records go in before the server starts; listening on port 0 lets the system pick a free
    // port, and the extra server arguments follow the usual ones.
    fleet->m_server = std::make_unique<ServerProcess>(QStringLiteral(ORVA_APPSERVER),
                                                      QStringList{u"--db"_qs, fleet->m_url, u"--listen"_qs, u"127.0.0.1:0"_qs}
                                                          + serverArguments);
    // A port of 0 means the server never listened, and the fleet is dropped.
    return fleet->port() == 0 ? nullptr : std::move(fleet);
}

void HistoryFleet::storeRecords(int trackSeconds) const
{
    const std::unique_ptr<Storage> storage = Storage::open(m_url);
    auto time = [](int second) { return DateTimeText::formatDateTime(SpanStart.addSecs(second)); };
    // Stored from the last second back, so that only the query puts them in time order.
    QList<QVariantList> track;
    // From trackSeconds down to -1, e.g. 302 rows for 300 seconds: every second of the span plus
    // one just before it and one just after its last second.
    for (int second = trackSeconds; second >= -1; --second) {
        const Fix fix = fixAt(second);
        track.append({InScope, u"粤A00002"_qs, DateTimeText::formatDateTime(fix.gpsTime), DateTimeText::formatDateTime(fix.recvTime),
                      fix.longitude, fix.latitude, fix.speed, fix.head, fix.state, u"行驶"_qs, fix.mileage, 40.5, 26.0, u"0"_qs,
                      fix.valid ? u"TRUE"_qs : u"FALSE"_qs});
    }
    // Three fixes of OutOfScope, at seconds 0, 100 and 200, for the scope test.
    for (int second : {0, 100, 200}) {
        track.append({OutOfScope, u"粤A00001"_qs, time(second), time(second), 113.0, 23.0, 10.0, 0.0, u"ACC开,定位"_qs,
                      u"行驶"_qs, 10.0, 0.0, 0.0, u"0"_qs, u"TRUE"_qs});
    }
    // On PostgreSQL each day of the track in a partition of its own, as the GPS server stores it.
    for (QDate day = fixAt(-1).gpsTime.date(); day <= fixAt(trackSeconds).gpsTime.date(); day = day.addDays(1)) {
        // Partitions run from the day of second -1 to the day of the last stored fix, so a track
        // crossing midnight gets one for each day.
        storage->addDayPartition(FleetTable(u"GpsTrack"), day);
    }
    // One transaction: SQLite would otherwise commit each row of a long track on its own.
    storage->inTransaction([&] {
        storage->insert(u"GpsTrack"_qs,
                        {u"MobileID"_qs, u"CarCode"_qs, u"GpsTime"_qs, u"RecvTime"_qs, u"Longitude"_qs, u"Latitude"_qs,
                         u"Speed"_qs, u"Head"_qs, u"GpsState"_qs, u"UserStatu"_qs, u"Mileages"_qs, u"OilCapacity"_qs,
                         u"Temperature"_qs, u"Flag"_qs, u"GpsValid"_qs},
                        track);
    });
    QList<QVariantList> operationRows;
    for (const Operation& operation : operations()) {
        // Each operation is stored against vehicle InScope with its type number, content and
        // scribe as listed.
        operationRows.append({InScope, u"13800000002"_qs, operation.type, operation.content, operation.scribe, u"admin"_qs,
                              time(operation.second)});
    }
    storage->insert(u"OperationLog"_qs,
                    {u"MobileID"_qs, u"Target"_qs, u"OperateType"_qs, u"OperateContent"_qs, u"OperateScribe"_qs, u"UserName"_qs,
                     u"RecvTime"_qs},
                    operationRows);
    QList<QVariantList> alarmRows;
    for (const Alarm& alarm : alarms()) {
        // The receive time is one second after the alarm time, as the alarm test expects.
        alarmRows.append({InScope, u"13800000002"_qs, 2, alarm.name, alarm.description, time(alarm.second),
                          time(alarm.second + 1), alarm.longitude, alarm.latitude, alarm.speed, alarm.head, u"TRUE"_qs});
    }
    storage->insert(u"AlarmLog"_qs,
                    {u"MobileID"_qs, u"Target"_qs, u"AlarmClass"_qs, u"AlarmName"_qs, u"AlarmDescription"_qs, u"AlarmTime"_qs,
                     u"RecvTime"_qs, u"Longitude"_qs, u"Latitude"_qs, u"Speed"_qs, u"Head"_qs, u"GpsValid"_qs},
                    alarmRows);
}

QByteArray HistoryFleet::signIn(const QString& user) const
{
    HttpTestClient client(port());
    // Signs in through the logon statement with password pw and reads the session token from the
    // X-Session-Token response header.
    return client
        .statement(u"DSP_logon"_qs, u"open"_qs, u"select * from UserInfo where User_Name='%1' and User_Pwd='pw'"_qs.arg(user))
        .header("X-Session-Token");
}

QString HistoryFleet::plate(int vehicle) const
{
    const std::unique_ptr<Storage> storage = Storage::open(m_url);
    // The plate as the vehicle list stores it, for comparing with the CarCode of operation and
    // alarm rows.
    return storage
        ->query(u"SELECT Mobile_VehicleRegistration FROM Mobile_Info WHERE ID=?"_qs, {vehicle},
                {{u"Mobile_VehicleRegistration"_qs, ColumnType::Text}})
        .value(0, u"Mobile_VehicleRegistration")
        .toString();
}
