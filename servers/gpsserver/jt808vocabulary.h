#pragma once

#include <QList>
#include <QString>

struct Jt808Location;

// What an alarm bit of a terminal's report becomes for the seats: the class (the alarm line's
// sub type) and the name and description dispatchers read.
struct Jt808AlarmKind {
    int bit;
    int alarmClass;
    const char16_t* name;
    const char16_t* description;
};

// Every alarm bit, in bit order.
const QList<Jt808AlarmKind>& Jt808AlarmKinds();

// The alarms whose bits are on now and were off before.
QList<const Jt808AlarmKind*> RaisedJt808Alarms(quint32 before, quint32 now);

// The state text ("ACC开 定位 ...") and the detail text a seat shows for a report.
QString Jt808StatusText(const Jt808Location& location);
QString Jt808DetailText(const Jt808Location& location);
