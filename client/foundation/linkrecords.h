#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// One position report as the link decodes it.
struct TGpsData {
    bool valid = false;
    double longitude = 0;
    double latitude = 0;
    float speed = 0;
    float direction = 0;
    QDateTime gpsTime;
    QString detailText;
    QString statusText;
};

// One alarm report; alarmKey stays empty unless the report is to be acknowledged.
struct TAlarmData {
    bool valid = false;
    double longitude = 0;
    double latitude = 0;
    float speed = 0;
    float direction = 0;
    QDateTime alarmTime;
    int alarmClass = 0;
    QString alarmName;
    QString alarmDescription;
    QString alarmKey;
};

// Another client of the GPS server: four texts in wire order, the first "address:port".
struct TGpsClientInfo {
    std::array<QString, 4> fields;

    const QString& clientId() const { return fields[0]; }
};
