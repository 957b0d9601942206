#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One ROW of a result: a fix, an operation or an alarm in the fields the client reads. For
// operations and alarms, gpsState carries the message type and userStatu the content.
struct HistoryRecord {
    qint64 mobileId = 0;
    QString carCode;
    QDateTime gpsTime;
    QDateTime recvTime;
    std::optional<double> longitude;
    std::optional<double> latitude;
    std::optional<double> speed;
    std::optional<double> head;
    QString gpsState;
    QString userStatu;
    std::optional<double> mileages;
    std::optional<double> oilCapacity;
    std::optional<double> temperature;
    QString flag;
    std::optional<qint64> gpsId;
    std::optional<bool> gpsValid;
};
