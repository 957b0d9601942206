#pragma once

#include <QString>

#include <stdexcept>

// A step of the query that failed; the text goes to the run's log.
class HistoryError : public std::runtime_error {
public:
    explicit HistoryError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};
