/*
 * Implements the data module's server operations. Each public operation runs inside Exclusive,
 * which refuses a call made while another is running, because waits pump events. Each also opens
 * an Operation, which reconnects the provider to the configured server and disconnects it when the
 * operation ends. Values go into statements through Quoted or numberKey, and rows are read by
 * column name. ProviderError is caught and logged, so callers only see a result value. Bulk loads
 * use openInBatches, which groups statements into round trips and falls back to running them one
 * at a time when a batch is refused.
 */
#include "tdm.h"

#include "clock.h"
#include "commatext.h"
#include "datetimetext.h"
#include "inifile.h"
#include "pumpwait.h"
#include "registries.h"
#include "reminderflags.h"
#include "runlog.h"
#include "sysconfig.h"
#include "textutil.h"
#include "vehiclerow.h"

#include <QScopeGuard>

#include <exception>

namespace {

// Provider names, passed as the first argument of each open or execute call.
const QString Logon = QStringLiteral("DSP_logon");
const QString CarInfo = QStringLiteral("DSP_carinfo");
const QString ConsumerInfo = QStringLiteral("DSP_ConsumerInfo");
const QString CommandTypes = QStringLiteral("DSP_cmdtype");
const QString ModelCommands = QStringLiteral("DSP_cmdtype1");
const QString Other = QStringLiteral("DSP_Other1");
const QString UpdateInfo = QStringLiteral("DSP_Updateinfo");
const QString ModifyPwd = QStringLiteral("DSP_ModifyPwd");

// The head-office customer: listed among the customers, its vehicles never queried.
const QString HeadOffice = QStringLiteral("27");

// Logged after the operation's prefix when a nested call is refused.
const QString NestedOperation = QStringLiteral("正在执行另一项服务器操作，本次操作未执行");

// An operation's waits let timers and link events run; whatever they start must not run a
// second operation inside the first, so such a call is refused before it reaches the server.
template <typename Body>
auto Exclusive(bool& running, const QString& logPrefix, decltype(std::declval<Body>()()) refused, Body&& body)
{
    if (running) {
        WriteLog(logPrefix + NestedOperation);
        return refused;
    }
    running = true;
    const auto done = qScopeGuard([&running] { running = false; });
    return body();
}

template <typename Body>
void Exclusive(bool& running, const QString& logPrefix, Body&& body)
{
    // The void form reuses the valued one with a dummy true result and discards that result.
    Exclusive(running, logPrefix, true, [&] {
        body();
        return true;
    });
}

// A key inserted as it is: only a number is sent, anything else fails as the server would
// refuse it.
QString numberKey(const QString& key)
{
    // Only text that ParseInteger accepts is used, so nothing besides a number can reach the
    // statement: " 42 " gives "42", and "42 or 1=1" throws.
    const QString trimmed = TrimText(key);
    if (!ParseInteger(trimmed)) {
        throw ProviderError(QStringLiteral("statement not allowed"));
    }
    return trimmed;
}

QString systemConfigSql(const QString& type, const QString& name)
{
    // Both values go through Quoted, so a quote inside either one is doubled.
    return QStringLiteral("select * from T_system_config where sys_type=%1 and sys_name=%2").arg(TDM::Quoted(type), TDM::Quoted(name));
}

// Pointers to the six SysConfig fields that one proxy's settings are written to, so a single loop
// can fill either proxy.
struct ProxySettings {
    QString SysConfig::*ip;
    QString SysConfig::*port;
    QString SysConfig::*userId;
    QString SysConfig::*password;
    QString SysConfig::*linkParameter;
    QString SysConfig::*authType;
};

} // namespace

