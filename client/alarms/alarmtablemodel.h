#pragma once

#include "recordtablemodel.h"

#include <QDateTime>

struct TCarInfo;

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
    QString count;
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

    // The vehicle's plate, name, terminal type and owner columns of a row, as its record has them.
    static void writeVehicleColumns(AlarmRow& row, const TCarInfo& car);
};
