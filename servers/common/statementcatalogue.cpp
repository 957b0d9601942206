/*
 * Admits only a fixed set of client SQL statements and answers each one with its own parameterised
 * queries. entries() gives each statement a provider, a mode, whether a session is needed, a text
 * pattern and a handler. match takes the first entry whose provider, mode and pattern fit, and
 * passes the values the pattern took from the text to run, which calls the handler and turns
 * storage failures into refusals. Handlers check the session's user and scope themselves, answer
 * with empty results or zero counts outside them, blank password hashes, and send the report
 * work-table statements to WorkTables.
 */
#include "statementcatalogue.h"

#include "commatext.h"
#include "datetimetext.h"
#include "passwords.h"
#include "sessionstore.h"
#include "userconcurrency.h"

#include <QScopeGuard>

namespace {

// Status codes that StatementError carries back to the client.
constexpr int Refused = 400;
constexpr int Unauthorized = 401;
constexpr int TooManyRequests = 429;

// These columns follow the order of the first UPDATE's holes in the L1 statement, and
// updateVehicle takes the list's size as the position of the first ID value.
const QStringList VehicleColumnsFirst = {
    QStringLiteral("Mobile_VehicleName"), QStringLiteral("Mobile_VehicleType"), QStringLiteral("Mobile_VehicleColor"),
    QStringLiteral("Mobile_Child_Id"), QStringLiteral("Mobile_VehicleEngine"), QStringLiteral("Mobile_VehicleUnderpan"),
    QStringLiteral("Mobile_Driver"), QStringLiteral("Mobile_License"), QStringLiteral("Mobile_IdentityCard"),
    QStringLiteral("Mobile_Tel1"), QStringLiteral("Mobile_Tel2"), QStringLiteral("Mobile_Tel3"),
    QStringLiteral("Mobile_Sensor_H1_H"), QStringLiteral("Mobile_Sensor_H1_L"), QStringLiteral("Mobile_Sensor_H2_H"),
    QStringLiteral("Mobile_Sensor_H2_L"), QStringLiteral("Mobile_Sensor_L1_H"), QStringLiteral("Mobile_Sensor_L1_L"),
    QStringLiteral("Mobile_Sensor_L2_H"), QStringLiteral("Mobile_Sensor_L2_L"), QStringLiteral("Mobile_Memo"),
    QStringLiteral("Mobile_OwnerPWD"), QStringLiteral("LinkMan1"), QStringLiteral("LinkMan2"), QStringLiteral("LinkMan3"),
    QStringLiteral("gpsazry"), QStringLiteral("gpsazdd"), QStringLiteral("ywslr"), QStringLiteral("sjlry"),
    QStringLiteral("gpscsry"), QStringLiteral("fwfje"), QStringLiteral("sffs"), QStringLiteral("csrq"),
    QStringLiteral("csdd"), QStringLiteral("clpp"), QStringLiteral("yhxx"), QStringLiteral("gcrq"),
    QStringLiteral("LinkAddress"), QStringLiteral("UserMemo"),
};

// Columns of the L1 statement's second UPDATE, which also sets Mobile_EditTag to 1.
const QStringList VehicleColumnsSecond = {
    QStringLiteral("Mobile_SimType"), QStringLiteral("Mobile_UnitTypeName"), QStringLiteral("NetParameter"),
    QStringLiteral("SMSCenter1"), QStringLiteral("SMSCenter2"), QStringLiteral("DB44_EnterpriseCode"),
    QStringLiteral("DB44_MDT_Type"), QStringLiteral("DB44_CompanyCode"), QStringLiteral("DB44_VehicleRegistrationColor"),
    QStringLiteral("DB44_VehicleRegistration_Type"), QStringLiteral("DB44_VehicleType"),
    QStringLiteral("DB44_VehicleUseType"), QStringLiteral("DB44_VehicleGroupCode"),
    QStringLiteral("DB44_VehicleGroupName"), QStringLiteral("DB44_VehicleGroupCYZGZ"),
};

// For columns A and B with the hole ? this gives A=?,B=?, so one column order serves both the
// pattern text and the real update.
QString assignments(const QStringList& columns, const QString& hole)
{
    QStringList parts;
    for (const QString& column : columns) {
        parts << column + u'=' + hole;
    }
    return parts.join(u',');
}

// Column list of the create statement for an online work table, appended to its pattern so that
// the client's text must carry it.
const QString OnlineTableShape = QStringLiteral(
    " (recno int IDENTITY (1, 1) NOT NULL ,carid int null ,gpstime datetime null,recvtime datetime null,Mileages float null) ");

QString copySql(const QString& source)
{
    // The source table is written into the pattern, so the daily and current entries differ only
    // there. The holes, in order, are the online table's number, the car-id table's number, and
    // the start and end receive times, which copyLastPositions reads as values 0 to 3.
    return QStringLiteral("insert into ONLINE_#{n}#(carid,gpstime,recvtime,Mileages) select  MobileID,GpsTime,Recvtime,"
                          "Mileages from %1 where MobileID in (select carid from ONLINECARID_#{n}#) and ( Recvtime>={q} "
                          "and Recvtime<={q})  ")
        .arg(source);
}

StatementResult rowsOf(ResultSet rows)
{
    StatementResult result;
    result.rows = std::move(rows);
    return result;
}

StatementResult affected(qint64 count)
{
    StatementResult result;
    result.rowsAffected = count;
    return result;
}

ResultSet noRows(const TableDef& table)
{
    // An empty result still carries the table's columns, so a refused lookup looks the same as one
    // that found nothing.
    ResultSet rows;
    rows.columns = ResultColumns(table);
    return rows;
}

// The stored hash never leaves the server.
void hidePasswords(ResultSet& rows)
{
    // Only the values are blanked; the column itself stays in the result.
    const qsizetype column = rows.indexOf(u"User_Pwd");
    for (QVariantList& row : rows.rows) {
        row[column] = QString();
    }
}

QString onlineName(const QString& key)
{
    // The number taken from the client statement names the online work table, and carIdName does
    // the same for the car-id table.
    return QStringLiteral("ONLINE_#%1#").arg(key);
}

QString carIdName(const QString& key)
{
    return QStringLiteral("ONLINECARID_#%1#").arg(key);
}

// A date-time literal of a statement in the stored form; refused as the database would refuse it.
QString storedTime(const QString& text)
{
    const QDateTime time = DateTimeText::parseDateTime(text);
    if (!time.isValid()) {
        throw StatementError(Refused, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    }
    // The time is reformatted so that the text compares with stored times in their own form.
    return DateTimeText::formatDateTime(time);
}

// A page of a vehicle's records of one table: those after a record (its time and key) up to an
// end time, in time and key order, at most a number of them.
QString historyPageSql(const QString& table, const QString& timeColumn, const QString& keyColumn)
{
    // The holes, in order, are the vehicle, the time and key of the last record seen, the end time
    // and the page size, and vehicleHistory reads them as values 0 to 4.
    return QStringLiteral("SELECT * FROM %1 WHERE MobileID={n} AND (%2,%3)>({q},{n}) AND %2<={q} ORDER BY %2,%3 LIMIT {n}")
        .arg(table, timeColumn, keyColumn);
}

} // namespace

const QString StatementCatalogue::NotAllowed = QStringLiteral("statement not allowed");

StatementError::StatementError(int status, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_status(status)
{
}

// Entries are tried in this order and the first fit wins. The S14 entries share an id and a
// provider and are told apart by their pattern alone. The fourth field says whether a session is
// needed, and only S1 and S11 run without one.
QList<StatementCatalogue::Entry> StatementCatalogue::entries()
{
    using M = StatementMode;
    using C = StatementCatalogue;
    const QString logon = QStringLiteral("DSP_logon");
    const QString carinfo = QStringLiteral("DSP_carinfo");
    const QString other = QStringLiteral("DSP_Other1");
    const QString updateCarinfo = QStringLiteral("DSP_update_carinfo");
    const QString history = QStringLiteral("DSP_History");
    auto p = [](const QString& text) { return StatementPattern(text); };
    return {
        {u"S1"_qs, logon, M::Open, false, p(u"select * from UserInfo where User_Name={q} and User_Pwd={q}"_qs), &C::signIn},
        {u"S2"_qs, logon, M::Open, true, p(u"SELECT * FROM UserInfo WHERE User_Name={q}"_qs), &C::ownUser},
        {u"S3"_qs, logon, M::Open, true,
         p(u"SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID={q}"_qs), &C::vehicleCount},
        {u"S4"_qs, carinfo, M::Open, true,
         p(u"SELECT * FROM Mobile_Info WHERE Mobile_Consumer_ID={q} order by Mobile_VehicleName,Mobile_VehicleRegistration"_qs),
         &C::customerVehicles},
        {u"S5"_qs, carinfo, M::Open, true, p(u"SELECT * FROM Mobile_Info WHERE ID={n}"_qs), &C::vehicle},
        {u"S6"_qs, u"DSP_ConsumerInfo"_qs, M::Open, true, p(u"SELECT * FROM Consumer_Info WHERE Consumer_ID={n}"_qs),
         &C::customer},
        {u"S7"_qs, u"DSP_cmdtype"_qs, M::Open, true, p(u"SELECT * FROM OrderCheck_Info ORDER BY OrderCheck_OrderID"_qs),
         &C::commandCatalogue},
        {u"S8"_qs, u"DSP_cmdtype"_qs, M::Open, true, p(u"SELECT * FROM UserPurview WHERE User_Name={q}"_qs), &C::userRights},
        {u"S9"_qs, u"DSP_cmdtype1"_qs, M::Open, true,
         p(u"SELECT * FROM OrderCheck_Info WHERE OrderCheck_MobileType={n} ORDER BY OrderCheck_ID"_qs), &C::modelCommands},
        {u"S10"_qs, other, M::Open, true, p(u"select * from T_system_config where sys_type={q} and sys_name={q}"_qs),
         &C::systemConfig},
        {u"S11"_qs, u"DSP_Updateinfo"_qs, M::Open, false,
         p(u"SELECT * FROM T_system_version_control WHERE Ver1={q} AND Ver2={q} and Ver3={q} "_qs), &C::currentVersion},
        {u"S13"_qs, u"DSP_ModifyPwd"_qs, M::Execute, true, p(u"UPDATE UserInfo SET User_Pwd={q} WHERE User_Name={q}"_qs),
         &C::changePassword},
        {u"S14"_qs, other, M::Execute, true, p(u"drop table ONLINE_#{n}#"_qs), &C::dropOnlineTable},
        {u"S14"_qs, other, M::Execute, true, p(u"drop table ONLINECARID_#{n}#"_qs), &C::dropCarIdTable},
        {u"S14"_qs, other, M::Execute, true, p(u"create TABLE ONLINE_#{n}#"_qs + OnlineTableShape), &C::createOnlineTable},
        {u"S14"_qs, other, M::Execute, true, p(u"create table ONLINECARID_#{n}#(carid int NULL)"_qs), &C::createCarIdTable},
        {u"S14"_qs, other, M::Execute, true, p(u"insert into ONLINECARID_#{n}#(carid) values({n})"_qs), &C::insertCarId},
        {u"S14"_qs, other, M::Execute, true, p(copySql(u"EveryDayLastGpsLog"_qs)), &C::copyDailyLast},
        {u"S14"_qs, other, M::Execute, true, p(copySql(u"LastGpsLog"_qs)), &C::copyCurrentLast},
        {u"S14"_qs, other, M::Open, true, p(u"select * from ONLINE_#{n}# order by carid,recvtime"_qs), &C::readOnlineTable},
        {u"L1"_qs, updateCarinfo, M::Execute, true,
         p(u"UPDATE Update_Mobile_Info SET "_qs + assignments(VehicleColumnsFirst, u"{q}"_qs)
           + u" WHERE ID={n};UPDATE Update_Mobile_Info SET "_qs + assignments(VehicleColumnsSecond, u"{q}"_qs)
           + u",Mobile_EditTag=1 WHERE ID={n}"_qs),
         &C::updateVehicle},
        {u"L2"_qs, updateCarinfo, M::Execute, true, p(u"UPDATE CarInfoList SET UserMemo={q} WHERE Car_ID={n} "_qs),
         &C::updateOwnerMessage},
        {u"H1"_qs, history, M::Open, true, p(historyPageSql(u"GpsTrack"_qs, u"GpsTime"_qs, u"GpsId"_qs)), &C::trackHistory},
        {u"H2"_qs, history, M::Open, true, p(historyPageSql(u"OperationLog"_qs, u"RecvTime"_qs, u"LogId"_qs)),
         &C::operationHistory},
        {u"H3"_qs, history, M::Open, true, p(historyPageSql(u"AlarmLog"_qs, u"AlarmTime"_qs, u"LogId"_qs)), &C::alarmHistory},
    };
}

// historyRequests may be null, in which case history reads have no per-user limit; the row cap for
// work tables comes from the session limits.
StatementCatalogue::StatementCatalogue(Storage& storage, SessionStore& sessions, UserConcurrency* historyRequests)
    : m_storage(storage)
    , m_sessions(sessions)
    , m_historyRequests(historyRequests)
    , m_workTables(storage, sessions.limits().workTableRows)
    , m_entries(entries())
{
}

bool StatementCatalogue::Match::signsIn() const
{
    return m_entry->handler == &StatementCatalogue::signIn;
}

StatementCatalogue::Match StatementCatalogue::match(QStringView provider, StatementMode mode, const QString& sql,
                                                    const ClientSession* session) const
{
    for (const Entry& entry : m_entries) {
        if (entry.provider != provider || entry.mode != mode) {
            continue;
        }
        std::optional<QStringList> values = entry.pattern.match(sql);
        if (!values) {
            continue;
        }
        // The session check runs only after a pattern fits. Text that fits no entry is refused
        // with 400 even without a session, while fitting text without a session gets 401.
        if (entry.needsSession && session == nullptr) {
            throw StatementError(Unauthorized, QStringLiteral("sign in first"));
        }
        Match found;
        found.m_entry = &entry;
        found.m_values = std::move(*values);
        return found;
    }
    throw StatementError(Refused, NotAllowed);
}

StatementResult StatementCatalogue::run(const Match& statement, const ClientSession* session)
{
    try {
        // Calls the entry's handler as a member of this catalogue and stamps the result with the
        // entry's id.
        StatementResult result = (this->*statement.m_entry->handler)(statement.m_values, session);
        result.statementId = statement.m_entry->id;
        return result;
    } catch (const StorageError& error) {
        // Storage failures reach the client as a 400 carrying the storage message; any other
        // exception passes through unchanged.
        throw StatementError(Refused, QString::fromStdString(error.what()));
    }
}

StatementResult StatementCatalogue::run(QStringView provider, StatementMode mode, const QString& sql,
                                        const ClientSession* session)
{
    // match throws before anything runs when the text is refused or a session is missing.
    return run(match(provider, mode, sql, session), session);
}

StatementResult StatementCatalogue::signIn(const QStringList& values, const ClientSession*)
{
    const TableDef& users = FleetTable(u"UserInfo");
    // The user is looked up by name only, and the password is checked against the stored hash
    // rather than matched in SQL.
    ResultSet rows = m_storage.selectFrom(users, QStringLiteral("WHERE t.User_Name=?"), {values[0]});
    const QString storedHash = rows.rows.isEmpty() ? QString() : rows.value(0, u"User_Pwd").toString();
    // An unknown name goes to verifyUser with an empty hash, and any failure answers with no rows
    // rather than with an error.
    if (!Passwords::verifyUser(storedHash, values[1])) {
        return rowsOf(noRows(users));
    }
    hidePasswords(rows);
    StatementResult result = rowsOf(rows);
    // A forbidden user still gets the row back but no token, and so cannot open a session.
    if (rows.value(0, u"IsForbidden").toLongLong() == 0) {
        result.newToken = m_sessions.open(values[0]);
    }
    return result;
}

StatementResult StatementCatalogue::ownUser(const QStringList& values, const ClientSession* session)
{
    const TableDef& users = FleetTable(u"UserInfo");
    // Any name other than the session's own gives an empty result.
    if (values[0] != session->userName) {
        return rowsOf(noRows(users));
    }
    ResultSet rows = m_storage.selectFrom(users, QStringLiteral("WHERE t.User_Name=?"), {values[0]});
    hidePasswords(rows);
    return rowsOf(rows);
}

ResultSet StatementCatalogue::vehicleRows(const QString& where, const QVariantList& params, const ClientSession& session)
{
    // Built once: Mobile_Info's columns plus the customer's contract number taken from the join.
    static const QList<ResultColumn> columns = [] {
        QList<ResultColumn> all = ResultColumns(FleetTable(u"Mobile_Info"));
        all.append({QStringLiteral("Consumer_Compact_No"), ColumnType::Text});
        return all;
    }();
    static const QString select = QStringLiteral("SELECT %1, c.Consumer_Compact_No AS \"Consumer_Compact_No\" FROM Mobile_Info m "
                                                 "LEFT JOIN Consumer_Info c ON c.Consumer_ID = m.Mobile_Consumer_ID ")
                                      .arg(Storage::selectList(FleetTable(u"Mobile_Info"), QStringLiteral("m")));
    ResultSet rows = m_storage.query(select + where, params, columns);
    const qsizetype id = rows.indexOf(u"ID");
    const qsizetype customer = rows.indexOf(u"Mobile_Consumer_ID");
    // Scope is applied row by row after the query, so every caller sees only the vehicles that the
    // session's scope allows.
    rows.rows.removeIf([&](const QVariantList& row) {
        return !session.scope.allowsVehicle(row[id].toLongLong(), row[customer].toString());
    });
    return rows;
}

bool StatementCatalogue::vehicleInScope(qint64 vehicleId, const ClientSession& session)
{
    const ResultSet rows = m_storage.query(QStringLiteral("SELECT Mobile_Consumer_ID FROM Mobile_Info WHERE ID=?"),
                                           {vehicleId}, {{QStringLiteral("Mobile_Consumer_ID"), ColumnType::Text}});
    // An unknown vehicle is outside every scope.
    return !rows.rows.isEmpty() && session.scope.allowsVehicle(vehicleId, rows.rows[0][0].toString());
}

StatementResult StatementCatalogue::vehicleCount(const QStringList& values, const ClientSession* session)
{
    // The count comes from the scoped rows instead of COUNT(*), so the number matches what S4
    // would list.
    const ResultSet vehicles = vehicleRows(QStringLiteral("WHERE m.Mobile_Consumer_ID=?"), {values[0]}, *session);
    ResultSet count;
    count.columns = {{QStringLiteral("CarInfoCount"), ColumnType::Integer}};
    count.rows.append(QVariantList{QVariant(qint64(vehicles.rows.size()))});
    return rowsOf(count);
}

StatementResult StatementCatalogue::customerVehicles(const QStringList& values, const ClientSession* session)
{
    return rowsOf(vehicleRows(QStringLiteral("WHERE m.Mobile_Consumer_ID=? ORDER BY m.Mobile_VehicleName, "
                                             "m.Mobile_VehicleRegistration"),
                              {values[0]}, *session));
}

StatementResult StatementCatalogue::vehicle(const QStringList& values, const ClientSession* session)
{
    // A value that is not a number becomes 0 through toLongLong.
    return rowsOf(vehicleRows(QStringLiteral("WHERE m.ID=?"), {values[0].toLongLong()}, *session));
}

StatementResult StatementCatalogue::customer(const QStringList& values, const ClientSession* session)
{
    const TableDef& customers = FleetTable(u"Consumer_Info");
    // The id is normalised through a number, so 007 becomes 7 and text that is not a number
    // becomes 0.
    const QString number = QString::number(values[0].toLongLong());
    if (!session->scope.allowsCustomer(m_storage, number)) {
        return rowsOf(noRows(customers));
    }
    return rowsOf(m_storage.selectFrom(customers, QStringLiteral("WHERE t.Consumer_ID=?"), {number}));
}

StatementResult StatementCatalogue::commandCatalogue(const QStringList&, const ClientSession*)
{
    return rowsOf(m_storage.selectFrom(FleetTable(u"OrderCheck_Info"), QStringLiteral("ORDER BY t.OrderCheck_OrderID"), {}));
}

StatementResult StatementCatalogue::userRights(const QStringList& values, const ClientSession* session)
{
    const TableDef& rights = FleetTable(u"UserPurview");
    // As in ownUser, the rights of another user come back empty.
    if (values[0] != session->userName) {
        return rowsOf(noRows(rights));
    }
    return rowsOf(m_storage.selectFrom(rights, QStringLiteral("WHERE t.User_Name=? ORDER BY t.MobileType"), {values[0]}));
}

StatementResult StatementCatalogue::modelCommands(const QStringList& values, const ClientSession*)
{
    return rowsOf(m_storage.selectFrom(FleetTable(u"OrderCheck_Info"),
                                       QStringLiteral("WHERE t.OrderCheck_MobileType=? ORDER BY t.OrderCheck_ID"),
                                       {values[0].toLongLong()}));
}

StatementResult StatementCatalogue::systemConfig(const QStringList& values, const ClientSession*)
{
    return rowsOf(m_storage.selectFrom(FleetTable(u"T_system_config"), QStringLiteral("WHERE t.sys_type=? AND t.sys_name=?"),
                                       {values[0], values[1]}));
}

StatementResult StatementCatalogue::currentVersion(const QStringList& values, const ClientSession*)
{
    return rowsOf(m_storage.selectFrom(FleetTable(u"T_system_version_control"),
                                       QStringLiteral("WHERE t.Ver1=? AND t.Ver2=? AND t.Ver3=?"),
                                       {values[0], values[1], values[2]}));
}

StatementResult StatementCatalogue::changePassword(const QStringList& values, const ClientSession* session)
{
    // The values are the new password, then the user name. Only the session's own password can
    // change; for any other user 0 rows are counted.
    if (values[1] != session->userName) {
        return affected(0);
    }
    if (values[0].trimmed().isEmpty()) {
        throw StatementError(Refused, QStringLiteral("the new password must not be empty"));
    }
    // A password the GPS server's log-on line cannot carry would never log on there.
    if (!IsPlainCommaField(values[0])) {
        throw StatementError(Refused, QStringLiteral("the new password must hold no blank, comma or control character, nor begin with a quote"));
    }
    // The statement's password text is replaced by its hash before the update.
    const qint64 changed = m_storage.execute(QStringLiteral("UPDATE UserInfo SET User_Pwd=? WHERE User_Name=?"),
                                             {Passwords::hash(values[0]), values[1]});
    // Other sessions are ended even when the update changed no row.
    m_sessions.endOtherSessions(*session);
    return affected(changed);
}

StatementResult StatementCatalogue::dropOnlineTable(const QStringList& values, const ClientSession* session)
{
    m_workTables.drop(*session, onlineName(values[0]));
    // Work-table statements answer with zero rows affected, whatever WorkTables did.
    return affected(0);
}

StatementResult StatementCatalogue::dropCarIdTable(const QStringList& values, const ClientSession* session)
{
    m_workTables.drop(*session, carIdName(values[0]));
    return affected(0);
}

StatementResult StatementCatalogue::createOnlineTable(const QStringList& values, const ClientSession* session)
{
    m_workTables.create(*session, onlineName(values[0]), WorkTables::Kind::Online);
    return affected(0);
}

StatementResult StatementCatalogue::createCarIdTable(const QStringList& values, const ClientSession* session)
{
    m_workTables.create(*session, carIdName(values[0]), WorkTables::Kind::CarIds);
    return affected(0);
}

StatementResult StatementCatalogue::insertCarId(const QStringList& values, const ClientSession* session)
{
    const qint64 vehicleId = values[1].toLongLong();
    // A vehicle outside the user's scope is taken in but never matches a report row.
    m_workTables.addCarId(*session, carIdName(values[0]), vehicleInScope(vehicleId, *session) ? vehicleId : -1);
    // One row is answered either way, the same as for a vehicle in scope.
    return affected(1);
}

StatementResult StatementCatalogue::copyDailyLast(const QStringList& values, const ClientSession* session)
{
    return copyLastPositions(QStringLiteral("EveryDayLastGpsLog"), values, *session);
}

StatementResult StatementCatalogue::copyCurrentLast(const QStringList& values, const ClientSession* session)
{
    return copyLastPositions(QStringLiteral("LastGpsLog"), values, *session);
}

StatementResult StatementCatalogue::copyLastPositions(const QString& sourceTable, const QStringList& values,
                                                      const ClientSession& session)
{
    // Both times must parse, or the statement is refused before WorkTables is called.
    const QString start = storedTime(values[2]);
    const QString end = storedTime(values[3]);
    return affected(m_workTables.copyLastPositions(session, onlineName(values[0]), carIdName(values[1]), sourceTable, start, end));
}

StatementResult StatementCatalogue::readOnlineTable(const QStringList& values, const ClientSession* session)
{
    return rowsOf(m_workTables.read(*session, onlineName(values[0])));
}

StatementResult StatementCatalogue::updateVehicle(const QStringList& values, const ClientSession* session)
{
    // The values are 39 first-list values, the ID, 15 second-list values and the ID again, 56 in
    // all. So values[39] and the last value are the two IDs, and they must agree.
    const qsizetype firstId = VehicleColumnsFirst.size();
    const qint64 vehicleId = values[firstId].toLongLong();
    if (values.last().toLongLong() != vehicleId) {
        throw StatementError(Refused, NotAllowed);
    }
    if (!vehicleInScope(vehicleId, *session)) {
        return affected(0);
    }
    QVariantList first(values.begin(), values.begin() + firstId);
    first << vehicleId;
    // Skips the first ID and drops the last one, which leaves the 15 second-list values.
    QVariantList second(values.begin() + firstId + 1, values.end() - 1);
    second << vehicleId;
    // Both updates commit together or neither does; any exception rolls back and is thrown on.
    m_storage.transaction();
    try {
        // The client's text names Update_Mobile_Info, but the rows written here are in
        // Mobile_Info.
        const qint64 count = m_storage.execute(
            QStringLiteral("UPDATE Mobile_Info SET %1 WHERE ID=?").arg(assignments(VehicleColumnsFirst, u"?"_qs)), first);
        m_storage.execute(QStringLiteral("UPDATE Mobile_Info SET %1,Mobile_EditTag=1 WHERE ID=?")
                              .arg(assignments(VehicleColumnsSecond, u"?"_qs)),
                          second);
        m_storage.commit();
        // The count reported is that of the first update.
        return affected(count);
    } catch (...) {
        m_storage.rollback();
        throw;
    }
}

StatementResult StatementCatalogue::updateOwnerMessage(const QStringList& values, const ClientSession* session)
{
    const qint64 vehicleId = values[1].toLongLong();
    // A vehicle out of scope counts 0 rows; otherwise UserMemo is written in Mobile_Info by ID.
    if (!vehicleInScope(vehicleId, *session)) {
        return affected(0);
    }
    return affected(m_storage.execute(QStringLiteral("UPDATE Mobile_Info SET UserMemo=? WHERE ID=?"), {values[0], vehicleId}));
}

StatementResult StatementCatalogue::trackHistory(const QStringList& values, const ClientSession* session)
{
    // Each history entry pairs a table with its time column, and the key column comes from the
    // table definition.
    return vehicleHistory(FleetTable(u"GpsTrack"), QStringLiteral("GpsTime"), values, *session);
}

StatementResult StatementCatalogue::operationHistory(const QStringList& values, const ClientSession* session)
{
    return vehicleHistory(FleetTable(u"OperationLog"), QStringLiteral("RecvTime"), values, *session);
}

StatementResult StatementCatalogue::alarmHistory(const QStringList& values, const ClientSession* session)
{
    return vehicleHistory(FleetTable(u"AlarmLog"), QStringLiteral("AlarmTime"), values, *session);
}

StatementResult StatementCatalogue::vehicleHistory(const TableDef& table, const QString& timeColumn, const QStringList& values,
                                                   const ClientSession& session)
{
    const qint64 vehicleId = values[0].toLongLong();
    const QString after = storedTime(values[1]);
    const qint64 afterKey = values[2].toLongLong();
    const QString end = storedTime(values[3]);
    const qint64 pageRows = values[4].toLongLong();
    // Because pageRows is bounded here by MaxHistoryPageRows, it can be written into the query
    // text as a number.
    if (pageRows < 1 || pageRows > MaxHistoryPageRows) {
        throw StatementError(Refused, QStringLiteral("a history page holds 1 to %1 rows").arg(MaxHistoryPageRows));
    }
    // Scope is checked before a concurrency slot is taken, so an out-of-scope read uses none.
    if (!vehicleInScope(vehicleId, session)) {
        return rowsOf(noRows(table));
    }
    // A null counter means no limit, and a full one refuses with 429.
    if (m_historyRequests && !m_historyRequests->tryEnter(session.userName)) {
        throw StatementError(TooManyRequests, QStringLiteral("too many history requests at once"));
    }
    // Releases the slot on every way out, including a throw from the query.
    const auto leave = qScopeGuard([&] {
        if (m_historyRequests) {
            m_historyRequests->leave(session.userName);
        }
    });
    // The key orders records of the same time as they were stored; the index on (MobileID, time)
    // serves both the range and the order.
    const QString key = table.primaryKey.first();
    // This is keyset paging. If the last record seen is at 10:00 with key 5, the next page starts
    // with the 10:00 records whose keys are above 5, then takes later times, up to the end time.
    return rowsOf(m_storage.selectFrom(
        table,
        QStringLiteral("WHERE t.MobileID=? AND (t.%1>? OR (t.%1=? AND t.%2>?)) AND t.%1<=? ORDER BY t.%1, t.%2 LIMIT %3")
            .arg(timeColumn, key)
            .arg(pageRows),
        {vehicleId, after, after, afterKey, end}));
}