class TDM::Operation {
public:
    // Disconnecting first drops any link still open, so every operation starts on a fresh
    // connection to DBServerIP and DBServerPort, with the port narrowed to quint16.
    explicit Operation(TDM& dm)
        : m_provider(dm.m_provider)
    {
        m_provider.DisconnectServer();
        m_provider.ConnectServer(dm.m_config.DBServerIP, quint16(dm.m_config.DBServerPort));
    }
    // Because the link is closed in the destructor, it also ends when a ProviderError leaves the
    // operation.
    ~Operation() { m_provider.DisconnectServer(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    ProviderClient& m_provider;
};

TDM::TDM(ProviderClient& provider, PumpWait& wait, SysConfig& config, Registries& registries, const Clock& clock)
    : m_provider(provider)
    , m_wait(wait)
    , m_config(config)
    , m_registries(registries)
    , m_clock(clock)
{
}

QString TDM::Quoted(const QString& value)
{
    // For example, O'Brien becomes 'O''Brien' and an empty value becomes ''.
    return u'\'' + QString(value).replace(u'\'', u"''"_qs) + u'\'';
}

QString TDM::logonSql(const QString& user, const QString& password)
{
    // The same text is used both to check the user and to renew the session, so both carry
    // identical credentials.
    return QStringLiteral("select * from UserInfo where User_Name=%1 and User_Pwd=%2").arg(Quoted(user), Quoted(password));
}

void TDM::openInBatches(const QString& provider, const QStringList& keys, const std::function<QString(const QString&)>& statementOf,
                        qsizetype batchSize, const std::function<void(const ProviderRows&)>& take)
{
    // Statements are grouped into lists of at most batchSize; with batchSize 2 and keys a, b, c
    // the batches are [a, b] and [c].
    QList<QStringList> batches;
    // A key that statementOf rejects stops the grouping; its error is held and rethrown only after
    // the rows of the earlier keys have been taken.
    std::exception_ptr badKey;
    for (const QString& key : keys) {
        try {
            const QString sql = statementOf(key);
            if (batches.isEmpty() || batches.last().size() == batchSize) {
                batches.append(QStringList());
            }
            batches.last().append(sql);
        } catch (const ProviderError&) {
            // The keys before it still load, as they would one statement at a time.
            badKey = std::current_exception();
            break;
        }
    }
    // done counts the batches already taken, and each new openBatches call starts from the first
    // batch not yet taken.
    qsizetype done = 0;
    while (done < batches.size()) {
        bool taking = false;
        try {
            // The callback runs once per batch, in order; taking records that an error came from
            // take itself and not from the server.
            m_provider.openBatches(provider, batches.mid(done), [&](const QList<ProviderRows>& results) {
                m_wait.pump();
                taking = true;
                for (const ProviderRows& rows : results) {
                    take(rows);
                }
                taking = false;
                ++done;
            });
        } catch (const ProviderError&) {
            // An error thrown while rows were being taken does not mean the batch was refused, so
            // it leaves the method.
            if (taking) {
                throw;
            }
            // A refused batch has run nothing: one by one, what comes before the refused
            // statement still loads and the error is that statement's own.
            for (const QString& sql : std::as_const(batches[done++])) {
                take(m_provider.open(provider, sql));
            }
        }
    }
    if (badKey) {
        std::rethrow_exception(badKey);
    }
}

int TDM::CheckLogin(const QString& user, const QString& password)
{
    // Returns 0 both for a refused nested call and for any server error. LoginUser and
    // LoginPassword are stored before the check, so they hold the typed values even when it fails.
    return Exclusive(m_operationRunning, QStringLiteral("登录数据库:"), 0, [&] {
        LoginUser = user;
        LoginPassword = password;
        try {
            Operation operation(*this);
            const ProviderRows rows = m_provider.open(Logon, logonSql(user, password));
            if (rows.rows.isEmpty()) {
                WriteLog(QStringLiteral("登录数据库:用户名或者密码错误！"));
                return -1;
            }
            // A nonzero IsForbidden on the first matching row marks the user as disabled.
            if (rows.value(0, u"IsForbidden").toLongLong() != 0) {
                WriteLog(QStringLiteral("登录数据库:用户名被禁用！"));
                return -2;
            }
            UserType = int(rows.value(0, u"User_Type").toLongLong());
            // Reached only after both checks pass, so an unknown or disabled user never becomes
            // the session's log-on.
            m_provider.RenewSessionWith(Logon, logonSql(user, password));
            return 1;
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("登录数据库:") + error.message());
            return 0;
        }
    });
}

int TDM::GetDataCount()
{
    // Loads the signed-in user's range type and list into RangeType and RangeList. With type "1"
    // the count is the number of list items. With any other type, each listed customer's vehicles
    // are counted on the server and the counts are summed. A server error returns the sum so far:
    // counts of 5 and 3 before a failure give 8.
    return Exclusive(m_operationRunning, QStringLiteral("GetDataCount:"), 0, [&] {
        int total = 0;
        try {
            Operation operation(*this);
            const ProviderRows user = m_provider.open(Logon, QStringLiteral("SELECT * FROM UserInfo WHERE User_Name=%1").arg(Quoted(LoginUser)));
            if (user.rows.isEmpty()) {
                return 0;
            }
            RangeType = user.value(0, u"User_WatchRangeType").toString();
            RangeList = SplitCommaText(user.value(0, u"User_RangerList").toString());
            if (RangeType == u"1") {
                return int(RangeList.size());
            }
            for (const QString& customer : std::as_const(RangeList)) {
                m_wait.pump();
                const ProviderRows count = m_provider.open(
                    Logon, QStringLiteral("SELECT Count(*) AS CarInfoCount FROM Mobile_Info WHERE Mobile_Consumer_ID=") + Quoted(customer));
                const QString text = TrimText(count.value(0, u"CarInfoCount").toString());
                if (!text.isEmpty()) {
                    // A count that is not a number adds 0.
                    total += ParseIntegerOr(text, 0);
                }
            }
            return total;
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("GetDataCount:") + error.message());
            return total;
        }
    });
}

