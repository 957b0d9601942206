#pragma once

#include "carinfo.h"
#include "consumerinfo.h"
#include "providerclient.h"

#include <memory>

// A vehicle record from a row of Mobile_Info as the server sends it: texts trimmed, "无" read
// as empty, null columns leaving the defaults, optional columns that are missing skipped.
// Throws ProviderError naming a missing column that is not optional.
std::unique_ptr<TCarInfo> VehicleFromRow(const ProviderRows& rows, qsizetype row);

// A customer record from a row of Consumer_Info; null columns are skipped.
std::unique_ptr<TConsumerInfo> CustomerFromRow(const ProviderRows& rows, qsizetype row);

// The display form of a date-time column, which reads back with ParseFlagDate.
QString DateTimeColumnText(const QVariant& value);
