#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Refresh times of one vehicle in live monitoring.
struct TAC_LT_index {
    QString plate;
    QDateTime lastAddressRequestTime;
    QDateTime lastPositionRefreshTime;
};

// One vehicle held back in an alarm buffer.
struct Talarmcar {
    int vehicleId = 0;
    QDateTime lastShownTime;
    QString lastAlarmDescription;
};

// A chunk as received from the GPS server, before framing.
struct TBufItem {
    QByteArray chunk;
};

// A map display request.
struct TD_BufItem {
    QString line;
};

// An address request.
struct TAD_BufItem {
    QString line;
};