bool TDM::FlushCarInfoList()
{
    // Terminals, vehicles and the customer list are cleared before loading, so after a failure
    // only what loaded before it remains.
    return Exclusive(m_operationRunning, QStringLiteral("FlushCarInfoList:"), false, [&] {
        m_registries.terminals.Clear();
        m_registries.vehicles.Clear();
        CustomerIdList.clear();
        if (onProgress) {
            onProgress(0);
        }
        int loaded = 0;
        const QDateTime now = m_clock.now();
        TextPool pool = VehicleRowReader::textPool();
        std::optional<VehicleRowReader> reader;
        QStringList keys;
        // Empty items are skipped. With type "0" every item is a customer: each one is remembered,
        // and all except HeadOffice are queried. With any other type every item is a vehicle key.
        for (const QString& item : std::as_const(RangeList)) {
            if (item.isEmpty()) {
                continue;
            }
            if (RangeType == u"0") {
                CustomerIdList.append(item);
            }
            if (RangeType != u"0" || item != HeadOffice) {
                keys << item;
            }
        }
        // Type "0" keys are quoted customer ids. Other keys must be numbers, and the first one
        // that is not ends the load after the keys before it.
        const auto statementOf = [this](const QString& key) {
            if (RangeType == u"0") {
                return QStringLiteral("SELECT * FROM Mobile_Info WHERE Mobile_Consumer_ID=%1 order by "
                                      "Mobile_VehicleName,Mobile_VehicleRegistration")
                    .arg(Quoted(key));
            }
            return QStringLiteral("SELECT * FROM Mobile_Info WHERE ID=") + numberKey(key);
        };
        // A customer's list is large on its own; single vehicles go many to a round trip.
        const qsizetype batchSize = RangeType == u"0" ? 1 : ProviderClient::MaxBatch;
        try {
            Operation operation(*this);
            openInBatches(CarInfo, keys, statementOf, batchSize, [&](const ProviderRows& rows) {
                // A reader is bound to one column layout and is rebuilt only when a result's
                // columns differ from the previous ones; all readers share one text pool.
                if (!reader || reader->columns() != rows.columns) {
                    reader.emplace(rows.columns, pool);
                }
                for (const QVariantList& row : rows.rows) {
                    ++loaded;
                    m_wait.pump();
                    if (onProgress) {
                        // Computed in 64 bits and capped at 100: 150 loaded of a VehicleTotal of
                        // 200 gives 75, and with no total the progress stays 0.
                        onProgress(VehicleTotal > 0 ? qMin(100, int(qint64(loaded) * 100 / VehicleTotal)) : 0);
                    }
                    std::unique_ptr<TCarInfo> car = reader->read(row);
                    // The terminal key is copied before the record is moved into the registries.
                    const QString terminalKey = car->terminalNumber;
                    // With type "1" customers are known only through their vehicles, so each new
                    // customer id is collected here for FlushConsumerInfoList.
                    if (RangeType == u"1" && !CustomerIdList.contains(car->customerId)) {
                        CustomerIdList.append(car->customerId);
                    }
                    // Each reminder uses its own day count from SysConfig, and all of them are
                    // measured from the same now taken before loading.
                    car->serviceExpiryFlag = DueFlag(car->serviceEndText, m_config.FWDQ_days, now);
                    car->inspectionDueFlag = DueFlag(car->inspectionTimeText, m_config.NJ_days, now);
                    car->maintenanceDueFlag = DueFlag(car->maintenanceTimeText, m_config.WH_days, now);
                    car->maintenanceMileageFlag = MileageFlag(car->maintenanceMileage, car->currentMileage);
                    m_registries.AddVehicle(std::move(car), terminalKey);
                }
            });
            return true;
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("FlushCarInfoList:") + error.message());
            return false;
        }
    });
}

