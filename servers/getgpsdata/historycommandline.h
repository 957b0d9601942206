#pragma once

#include "historyrequest.h"

#include <QStringList>

#include <optional>

// The command line after the program's path:
//   <server address> <port> getgps <query type 0..4> <start date> <start time> <end date> <end time>
//   <vehicle number> <window number> <sequence> <base name>
// with dates "yyyy-MM-dd" and times "HH:mm:ss".
struct HistoryCommandLine {
    std::optional<HistoryRequest> query;
    // Why there is no query.
    QString error;
    // Read even from a malformed line, so that the client's window can be told: empty when the
    // window number is missing or no number, sequence 0 when it is not readable.
    QString window;
    qint64 sequence = 0;

    static HistoryCommandLine parse(const QStringList& arguments);
};
