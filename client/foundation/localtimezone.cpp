/*
 * Acts only on Unix builds and leaves an existing TZ as it is.
 */
#include "localtimezone.h"

#include <QtGlobal>

#include <ctime>

void PinLocalTimeZone()
{
#if defined(Q_OS_UNIX)
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", ":/etc/localtime");
        tzset();
    }
#endif
}
