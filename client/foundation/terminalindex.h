#pragma once

#include "carinfo.h"

#include <QHash>
#include <QString>

// Terminal number to vehicle, case-insensitive and untrimmed; the first vehicle added under a
// terminal number keeps it. Refers to vehicles owned by the VehicleRegistry.
class TerminalIndex {
public:
    // False when the terminal number is taken already.
    bool Add(const QString& terminal, TCarInfo* car);
    TCarInfo* Find(const QString& terminal) const;
    void Clear() { m_cars.clear(); }
    qsizetype size() const { return m_cars.size(); }

private:
    QHash<QString, TCarInfo*> m_cars;
};