bool TDM::FlushConsumerInfoList()
{
    // Reads one Consumer_Info row for each non-blank id in CustomerIdList, so FlushCarInfoList
    // must run first. An id that is not a number ends the load after the ids before it.
    return Exclusive(m_operationRunning, QStringLiteral("FlushConsumerInfoList:"), false, [&] {
        m_registries.customers.Clear();
        try {
            QStringList keys;
            for (const QString& customer : std::as_const(CustomerIdList)) {
                if (!TrimText(customer).isEmpty()) {
                    keys << customer;
                }
            }
            const auto statementOf = [](const QString& key) {
                return QStringLiteral("SELECT * FROM Consumer_Info WHERE Consumer_ID=") + numberKey(key);
            };
            Operation operation(*this);
            openInBatches(ConsumerInfo, keys, statementOf, ProviderClient::MaxBatch, [&](const ProviderRows& rows) {
                // An id with no row adds nothing; only the first row of each result is used, keyed
                // by its trimmed customer number.
                if (!rows.rows.isEmpty()) {
                    std::unique_ptr<TConsumerInfo> record = CustomerFromRow(rows, 0);
                    const QString key = TrimText(record->customerNumber);
                    m_registries.customers.Add(key, std::move(record));
                }
            });
            return true;
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("FlushConsumerInfoList:") + error.message());
            return false;
        }
    });
}

void TDM::FlushCommandTypeList()
{
    // Rebuilds the catalogue from empty. First it maps each command code to its group from
    // OrderCheck_Info. Then, for each model in the user's UserPurview rows, it stores the rights
    // and the model's command codes and names as comma-joined text. An error is logged and keeps
    // whatever was filled before it.
    Exclusive(m_operationRunning, QStringLiteral("获取终端指令类型列表:"), [&] {
        CommandCatalogue = CommandCatalogueLists();
        try {
            Operation operation(*this);
            const ProviderRows commands = m_provider.open(CommandTypes, QStringLiteral("SELECT * FROM OrderCheck_Info ORDER BY OrderCheck_OrderID"));
            for (qsizetype row = 0; row < commands.rows.size(); ++row) {
                m_wait.pump();
                const QString code = TrimText(commands.value(row, u"OrderCheck_OrderID").toString());
                // Rows arrive ordered by code, and for a code that appears twice the first row's
                // group is kept.
                if (!CommandCatalogue.CommandGroupByCode.contains(code)) {
                    CommandCatalogue.CommandGroupByCode.insert(code, commands.value(row, u"OrderCheck_Type").toString());
                }
            }
            const ProviderRows rights = m_provider.open(CommandTypes, QStringLiteral("SELECT * FROM UserPurview WHERE User_Name=") + Quoted(LoginUser));
            for (qsizetype row = 0; row < rights.rows.size(); ++row) {
                m_wait.pump();
                const QString model = TrimText(rights.value(row, u"MobileType").toString());
                CommandCatalogue.RightsByModel.insert(model, TrimText(rights.value(row, u"Purview").toString()));
                const ProviderRows modelCommands = m_provider.open(
                    ModelCommands,
                    QStringLiteral("SELECT * FROM OrderCheck_Info WHERE OrderCheck_MobileType=%1 ORDER BY OrderCheck_ID").arg(numberKey(model)));
                QStringList codes;
                QStringList names;
                for (qsizetype command = 0; command < modelCommands.rows.size(); ++command) {
                    codes << TrimText(modelCommands.value(command, u"OrderCheck_OrderID").toString());
                    names << TrimText(modelCommands.value(command, u"OrderCheck_Str").toString());
                }
                // Codes and names follow the same OrderCheck_ID order, so item n of one list
                // matches item n of the other.
                CommandCatalogue.CodesByModel.insert(model, codes.join(u','));
                CommandCatalogue.NamesByModel.insert(model, names.join(u','));
            }
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("获取终端指令类型列表:") + error.message());
        }
    });
}

