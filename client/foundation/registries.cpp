/*
 * AddVehicle keys the owning vehicle registry by decimal id and indexes the same pointer by
 * terminal, so the terminal index holds non-owning pointers into the vehicles.
 */
#include "registries.h"

TCarInfo* Registries::AddVehicle(std::unique_ptr<TCarInfo> car, const QString& terminalKey)
{
    const QString key = QString::number(car->vehicleId);
    TCarInfo* added = vehicles.Add(key, std::move(car));
    terminals.Add(terminalKey, added);
    return added;
}

void Registries::swap(Registries& other)
{
    // The index moves together with the vehicles it points into.
    std::swap(vehicles, other.vehicles);
    std::swap(terminals, other.terminals);
    std::swap(customers, other.customers);
    std::swap(otherClients, other.otherClients);
}

void Registries::ResetRegistries()
{
    // The index refers to the vehicles: empty it before they go.
    terminals.Clear();
    vehicles.Clear();
    customers.Clear();
    otherClients.clear();
}
