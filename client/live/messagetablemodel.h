#pragma once

#include "texttablemodel.h"

namespace MessageColumn {
enum : int { SerialNumber, ReceiveTime, VehicleId, Plate, VehicleName, TypeName, Description, Content };
}

// The message table "接收信息", newest entry last.
class MessageTableModel final : public TextTableModel {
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

// The alarm table "报警记录": one row per vehicle, keyed by the vehicle id.
class AlarmTableModel final : public TextTableModel {
    Q_OBJECT

public:
    explicit AlarmTableModel(QObject* parent = nullptr);
};
