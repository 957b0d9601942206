#pragma once

#include "linksupervisor.h"
#include "recordtablemodel.h"

#include <QColor>
#include <QDateTime>

#include <optional>

struct TCarInfo;

// The columns of the live table in their default order.
namespace LiveColumn {
enum : int {
    SerialNumber,
    VehicleId,
    Plate,
    TerminalType,
    Time,
    Correction,
    Position,
    Status,
    Longitude,
    Latitude,
    Speed,
    Detail,
    CommandState,
    Moving,
    Interval,
    OwnerName,
    OwnerPhone,
    Password,
    OwnerMessage,
    VehicleName,
    Precision,
    Direction,
    CustomAttribute,
    TerminalNumber,
    SimNumber,
    CommunicationLink,
    LineNumber,
};
}

enum class Movement : quint8 { Driving, Parked, Offline };

// What a live row shows of its vehicle's last report.
struct LiveReport {
    QDateTime gpsTime;
    QString status;
    double longitude = 0;
    double latitude = 0;
    int speed = 0;
    QString detail;
    Movement movement = Movement::Parked;
    qint64 intervalSeconds = 0;
    bool valid = false;
    float direction = 0;
};

// A row of the live table: the vehicle's record as it was when the row was written, the last
// command's state and the last report.
struct LiveRow {
    int serial = 0;
    int vehicleId = 0;
    QString plate;
    QString terminalType;
    QString correction;
    QString position;
    QString commandState;
    // The last command's state is the server's "terminal offline".
    bool terminalOffline = false;
    QString ownerName;
    QString ownerPhone;
    QString password;
    QString ownerMessage;
    QString vehicleName;
    QString customAttribute;
    QString terminalNumber;
    QString simNumber;
    QString communicationLink;
    std::optional<LiveReport> report;
};

// The live table "监控信息": one row per vehicle taken into live monitoring, keyed by the
// vehicle id. Rows of moving vehicles are drawn in the moving colour; rows of vehicles that
// never reported and whose terminal the server found offline are marked.
class LiveTableModel final : public RecordTableModel<LiveRow>, public LiveRows {
    Q_OBJECT

public:
    static inline const QString ViewName = QStringLiteral("car_active_gridstrTableView3");
    static inline const QString MovingText = QStringLiteral("行驶");
    static inline const RowColours OfflineColours{QColor(0xF4, 0xD6, 0xD2), QColor(0x7B, 0x24, 0x1C)};
    // Report intervals from this many seconds on read "超出范围".
    static constexpr qint64 IntervalLimitSeconds = 3600;

    explicit LiveTableModel(QObject* parent = nullptr);

    void setMovingColour(const QColor& colour);

    // The vehicle's row, appended when it has none, with its record's columns written; the
    // vehicle is monitored from now on.
    int AddToLiveTable(TCarInfo& car);
    // Rewrites "序号" and the record's columns of the row.
    void writeStaticColumns(int row, const TCarInfo& car);
    // The row of the vehicle id in the key text; -1 when none has it or the text is no id.
    int FindRowByKey(const QString& key) const;

    QStringList vehicleIdCells() const override;

protected:
    std::optional<RowColours> rowColours(int row) const override;

private:
    QColor m_movingColour;
};

// "北", "东北" ... of a direction in degrees: eight sectors of 45 degrees, north from 337.5 to
// 22.5; negative directions count as north.
QString DirectionName(float direction);
// A colour as the settings file writes it: "$00BBGGRR" in hexadecimal (or decimal).
QColor SettingsColour(const QString& text, const QColor& fallback);
