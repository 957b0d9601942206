#pragma once

#include "providerclient.h"

#include <QStringList>

#include <functional>

class Clock;
class Registries;
struct SysConfig;

// The data module: every operation the client runs against the application server, each on a
// connection of its own that is closed again whatever happens. Operations never throw: a
// failure is written to the run log with the operation's prefix and reported by the result.
class TDM {
public:
    TDM(ProviderClient& provider, SysConfig& config, Registries& registries, const Clock& clock);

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

    // 1 signed in, -1 no such user or wrong password, -2 user disabled, 0 any other failure.
    int CheckLogin(const QString& user, const QString& password);
    int GetDataCount();
    void FlushCarInfoList();
    void FlushConsumerInfoList();

    // A statement's text with its value quoted: in single quotes, single quotes doubled.
    static QString Quoted(const QString& value);

private:
    // Opens the operation's connection and closes it at the end.
    class Operation;

    ProviderClient& m_provider;
    SysConfig& m_config;
    Registries& m_registries;
    const Clock& m_clock;
};
