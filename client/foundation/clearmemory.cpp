/*
 * On Windows it trims the working set, and on glibc it hands free heap back; on other platforms
 * only the final event pump runs.
 */
#include "clearmemory.h"

#include "runlog.h"

#include <QCoreApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

void ClearMemory()
{
#if defined(Q_OS_WIN)
    if (!SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1))) {
        WriteLog(QStringLiteral("ClearMemory：") + qt_error_string(int(GetLastError())));
    }
#elif defined(__GLIBC__)
    malloc_trim(0);
#endif
    QCoreApplication::processEvents();
}
