#pragma once

#include "logonthrottle.h"

#include <optional>

class QCommandLineParser;

// The command-line options of a server's log-on throttle, with the policy's defaults.
void AddLogOnThrottleOptions(QCommandLineParser& options);
// The policy the options give, or none (and the error) when a value is not a fitting number.
std::optional<LogOnThrottle::Policy> LogOnThrottlePolicy(const QCommandLineParser& options, QString* error);
