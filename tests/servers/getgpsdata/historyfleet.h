#pragma once

#include "serverprocess.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

// A seeded demo fleet, served by the real appserver, holding what the history tests query: a
// dense track, operations and alarms of vehicle InScope (in the dispatcher's scope) around the
// span [SpanStart, SpanStart + SpanSeconds), and a few fixes of vehicle OutOfScope (outside it).
// Every user's password is "pw".
class HistoryFleet {
public:
    static constexpr int InScope = 2;
    static constexpr int OutOfScope = 1;
    static constexpr int SpanSeconds = 300;
    static const QDateTime SpanStart;
    // The seconds of the fix whose state differs from the others'.
    static constexpr int OtherStateFrom = 123;
    static constexpr int OtherStateTo = 124;

    // A fix of the dense track at a second from SpanStart; one is stored for each second of the
    // span and one on either side of it.
    struct Fix {
        QDateTime gpsTime;
        QDateTime recvTime;
        double longitude;
        double latitude;
        double speed;
        double head;
        QString state;
        double mileage;
        bool valid;
    };
    static Fix fixAt(int second);

    struct Operation {
        int second;
        int type;
        QString content;
        QString scribe;
    };
    static const QList<Operation>& operations();

    struct Alarm {
        int second;
        QString name;
        QString description;
        double longitude;
        double latitude;
        double speed;
        double head;
    };
    static const QList<Alarm>& alarms();

    // Null when seeding or starting failed. The fleet goes into a fresh SQLite file unless a
    // database is named; the dense track may run on past the span, for as many seconds as asked.
    // The server's arguments come after the usual ones.
    static std::unique_ptr<HistoryFleet> start(const QString& databaseUrl = {}, int trackSeconds = SpanSeconds,
                                               const QStringList& serverArguments = {});

    quint16 port() const { return m_server->port(); }
    qint64 processId() const { return m_server->processId(); }
    // The session token of a sign-in; empty when it failed.
    QByteArray signIn(const QString& user) const;
    // The plate the vehicle list holds for the vehicle.
    QString plate(int vehicle) const;

private:
    HistoryFleet() = default;
    void storeRecords(int trackSeconds) const;

    QTemporaryDir m_directory;
    QString m_url;
    std::unique_ptr<ServerProcess> m_server;
};
