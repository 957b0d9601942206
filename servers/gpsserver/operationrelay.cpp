/*
 * Shares seat operations and vehicle releases between server instances through a notification
 * channel of the database. Each notice carries the sender's random instance id, so an instance
 * skips its own. An operation notice carries only the operation's id: the receiver reads that row
 * from OperationLog and hands it to its listener. A release notice goes to the listener as it is.
 */
#include "operationrelay.h"

#include "datetimetext.h"
#include "storage.h"

#include <QUuid>

#include <cstdio>

const QString OperationRelay::Channel = QStringLiteral("orva_operations");

namespace {

const QString Released = QStringLiteral("released");

} // namespace

OperationRelay::OperationRelay(const QString& databaseUrl, Listener listener)
    : m_instance(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_listener(std::move(listener))
    , m_storage(Storage::open(databaseUrl))
{
    // m_instance is set before listening starts, so the skip of an instance's own notices holds
    // from the first notice.
    m_storage->listen(Channel, [this](const QString& payload) { heard(payload); });
}

OperationRelay::~OperationRelay() = default;

QString OperationRelay::announcement(const QString& instance, qint64 operationId)
{
    return instance + u' ' + QString::number(operationId);
}

void OperationRelay::release(qint64 vehicleId)
{
    m_storage->notify(Channel, m_instance + u' ' + Released + u' ' + QString::number(vehicleId));
}

// "<instance> <operation id>" or "<instance> released <vehicle id>"
void OperationRelay::heard(const QString& payload)
{
    const QStringList parts = payload.split(u' ');
    // "X 42" has two parts and reads operation 42; "X released 7" has three, with "released"
    // second; "X released" fails the number check and is ignored.
    const bool released = parts.size() == 3 && parts[1] == Released;
    bool isNumber = false;
    const qint64 id = parts.last().toLongLong(&isNumber);
    if ((parts.size() != 2 && !released) || !isNumber) {
        // Only the length is logged, not the text received.
        std::printf("gpsserver: ignoring a relay announcement of %lld characters\n", static_cast<long long>(payload.size()));
        std::fflush(stdout);
        return;
    }
    if (parts[0] == m_instance) {
        return;
    }
    if (released) {
        m_listener.released(id);
    } else {
        read(id);
    }
}

void OperationRelay::read(qint64 operationId)
{
    try {
        // Each row matching the LogId is passed on as one operation.
        const ResultSet rows = m_storage->selectFrom(FleetTable(u"OperationLog"), QStringLiteral("WHERE t.LogId=?"), {operationId});
        for (qsizetype row = 0; row < rows.rows.size(); ++row) {
            m_listener.operation({rows.value(row, u"MobileID").toLongLong(), rows.value(row, u"Target").toString(),
                                  int(rows.value(row, u"OperateType").toLongLong()), rows.value(row, u"OperateContent").toString(),
                                  rows.value(row, u"OperateScribe").toString(), rows.value(row, u"UserName").toString(),
                                  DateTimeText::parseDateTime(rows.value(row, u"RecvTime").toString())});
        }
    } catch (const StorageError& error) {
        // A storage error is logged here so that it does not leave the notification callback.
        std::printf("gpsserver: relayed operation %lld not read: %s\n", static_cast<long long>(operationId), error.what());
        std::fflush(stdout);
    }
}
