#pragma once

#include "writebatch.h"

#include <functional>
#include <memory>

class Storage;

// Operator actions between GPS servers on one PostgreSQL database: each server announces the
// operations its seats pass on (the stored OperationLog row, by its id) and the alarm handlings
// that ended with the seat that held them, and hears those of the others.
class OperationRelay {
public:
    static const QString Channel;

    struct Listener {
        std::function<void(const RecordedOperation&)> operation;
        // The seat that held the vehicle's alarm handling is gone.
        std::function<void(qint64 vehicleId)> released;
    };

    // Opens a connection of its own to the database and listens on it. Throws StorageError.
    OperationRelay(const QString& databaseUrl, Listener listener);
    ~OperationRelay();

    // Tells this server's own announcements from the others'.
    const QString& instance() const { return m_instance; }
    // What the server instance notifies on Channel when the operation's row is stored, as part of
    // that transaction.
    static QString announcement(const QString& instance, qint64 operationId);
    // Throws StorageError.
    void release(qint64 vehicleId);

private:
    void heard(const QString& payload);
    void read(qint64 operationId);

    const QString m_instance;
    Listener m_listener;
    std::unique_ptr<Storage> m_storage;
};
