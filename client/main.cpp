#include "clock.h"
#include "localtimezone.h"
#include "qtprompter.h"
#include "runlog.h"
#include "runlogview.h"
#include "sysconfig.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    PinLocalTimeZone();
    QApplication app(argc, argv);
    const QString caption = QStringLiteral("[Tavriko]-GPS车辆监控系统-极速版 V6.8.6");
    QApplication::setApplicationName(caption);

    SysConfig config;
    LoadConfig(config, QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("sysconfig.ini")));

    SystemClock clock;
    QtPrompter prompter;
    RunLog log(clock, prompter);
    log.makeCurrent();

    QMainWindow window;
    prompter.setParent(&window);
    window.setWindowTitle(caption);
    window.setCentralWidget(new RunLogView(log));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
