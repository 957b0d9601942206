#pragma once

#include "consumerinfo.h"
#include "linkrecords.h"
#include "orderedregistry.h"
#include "terminalindex.h"
#include "vehicleregistry.h"

#include <QList>

using CustomerRegistry = OrderedRegistry<TConsumerInfo>;

// The in-memory registries of the signed-in user's vehicles and customers, owned by the main
// window for the whole run and emptied at every start-up sequence and vehicle-list reload.
class Registries {
public:
    VehicleRegistry vehicles;
    TerminalIndex terminals;
    CustomerRegistry customers;
    QList<TGpsClientInfo> otherClients;

    // Appends the vehicle in load order under its id; it joins the TerminalIndex under
    // terminalKey unless an earlier vehicle holds that key.
    TCarInfo* AddVehicle(std::unique_ptr<TCarInfo> car, const QString& terminalKey);

    TCarInfo* FindCarById(int id) const { return vehicles.FindCarById(id); }
    TCarInfo* FindCarByPlate(const QString& plate) const { return vehicles.FindCarByPlate(plate); }
    qsizetype IndexOfCarByPlate(const QString& plate) const { return vehicles.IndexOfCarByPlate(plate); }
    TCarInfo* FindCarByTerminalScan(const QString& terminal) const { return vehicles.FindCarByTerminalScan(terminal); }
    TCarInfo* FindCarByTerminal(const QString& terminal) const { return terminals.Find(terminal); }

    void ResetRegistries();
    // Trades every record with the other registries: a reload fills fresh ones and keeps the
    // old until the new have come whole.
    void swap(Registries& other);
};
