#pragma once

#include "historyrow.h"

#include <QList>
#include <QString>

#include <functional>

// Reads a query result file into history rows: times converted, directions named, rows with a
// GPS time already taken kept once (the earliest received), the distance since the first row,
// and the mileage check for exact tracks.
class HistoryImport {
public:
    struct Options {
        bool filterDuplicates = true;
        bool analyse = true;
        // The query type's index: the mileage check runs only on exact tracks (0).
        int queryType = 0;
        double speedLowerBound = 10;
    };

    enum class Outcome {
        Imported,
        // No document in the file: nothing was found for the span.
        NoDocument,
        // Stopped at a record that does not read, or at a fault of the file.
        Failed,
        Cancelled,
    };

    struct Result {
        QList<HistoryRow> rows;
        Outcome outcome = Outcome::Imported;
    };

    // proceed is asked once per record with the progress in percent; false stops the import.
    // The rows taken until a stop stay in the result.
    static Result Run(const QString& path, const Options& options, const std::function<bool(int percent)>& proceed);
};
