#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Clock;

// One run of the history query program: reads the command line, tells the client's window how
// the query goes, fetches the records from the application server with the client's session
// and writes <program folder>/History/<base name>.xml (under a temporary name until it is
// whole, so that a failed or ended run leaves none) and <base name>.log.
class HistoryRun {
public:
    // The environment variable through which the client hands over its session token.
    static constexpr const char* SessionVariable = "MONITOR_CLIENT_SESSION";

    enum ExitCode { Done = 0, Failed = 1, MalformedCommandLine = 2 };

    HistoryRun(QString programFolder, QByteArray sessionToken, const Clock& clock);

    ExitCode run(const QStringList& arguments);

private:
    QString m_programFolder;
    QByteArray m_sessionToken;
    const Clock& m_clock;
};
