#pragma once

#include <QString>
#include <QtGlobal>

// One row of the history grid: a stored fix (or operation or alarm record) as imported, with
// what analysis, playback and the address batch add to it.
struct HistoryRow {
    int number = 0;
    QString vehicleNumber;
    QString plate;
    QString gpsTime;
    QString recvTime;
    QString longitude;
    QString latitude;
    QString speed;
    QString direction;
    // "状态信息" / "消息类型"
    QString gpsState;
    // "行驶状态" / "详细内容"
    QString userStatus;
    double cumulativeMileage = 0;
    double mileage = 0;
    QString oil;
    QString temperature;
    QString place;
    QString flag;
    QString recordId;
    QString valid;
    QString correction;
    QString replay;
    QString anomaly;
};
// Its members move by memcpy, so a growing grid moves rows without copying their texts.
Q_DECLARE_TYPEINFO(HistoryRow, Q_RELOCATABLE_TYPE);
