#pragma once

#include <QSet>
#include <QString>

#include <optional>

class Storage;

// The vehicles and customers a user may see, from User_WatchRangeType and User_RangerList:
// "0" lists customer numbers, "1" vehicle numbers; any other type lists numbers that count as
// either.
class UserScope {
public:
    UserScope() = default;
    UserScope(QString rangeType, const QString& rangeList);

    bool allowsVehicle(qint64 vehicleId, const QString& customerId) const;
    // Customers of listed vehicles are looked up once, when first needed.
    bool allowsCustomer(Storage& storage, const QString& customerId) const;

private:
    QString m_rangeType;
    QSet<QString> m_items;
    mutable std::optional<QSet<QString>> m_customersOfVehicles;
};
