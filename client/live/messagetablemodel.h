#pragma once

#include "recordtablemodel.h"

#include <QDateTime>

namespace MessageColumn {
enum : int { SerialNumber, ReceiveTime, VehicleId, Plate, VehicleName, TypeName, Description, Content };
}

// An entry of the message table.
struct MessageRow {
    int serial = 0;
    QDateTime receiveTime;
    int vehicleId = 0;
    QString plate;
    QString vehicleName;
    int typeCode = 0;
    QString description;
    QString content;
};

// The message table "接收信息", newest entry last.
class MessageTableModel final : public RecordTableModel<MessageRow> {
    Q_OBJECT

public:
    explicit MessageTableModel(QObject* parent = nullptr);
};

// The name of a message type code; "其他信息" for codes not listed.
QString MessageTypeName(int code);

namespace AlarmColumn {
enum : int {
    SerialNumber,
    VehicleId,
    Plate,
    VehicleName,
    ReceiveTime,
    GpsTime,
    AlarmName,
    AlarmDescription,
    Count,
    Handling,
    HandlingResult,
    Operator,
    TerminalType,
    OwnerName,
    OwnerPhone,
    Password,
    OwnerMessage,
    TypeName,
    LineNumber,
};
}

// A row of the alarm table: a vehicle's latest alarm and how it is being handled.
struct AlarmRow {
    int serial = 0;
    int vehicleId = 0;
    QString plate;
    QString vehicleName;
    QDateTime receiveTime;
    QDateTime gpsTime;
    QString alarmName;
    QString alarmDescription;
    int count = 0;
    QString handling;
    QString handlingResult;
    QString operatorName;
    QString terminalType;
    QString ownerName;
    QString ownerPhone;
    QString password;
    QString ownerMessage;
    QString typeName;
};

// The alarm table "报警记录": one row per vehicle, keyed by the vehicle id.
class AlarmTableModel final : public RecordTableModel<AlarmRow> {
    Q_OBJECT

public:
    explicit AlarmTableModel(QObject* parent = nullptr);
};
