/*
 * Adapts the live table and the position handler's index of last report times to
 * ActiveVehicleRows, naming each row by its vehicle id as decimal text.
 */
#include "livemaprows.h"

#include "livetablemodel.h"
#include "positionhandler.h"

LiveMapRows::LiveMapRows(LiveTableModel& liveTable, const PositionHandler& positions)
    : m_liveTable(liveTable)
    , m_positions(positions)
{
}

int LiveMapRows::rowCount() const
{
    return m_liveTable.rowCount();
}

QString LiveMapRows::vehicleNumber(int row) const
{
    return QString::number(m_liveTable.record(row).vehicleId);
}

const TAC_LT_index* LiveMapRows::refreshRecord(const QString& vehicleNumber) const
{
    // Text that is not an integer, or an id not in the index, gives nullptr. The pointer points
    // into the index and lasts only until the index changes.
    bool ok = false;
    const int vehicleId = vehicleNumber.toInt(&ok);
    const auto record = m_positions.activecar_lastgpstime_index.constFind(vehicleId);
    return ok && record != m_positions.activecar_lastgpstime_index.constEnd() ? &*record : nullptr;
}

void LiveMapRows::setCorrectionTime(int row, const QString& time)
{
    m_liveTable.change(row, [&time](LiveRow& shown) { shown.correction = time; });
}

void LiveMapRows::setAddress(int row, const QString& address)
{
    m_liveTable.change(row, [&address](LiveRow& shown) { shown.position = address; });
}
