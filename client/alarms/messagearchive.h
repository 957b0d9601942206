#pragma once

#include <QDateTime>
#include <QString>

// Where the message list's entries are archived when the alarm log is on.
class MessageArchive {
public:
    virtual ~MessageArchive() = default;
    // False when the log could not store it.
    virtual bool ArchiveMessage(int vehicleId, int typeCode, const QString& text, const QString& typeLabel,
                                const QDateTime& time) = 0;
};
