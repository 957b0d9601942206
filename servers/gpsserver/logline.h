#pragma once

#include <QString>

#include <cstdio>

// One line of the server's log on its standard output, written out at once.
inline void LogLine(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
