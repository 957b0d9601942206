/*
 * Runs HistoryRun with the program's directory, the session variable and the system clock on the
 * arguments after the program name, returning its exit code.
 */
#include "clock.h"
#include "historyrun.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const SystemClock clock;
    return HistoryRun(QCoreApplication::applicationDirPath(), qgetenv(HistoryRun::SessionVariable), clock)
        .run(QCoreApplication::arguments().mid(1));
}
