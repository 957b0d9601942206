#pragma once

#include "linksupervisor.h"
#include "texttablemodel.h"

#include <QColor>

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

// The live table "监控信息": one row per vehicle taken into live monitoring, keyed by the
// vehicle id. Rows whose "行驶" cell reads "行驶" are drawn in the moving colour; rows of
// vehicles that never reported and whose terminal the server found offline are marked.
class LiveTableModel final : public TextTableModel, public LiveRows {
    Q_OBJECT

public:
    static inline const QString ViewName = QStringLiteral("car_active_gridstrTableView3");
    static inline const QString MovingText = QStringLiteral("行驶");
    static inline const RowColours OfflineColours{QColor(0xF4, 0xD6, 0xD2), QColor(0x7B, 0x24, 0x1C)};

    explicit LiveTableModel(QObject* parent = nullptr);

    void setMovingColour(const QColor& colour);

    // The vehicle's row, appended when it has none, with its static columns written; the vehicle
    // is monitored from now on.
    int AddToLiveTable(TCarInfo& car);
    // Rewrites "序号" and the static columns of the row from the record.
    void writeStaticColumns(int row, const TCarInfo& car);

    QStringList vehicleIdCells() const override;

protected:
    std::optional<RowColours> rowColours(int row) const override;
    bool stylesRow(int column) const override;

private:
    static QList<std::pair<int, QString>> staticCells(const TCarInfo& car);

    QColor m_movingColour;
};

// A colour as the settings file writes it: "$00BBGGRR" in hexadecimal (or decimal).
QColor SettingsColour(const QString& text, const QColor& fallback);
