#pragma once

#include "datetimetext.h"
#include "linkmessages.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <concepts>

inline constexpr QByteArrayView LinkStartMarker = "##";
inline constexpr QByteArrayView LinkEndMarker = "\r\n";

// The fields of a payload to send, set by name through the layout Field; the payload ends with
// the last field set. Each field is written so that the receiver's split gives it back as it
// was: blanks, commas and quotes put it in quotes. Dates and times are fields of their own.
class LinkPayloadFields {
public:
    void set(qsizetype index, const QString& text);
    QString text() const;

private:
    QStringList m_fields;
};

template <typename Field>
class LinkPayload {
public:
    LinkPayload& set(Field field, const QString& text)
    {
        m_fields.set(qsizetype(field), text);
        return *this;
    }
    // A flag is written as "1" or "0".
    template <std::integral Number>
    LinkPayload& set(Field field, Number number)
    {
        return set(field, QString::number(qint64(number)));
    }
    LinkPayload& set(Field field, double number, int decimals) { return set(field, QString::number(number, 'f', decimals)); }
    LinkPayload& set(Field field, QDate date) { return set(field, DateTimeText::formatDate(date)); }
    LinkPayload& set(Field field, QTime time) { return set(field, DateTimeText::formatTime(time)); }

    QString text() const { return m_fields.text(); }

private:
    LinkPayloadFields m_fields;
};

// Lines as they go out: "##,<main>,<sub>,<Base64 of the GBK payload>,\r\n".
namespace LinkEncoder {

QByteArray Line(LinkKind kind, const QString& payload);

template <typename Field>
QByteArray Line(const LinkMessage<Field>& kind, const LinkPayload<Field>& payload)
{
    return Line(LinkKind(kind), payload.text());
}

// What SendData writes: P1, a comma and P2, as they are.
QByteArray DataLine(int mainType, int subType, const QString& p1, const QString& p2);
// The password travels inside the Base64 payload, as the server expects it.
QByteArray LogonLine(const QString& logName, const QString& logPwd, const QString& hostName, const QString& sysV);

} // namespace LinkEncoder

// Sequence numbers of sent lines: 10001, 10002, ...; never below 10000 read as unsigned.
class LinkSequence {
public:
    explicit LinkSequence(quint32 counter = 10000)
        : m_counter(counter)
    {
    }

    int NextSequence();

private:
    quint32 m_counter;
};
