#include "operationrelay.h"

#include "datetimetext.h"
#include "storage.h"

#include <QUuid>

#include <cstdio>

const QString OperationRelay::Channel = QStringLiteral("orva_operations");

OperationRelay::OperationRelay(const QString& databaseUrl, std::function<void(const RecordedOperation&)> onOperation)
    : m_instance(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_onOperation(std::move(onOperation))
    , m_storage(Storage::open(databaseUrl))
{
    m_storage->listen(Channel, [this](const QString& payload) { heard(payload); });
}

OperationRelay::~OperationRelay() = default;

QString OperationRelay::announcement(qint64 operationId) const
{
    return m_instance + u' ' + QString::number(operationId);
}

void OperationRelay::heard(const QString& payload)
{
    const QStringList parts = payload.split(u' ');
    bool isNumber = false;
    const qint64 id = parts.value(1).toLongLong(&isNumber);
    if (parts.size() != 2 || !isNumber) {
        std::printf("gpsserver: ignoring a relay announcement of %lld characters\n", static_cast<long long>(payload.size()));
        std::fflush(stdout);
        return;
    }
    if (parts[0] == m_instance) {
        return;
    }
    try {
        const ResultSet rows = m_storage->selectFrom(FleetTable(u"OperationLog"), QStringLiteral("WHERE t.LogId=?"), {id});
        for (qsizetype row = 0; row < rows.rows.size(); ++row) {
            m_onOperation({rows.value(row, u"MobileID").toLongLong(), rows.value(row, u"Target").toString(),
                           int(rows.value(row, u"OperateType").toLongLong()), rows.value(row, u"OperateContent").toString(),
                           rows.value(row, u"OperateScribe").toString(), rows.value(row, u"UserName").toString(),
                           DateTimeText::parseDateTime(rows.value(row, u"RecvTime").toString())});
        }
    } catch (const StorageError& error) {
        std::printf("gpsserver: relayed operation %lld not read: %s\n", static_cast<long long>(id), error.what());
        std::fflush(stdout);
    }
}
