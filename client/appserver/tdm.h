#pragma once

#include "providerclient.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <functional>

class Clock;
class PumpWait;
class Registries;
struct SysConfig;

// What the command catalogue holds for the signed-in user, keyed by command code or by
// terminal model code (as decimal text).
struct CommandCatalogueLists {
    QHash<QString, QString> CommandGroupByCode;
    QHash<QString, QString> RightsByModel;
    QHash<QString, QString> CodesByModel;
    QHash<QString, QString> NamesByModel;
};

// One row of a statistics query's work table: carid, gpstime, recvtime and Mileages as text.
struct OnlineStatisticsRow {
    QString vehicleId;
    QString gpsTime;
    QString recvTime;
    QString mileage;
};

// The data module: every operation the client runs against the application server, each on a
// connection of its own that is closed again whatever happens. Operations never throw: a
// failure is written to the run log with the operation's prefix and reported by the result.
// Operations never nest: one called while another runs is refused and logged. Between rows
// they let events run through the given wait.
class TDM {
public:
    TDM(ProviderClient& provider, PumpWait& wait, SysConfig& config, Registries& registries, const Clock& clock);

    // Sign-in values, kept for the run.
    QString LoginUser;
    QString LoginPassword;
    int UserType = 0;
    // The user's scope as GetDataCount loaded it, and the customers FlushCarInfoList found.
    QString RangeType;
    QStringList RangeList;
    QStringList CustomerIdList;
    int VehicleTotal = 0;
    // Called with the loading progress in percent.
    std::function<void(int percent)> onProgress;
    CommandCatalogueLists CommandCatalogue;
    // sysconfig.ini, where the client's version is read from.
    QString ConfigPath;

    // 1 signed in, -1 no such user or wrong password, -2 user disabled, 0 any other failure.
    int CheckLogin(const QString& user, const QString& password);
    int GetDataCount();
    // False when the application server failed them; what came before the failure is loaded.
    bool FlushCarInfoList();
    bool FlushConsumerInfoList();
    void FlushCommandTypeList();
    // name "ditu" or "AD": that proxy's six run-time settings from the server.
    bool GetProxyParam(const QString& name);
    bool GetTerminalSetPassword(QString& password);
    // True when this client's version is not listed as current.
    bool GetNewVersion();
    enum class PasswordChange { Changed, WrongPassword, Failed };
    // Changes the signed-in user's password after the server has confirmed the current one;
    // the link's next log-on uses the new one.
    PasswordChange ModifyPassword(const QString& currentPassword, const QString& newPassword);

    // The last positions of the listed vehicles received from the start of start's day to the end
    // of end's, each daily one and the current one, ordered by vehicle and time received, read
    // through two work tables named after key that live only during the call. True when the
    // work grid was filled.
    bool FillOnlineStatistics(const QString& key, const QStringList& vehicleIds, QList<OnlineStatisticsRow>& workGrid,
                              const QDateTime& start, const QDateTime& end);

    // A statement's text with its value quoted: in single quotes, single quotes doubled.
    static QString Quoted(const QString& value);

private:
    static QString logonSql(const QString& user, const QString& password);
    // Runs the statement of each key, batchSize at a time, and hands each one's rows to take, in
    // order; a key without a statement ends the run after the keys before it.
    void openInBatches(const QString& provider, const QStringList& keys, const std::function<QString(const QString&)>& statementOf,
                       qsizetype batchSize, const std::function<void(const ProviderRows&)>& take);

    // Opens the operation's connection and closes it at the end.
    class Operation;

    ProviderClient& m_provider;
    PumpWait& m_wait;
    SysConfig& m_config;
    Registries& m_registries;
    const Clock& m_clock;
    bool m_operationRunning = false;
};
