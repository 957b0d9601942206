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
