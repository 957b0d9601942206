#include "pumpwait.h"

#include <QEventLoop>
#include <QTimer>

void PumpWait(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(qMax(milliseconds, 0), &loop, &QEventLoop::quit);
    loop.exec();
}
