#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// An owning list of records in load order under case-insensitive text keys. Keys may repeat;
// a lookup finds the first record loaded under the key, in constant time.
template <typename Record>
class OrderedRegistry {
public:
    struct Entry {
        QString key;
        std::unique_ptr<Record> record;
    };

    Record* Add(const QString& key, std::unique_ptr<Record> record)
    {
        const QString folded = key.toCaseFolded();
        if (!m_firstByKey.contains(folded)) {
            m_firstByKey.insert(folded, m_entries.size());
        }
        m_entries.push_back({key, std::move(record)});
        return m_entries.back().record.get();
    }

    Record* Find(const QString& key) const
    {
        const auto it = m_firstByKey.constFind(key.toCaseFolded());
        return it == m_firstByKey.cend() ? nullptr : m_entries[*it].record.get();
    }

    // The position of the first record loaded under the key; -1 when none.
    qsizetype IndexOf(const QString& key) const
    {
        const auto it = m_firstByKey.constFind(key.toCaseFolded());
        return it == m_firstByKey.cend() ? -1 : qsizetype(*it);
    }

    void Clear()
    {
        m_firstByKey.clear();
        m_entries.clear();
    }

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    Record* at(qsizetype index) const { return m_entries[size_t(index)].record.get(); }
    const QString& keyAt(qsizetype index) const { return m_entries[size_t(index)].key; }

private:
    std::vector<Entry> m_entries;
    QHash<QString, size_t> m_firstByKey;
};
