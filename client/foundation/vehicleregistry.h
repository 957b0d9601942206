#pragma once

#include "carinfo.h"
#include "orderedregistry.h"

// Every vehicle of the signed-in user, owned, in load order, keyed by the vehicle id as text.
// A vehicle's key and terminal number are indexed when it is added and must not change after.
// What a plate box shows when the typed text did not name one vehicle.
QString PlateMatchCountText(qsizetype count);

class VehicleRegistry {
public:
    TCarInfo* Add(const QString& key, std::unique_ptr<TCarInfo> car);
    void Clear();

    qsizetype size() const { return m_cars.size(); }
    bool isEmpty() const { return m_cars.isEmpty(); }
    TCarInfo* at(qsizetype index) const { return m_cars.at(index); }
    const QString& keyAt(qsizetype index) const { return m_cars.keyAt(index); }

    TCarInfo* FindCarById(int id) const;
    // The vehicle's position in load order; -1 when none.
    qsizetype IndexOfCarById(int id) const { return m_cars.IndexOf(QString::number(id)); }
    // Upper-case comparison, no trimming.
    TCarInfo* FindCarByPlate(const QString& plate) const;
    qsizetype IndexOfCarByPlate(const QString& plate) const;
    // The first vehicle in load order whose trimmed terminal number equals the trimmed
    // argument, case-sensitively; answered from an index so that reports of a large fleet
    // cost the same as those of a small one.
    TCarInfo* FindCarByTerminalScan(const QString& terminal) const;
    // The vehicles whose upper-cased plate equals or holds the trimmed, upper-cased text, in
    // load order: what the plate boxes offer.
    QList<TCarInfo*> FindCarsByPlatePart(const QString& typed) const;

private:
    OrderedRegistry<TCarInfo> m_cars;
    QHash<QString, TCarInfo*> m_firstByTrimmedTerminal;
};
