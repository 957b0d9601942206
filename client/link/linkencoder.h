#pragma once

#include <QByteArray>
#include <QString>

inline constexpr QByteArrayView LinkStartMarker = "##";
inline constexpr QByteArrayView LinkEndMarker = "\r\n";

// The lines the client sends: "##,<main>,<sub>,<Base64 of the GBK payload>,\r\n".
namespace LinkEncoder {

QByteArray DataLine(int mainType, int subType, const QString& p1, const QString& p2);
// A line carrying the payload text as it is (the server's lines).
QByteArray PayloadLine(int mainType, int subType, const QString& payload);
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
