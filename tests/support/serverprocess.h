#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A server program of ours started for a test: it prints "... listening on ADDRESS:PORT" as its
// first line once it serves, and is stopped when the object goes. Its output goes to a file, so
// that a server logging every request never waits for a reader.
class ServerProcess {
public:
    // Starts the program and waits for its listening line; port() is 0 when it did not come.
    ServerProcess(const QString& program, const QStringList& arguments);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    quint16 port() const { return m_port; }
    // Sends the program a signal and waits for it to end; its exit code, -1 when it did not end.
    int stop(int signal, int timeoutMs = 10000);
    qint64 processId() const { return m_process.processId(); }
    QString output() const;

    // Runs a program to its end: its standard output, or a null string when it failed.
    static QString runToEnd(const QString& program, const QStringList& arguments, int timeoutMs = 120000);

    struct Fleet {
        int customers = 3;
        int vehicles = 6;
        int trackDays = 0;
        QString password = QStringLiteral("pw");
    };
    // Seeds a demo fleet into the database with "appserver seed"; whether it succeeded.
    static bool seed(const QString& appserver, const QString& databaseUrl, const Fleet& fleet, int timeoutMs = 120000);

private:
    QTemporaryDir m_directory;
    QString m_outputFile;
    QProcess m_process;
    quint16 m_port = 0;
};
