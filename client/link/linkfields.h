#pragma once

#include "commafields.h"
#include "linkmessages.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVarLengthArray>

#include <optional>

// A received line body opened: its kind, main type and sub type counting -1 when they are not
// integers, and its Base64 payload decoded; invalid when the payload is not Base64.
class LinkEnvelope {
public:
    explicit LinkEnvelope(QByteArrayView body);
    LinkEnvelope(const LinkEnvelope&) = delete;
    LinkEnvelope& operator=(const LinkEnvelope&) = delete;

    bool isValid() const { return m_size >= 0; }
    LinkKind kind() const { return m_kind; }
    QByteArrayView payload() const { return QByteArrayView(m_payload.data(), qMax<qsizetype>(m_size, 0)); }

private:
    bool readPlain(QByteArrayView body);
    void decodePayload(QByteArrayView field);

    LinkKind m_kind;
    // -1 while the payload is not Base64.
    qsizetype m_size = -1;
    QVarLengthArray<char, 512> m_payload;
};

// Readers of one received field each.
namespace LinkField {

QString text(QByteArrayView field);
// The same into text, reusing its storage.
void text(QByteArrayView field, QString& into);
std::optional<int> integer(QByteArrayView field);
std::optional<qint64> integer64(QByteArrayView field);
// "." as decimal point; a field that does not read as a finite number counts as 0.
double decimal(QByteArrayView field);
// Invalid unless the date reads as "yyyy-MM-dd" and the time as "HH:mm:ss".
QDateTime dateTime(QByteArrayView date, QByteArrayView time);
// The same into dateTime, reusing its storage; false when the texts do not read.
bool dateTime(QByteArrayView date, QByteArrayView time, QDateTime& into);
bool base64(QByteArrayView field, QByteArray& bytes);
// P2 of a payload that SendData built as P1, a comma and P2, as it was sent.
QByteArrayView secondPart(QByteArrayView payload);

} // namespace LinkField

// The fields of a received payload read by name through the layout Field. A field beyond the
// last reads as empty.
template <typename Field>
class LinkFields {
public:
    static constexpr qsizetype Count = qsizetype(Field::Count);

    explicit LinkFields(const CommaFields& fields)
        : m_fields(fields)
    {
    }

    qsizetype size() const { return m_fields.size(); }
    bool has(Field field) const { return index(field) < size(); }

    QByteArrayView bytes(Field field) const { return m_fields[index(field)]; }
    QString text(Field field) const { return LinkField::text(bytes(field)); }
    void text(Field field, QString& into) const { LinkField::text(bytes(field), into); }
    bool flag(Field field) const
    {
        const QByteArrayView value = bytes(field);
        return value.size() == 1 && value.front() == '1';
    }
    std::optional<int> integer(Field field) const { return LinkField::integer(bytes(field)); }
    int integer(Field field, int fallback) const { return integer(field).value_or(fallback); }
    qint64 integer64(Field field, qint64 fallback) const { return LinkField::integer64(bytes(field)).value_or(fallback); }
    double decimal(Field field) const { return LinkField::decimal(bytes(field)); }
    QDateTime dateTime(Field date, Field time) const { return LinkField::dateTime(bytes(date), bytes(time)); }
    bool dateTime(Field date, Field time, QDateTime& into) const { return LinkField::dateTime(bytes(date), bytes(time), into); }
    bool base64(Field field, QByteArray& decoded) const { return LinkField::base64(bytes(field), decoded); }

private:
    static qsizetype index(Field field) { return qsizetype(field); }

    const CommaFields& m_fields;
};
