#pragma once

#include <QString>

class LinkSender;
struct TCarInfo;

// The two writes of vehicle data that travel over the GPS-server link instead of the
// application server. Every value is quoted; the vehicle number is an integer, so no text
// can change a statement.
namespace VehicleStatements {

// Both updates of the vehicle's stored columns, joined by ";".
QString VehicleUpdate(const TCarInfo& edited, int vehicleNumber);
QString OwnerMessageUpdate(const QString& message, int vehicleNumber);

// The statement as the second field of a statement message, then the reload request; false
// when the link is closed and nothing went.
bool Send(LinkSender& link, const QString& statement);

} // namespace VehicleStatements
