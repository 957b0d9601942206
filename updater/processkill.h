#pragma once

#include <QString>

// Ends every other running process whose program file name, or whole program path, equals name
// ignoring case: asked to terminate first, killed when it has not ended after two seconds.
// Whether the last attempt ended its process; false when no process matched.
bool KillProcessByName(const QString& name);
