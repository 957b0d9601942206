/*
 * Starts the client: pins the local time zone, creates the application, makes the run log current,
 * then returns what ProgramStart's Run returns as the exit code.
 */
#include "clock.h"
#include "localtimezone.h"
#include "programstart.h"
#include "qtprompter.h"
#include "runlog.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    // The embedded map browser shares the window's graphics context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    SystemClock clock;
    QtPrompter prompter;
    RunLog log(clock, prompter);
    log.makeCurrent();
    ProgramStart program(QApplication::applicationDirPath(), clock, prompter, log);
    return program.Run();
}
