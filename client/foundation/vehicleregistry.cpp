/*
 * Keeps the vehicles in an ordered registry and a hash from trimmed terminal number to the first
 * vehicle carrying it; id lookups use the registry key, and plate lookups scan in load order.
 */
#include "vehicleregistry.h"

#include "textutil.h"

TCarInfo* VehicleRegistry::Add(const QString& key, std::unique_ptr<TCarInfo> car)
{
    TCarInfo* added = m_cars.Add(key, std::move(car));
    const QString terminal = TrimText(added->terminalNumber);
    // The first vehicle added with a given trimmed terminal keeps the entry, so a later one with
    // the same number is never returned by FindCarByTerminalScan.
    if (!m_firstByTrimmedTerminal.contains(terminal)) {
        m_firstByTrimmedTerminal.insert(terminal, added);
    }
    return added;
}

void VehicleRegistry::Clear()
{
    // The index only points at vehicles the registry owns, so both are emptied together.
    m_firstByTrimmedTerminal.clear();
    m_cars.Clear();
}

TCarInfo* VehicleRegistry::FindCarById(int id) const
{
    return m_cars.Find(QString::number(id));
}

TCarInfo* VehicleRegistry::FindCarByPlate(const QString& plate) const
{
    const qsizetype index = IndexOfCarByPlate(plate);
    return index < 0 ? nullptr : m_cars.at(index);
}

qsizetype VehicleRegistry::IndexOfCarByPlate(const QString& plate) const
{
    // Only case is folded: " AB1" does not find "AB1".
    const QString wanted = plate.toUpper();
    for (qsizetype i = 0; i < m_cars.size(); ++i) {
        if (m_cars.at(i)->plate.toUpper() == wanted) {
            return i;
        }
    }
    return -1;
}

TCarInfo* VehicleRegistry::FindCarByTerminalScan(const QString& terminal) const
{
    return m_firstByTrimmedTerminal.value(TrimText(terminal), nullptr);
}

QList<TCarInfo*> VehicleRegistry::FindCarsByPlatePart(const QString& typed) const
{
    // Empty or all-blank text matches every vehicle, since every plate contains the empty string.
    const QString wanted = TrimText(typed).toUpper();
    QList<TCarInfo*> matches;
    for (qsizetype i = 0; i < m_cars.size(); ++i) {
        TCarInfo* car = m_cars.at(i);
        // A plate equal to the text once trimmed also contains it.
        if (car->plate.toUpper().contains(wanted)) {
            matches.append(car);
        }
    }
    return matches;
}

QString PlateMatchCountText(qsizetype count)
{
    return QStringLiteral("共查询到:%1条相关记录").arg(count);
}
