#pragma once

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

// The fields of a line body or decoded payload, split by the comma-text rule as views of the
// bytes; only quoted fields with doubled quotes get storage of their own. A field beyond the
// last reads as empty.
class CommaFields {
public:
    explicit CommaFields(QByteArrayView text);
    CommaFields(const CommaFields&) = delete;
    CommaFields& operator=(const CommaFields&) = delete;

    qsizetype size() const { return m_fields.size(); }
    QByteArrayView operator[](qsizetype index) const
    {
        return index < m_fields.size() ? m_fields[index] : QByteArrayView();
    }

private:
    QVarLengthArray<QByteArrayView, 16> m_fields;
    // Moving a QByteArray keeps its bytes where they are, so the views stay valid.
    QList<QByteArray> m_unquoted;
};
