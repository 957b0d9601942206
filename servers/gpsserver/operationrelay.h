#pragma once

#include "fleetrecorder.h"

#include <functional>
#include <memory>

// Operator actions between GPS servers on one PostgreSQL database: each server announces the
// operations its seats pass on (the stored OperationLog row, by its id) and hears those of the
// others, so that seats on every server see them.
class OperationRelay {
public:
    static const QString Channel;

    // Opens a connection of its own to the database and listens on it. Throws StorageError.
    OperationRelay(const QString& databaseUrl, std::function<void(const RecordedOperation&)> onOperation);
    ~OperationRelay();

    // What to notify on Channel when the operation's row is stored, as part of that transaction.
    QString announcement(qint64 operationId) const;

private:
    void heard(const QString& payload);

    // Tells this server's own announcements from the others'.
    const QString m_instance;
    std::function<void(const RecordedOperation&)> m_onOperation;
    std::unique_ptr<Storage> m_storage;
};