bool TDM::GetProxyParam(const QString& name)
{
    return Exclusive(m_operationRunning, QStringLiteral("GetProxyParam:"), false, [&] {
        static const ProxySettings Ditu = {&SysConfig::ditu_proxy_ip, &SysConfig::ditu_proxy_port, &SysConfig::ditu_proxy_userid,
                                           &SysConfig::ditu_proxy_userpw, &SysConfig::ditu_proxy_linkparam,
                                           &SysConfig::ditu_proxy_authtype};
        static const ProxySettings Address = {&SysConfig::AD_proxy_ip, &SysConfig::AD_proxy_port, &SysConfig::AD_proxy_userid,
                                              &SysConfig::AD_proxy_userpw, &SysConfig::AD_proxy_linkparam,
                                              &SysConfig::AD_proxy_authtype};
        const QString which = TrimText(name);
        // Only the exact trimmed names ditu and AD select a proxy; any other name returns true
        // without contacting the server.
        const ProxySettings* settings = which == u"ditu" ? &Ditu : which == u"AD" ? &Address : nullptr;
        if (settings == nullptr) {
            return true;
        }
        try {
            Operation operation(*this);
            const ProviderRows rows = m_provider.open(Other, systemConfigSql(u"sys_proxy"_qs, which));
            // When there is no row for the proxy its settings stay unchanged, and the call still
            // counts as a success.
            if (rows.rows.isEmpty()) {
                return true;
            }
            const std::pair<QString SysConfig::*, const char16_t*> columns[] = {
                {settings->ip, u"proxy_ip"},           {settings->port, u"proxy_port"},
                {settings->userId, u"proxy_userid"},   {settings->password, u"proxy_userpw"},
                {settings->linkParameter, u"proxy_linkparam"}, {settings->authType, u"proxy_authtype"}};
            for (const auto& [field, column] : columns) {
                m_config.*field = TrimText(rows.value(0, column).toString());
            }
            return true;
        } catch (const ProviderError&) {
            WriteLog(QStringLiteral("自动获取网络代理参数出错！"));
            return false;
        }
    });
}

bool TDM::GetTerminalSetPassword(QString& password)
{
    return Exclusive(m_operationRunning, QStringLiteral("GetTerminalSetPassword:"), false, [&] {
        // Cleared inside the operation, so any failed read leaves it empty; a refused nested call
        // leaves it untouched.
        password.clear();
        try {
            Operation operation(*this);
            const ProviderRows rows = m_provider.open(Other, systemConfigSql(u"dmjg_limite_pw"_qs, u"pw"_qs));
            if (rows.rows.isEmpty()) {
                return false;
            }
            password = TrimText(rows.value(0, u"sys_value").toString());
            return true;
        } catch (const ProviderError&) {
            WriteLog(QStringLiteral("获取终端设置权限参数出错！"));
            return false;
        }
    });
}

bool TDM::GetNewVersion()
{
    return Exclusive(m_operationRunning, QStringLiteral("GetNewVersion:"), false, [&] {
        const IniDocument file = IniFile(ConfigPath).read();
        // The three values go between the statement's own quotes; quotes inside them are doubled.
        auto version = [&](QStringView key) { return file.readString(u"SYS_Version", key, QString()).replace(u'\'', u"''"_qs); };
        try {
            Operation operation(*this);
            const ProviderRows rows = m_provider.open(
                UpdateInfo, QStringLiteral("SELECT * FROM T_system_version_control WHERE Ver1='%1' AND Ver2='%2' and Ver3='%3' ")
                                .arg(version(u"V1"), version(u"V2"), version(u"V3")));
            // When no row matches all three version parts, this client is not current and the
            // result is true; a server error gives false, so no update is offered.
            return rows.rows.isEmpty();
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("GetNewVersion:") + error.message());
            return false;
        }
    });
}

TDM::PasswordChange TDM::ModifyPassword(const QString& currentPassword, const QString& newPassword)
{
    // The server first checks the current password with a logon query, then the update runs.
    // LoginPassword and the session change only after the update returns without error.
    return Exclusive(m_operationRunning, QStringLiteral("修改密码:"), PasswordChange::Failed, [&] {
        try {
            Operation operation(*this);
            // The server compares: stored passwords are never read back.
            if (m_provider.open(Logon, logonSql(LoginUser, TrimText(currentPassword))).rows.isEmpty()) {
                return PasswordChange::WrongPassword;
            }
            const QString password = TrimText(newPassword);
            m_provider.execute(ModifyPwd, QStringLiteral("UPDATE UserInfo SET User_Pwd=%1 WHERE User_Name=%2").arg(Quoted(password), Quoted(LoginUser)));
            LoginPassword = password;
            m_provider.RenewSessionWith(Logon, logonSql(LoginUser, password));
            return PasswordChange::Changed;
        } catch (const ProviderError& error) {
            WriteLog(QStringLiteral("修改密码:") + error.message());
            return PasswordChange::Failed;
        }
    });
}

