#include "userscope.h"

#include "commatext.h"
#include "storage.h"
#include "textutil.h"

UserScope::UserScope(QString rangeType, const QString& rangeList)
    : m_rangeType(TrimText(rangeType))
{
    for (const QString& item : SplitCommaText(rangeList)) {
        const QString trimmed = TrimText(item);
        if (!trimmed.isEmpty()) {
            m_items.insert(trimmed);
        }
    }
}

bool UserScope::allowsVehicle(qint64 vehicleId, const QString& customerId) const
{
    const bool byVehicle = m_items.contains(QString::number(vehicleId));
    const bool byCustomer = m_items.contains(TrimText(customerId));
    if (m_rangeType == u"0") {
        return byCustomer;
    }
    if (m_rangeType == u"1") {
        return byVehicle;
    }
    return byVehicle || byCustomer;
}

bool UserScope::allowsCustomer(Storage& storage, const QString& customerId) const
{
    const QString customer = TrimText(customerId);
    if (m_rangeType != u"1") {
        return m_items.contains(customer);
    }
    if (!m_customersOfVehicles) {
        QSet<QString> customers;
        QVariantList ids;
        for (const QString& item : m_items) {
            if (const std::optional<int> id = ParseInteger(item)) {
                ids.append(*id);
            }
        }
        constexpr qsizetype Chunk = 500;
        for (qsizetype at = 0; at < ids.size(); at += Chunk) {
            const QVariantList chunk = ids.mid(at, Chunk);
            const QString marks = QStringLiteral("?,").repeated(chunk.size()).chopped(1);
            const ResultSet rows = storage.query(
                QStringLiteral("SELECT DISTINCT Mobile_Consumer_ID FROM Mobile_Info WHERE ID IN (%1)").arg(marks), chunk,
                {{QStringLiteral("Mobile_Consumer_ID"), ColumnType::Text}});
            for (const QVariantList& row : rows.rows) {
                customers.insert(TrimText(row[0].toString()));
            }
        }
        m_customersOfVehicles = std::move(customers);
    }
    return m_customersOfVehicles->contains(customer);
}
