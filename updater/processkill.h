#pragma once

#include <QString>

#include <functional>

// Ends every other process of this user that runs the program file at that path, and no other
// (not another user's, not a program of the same name elsewhere): asked to terminate first,
// killed when it has not ended after two seconds, whileWaiting running between the looks.
// Whether the last attempt ended its process; false when no process matched.
bool EndProgramRunning(const QString& programPath, const std::function<void()>& whileWaiting = {});