bool TDM::FillOnlineStatistics(const QString& key, const QStringList& vehicleIds, QList<OnlineStatisticsRow>& workGrid,
                               const QDateTime& start, const QDateTime& end)
{
    const QString logText = QStringLiteral("生成统计数据出错！");
    return Exclusive(m_operationRunning, logText, false, [&] {
        // Work table names include key, so calls with different keys use separate tables; tables
        // left by an earlier call with the same key are dropped first.
        const QString online = QStringLiteral("ONLINE_#%1#").arg(key);
        const QString carIds = QStringLiteral("ONLINECARID_#%1#").arg(key);
        // Drop errors are ignored each time, so a missing table stops neither the setup nor the
        // cleanup.
        const auto dropTables = [&] {
            for (const QString& table : {online, carIds}) {
                try {
                    m_provider.execute(Other, QStringLiteral("drop table ") + table);
                } catch (const ProviderError&) {
                    // Not there: nothing to drop.
                }
            }
        };
        const auto copyFrom = [&](const QString& source) {
            // Copies rows whose MobileID is in the id table and whose Recvtime lies between start
            // and end, both ends included, as formatted by DateTimeText.
            return QStringLiteral("insert into %1(carid,gpstime,recvtime,Mileages) select  MobileID,GpsTime,Recvtime,Mileages from %2 "
                                  "where MobileID in (select carid from %3) and ( Recvtime>=%4 and Recvtime<=%5)  ")
                .arg(online, source, carIds, Quoted(DateTimeText::formatDateTime(start)),
                     Quoted(DateTimeText::formatDateTime(end)));
        };
        bool filled = false;
        try {
            Operation operation(*this);
            dropTables();
            m_provider.execute(Other, QStringLiteral("create TABLE ") + online
                                          + QStringLiteral(" (recno int IDENTITY (1, 1) NOT NULL ,carid int null ,gpstime datetime "
                                                           "null,recvtime datetime null,Mileages float null) "));
            m_provider.execute(Other, QStringLiteral("create table ") + carIds + QStringLiteral("(carid int NULL)"));
            // One statement per vehicle, many to a round trip.
            QStringList inserts;
            for (const QString& vehicleId : vehicleIds) {
                // Every id is checked before any insert is sent; an id that is not a number ends
                // the call before the grid is touched.
                inserts.append(QStringLiteral("insert into %1(carid) values(%2)").arg(carIds, numberKey(vehicleId)));
            }
            // Inserts are sent MaxBatch at a time; if MaxBatch were 100, 250 ids would go as 100,
            // 100 and 50.
            for (qsizetype first = 0; first < inserts.size(); first += ProviderClient::MaxBatch) {
                m_wait.pump();
                m_provider.executeBatch(Other, inserts.mid(first, ProviderClient::MaxBatch));
            }
            // Daily last positions are copied before the current ones, and the read below sorts
            // them by carid and recvtime.
            m_provider.execute(Other, copyFrom(QStringLiteral("EveryDayLastGpsLog")));
            m_provider.execute(Other, copyFrom(QStringLiteral("LastGpsLog")));
            const ProviderRows rows = m_provider.open(Other, QStringLiteral("select * from %1 order by carid,recvtime").arg(online));
            // Column positions are looked up once by name, and each row is then read by position.
            const qsizetype carid = rows.indexOf(u"carid");
            const qsizetype gpstime = rows.indexOf(u"gpstime");
            const qsizetype recvtime = rows.indexOf(u"recvtime");
            const qsizetype mileages = rows.indexOf(u"Mileages");
            // The grid is cleared only after the query has returned, so an earlier failure leaves
            // the caller's rows as they were.
            workGrid.clear();
            workGrid.reserve(rows.rows.size());
            for (const QVariantList& row : rows.rows) {
                m_wait.pump();
                workGrid.append({row.value(carid).toString(), row.value(gpstime).toString(), row.value(recvtime).toString(),
                                 row.value(mileages).toString()});
            }
            // Set before the final drop, whose errors are ignored, so the result depends only on
            // the read.
            filled = true;
            dropTables();
        } catch (const ProviderError& error) {
            WriteLog(logText + error.message());
        }
        return filled;
    });
}
