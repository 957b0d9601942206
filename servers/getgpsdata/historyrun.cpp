/*
 * Carries one run from the command line to the result file. A malformed line is reported on stderr
 * and, where possible, to the window. Otherwise the History folder is made, any old result is
 * removed and the log is opened. An AppServerConnection then feeds HistoryFetch, whose page
 * callback writes each page through HistoryXmlWriter into a QSaveFile. The file is committed only
 * after the connection is closed and the XML is finished. A HistoryError ends the run as Failed,
 * both in the log and to the window.
 */
#include "historyrun.h"

#include "appserverconnection.h"
#include "clientmessages.h"
#include "datetimetext.h"
#include "historycommandline.h"
#include "historychannel.h"
#include "historyerror.h"
#include "historyfetch.h"
#include "historylog.h"
#include "historyxml.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <cstdio>

HistoryRun::HistoryRun(QString programFolder, QByteArray sessionToken, const Clock& clock)
    : m_programFolder(std::move(programFolder))
    , m_sessionToken(std::move(sessionToken))
    , m_clock(clock)
{
}

HistoryRun::ExitCode HistoryRun::run(const QStringList& arguments)
{
    const HistoryCommandLine line = HistoryCommandLine::parse(arguments);
    ClientMessages messages;
    if (!line.query) {
        std::fprintf(stderr, "GetGpsData: %s\n", qUtf8Printable(line.error));
        // The window is told only when its number was readable and something listens on its
        // socket.
        if (!line.window.isEmpty() && messages.open(line.window, line.sequence)) {
            messages.status(HistoryEvent::Failed);
        }
        return MalformedCommandLine;
    }
    const HistoryRequest& query = *line.query;
    const QDir folder(m_programFolder + QStringLiteral("/History"));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "GetGpsData: cannot make %s\n", qUtf8Printable(folder.path()));
        if (messages.open(query.window, query.sequence)) {
            messages.status(HistoryEvent::Failed);
        }
        return Failed;
    }
    const QString resultPath = folder.filePath(query.baseName + QStringLiteral(".xml"));
    // An older result of the same name never passes for this run's.
    QFile::remove(resultPath);
    HistoryLog log(folder.filePath(query.baseName + QStringLiteral(".log")), m_clock);
    log.write(QStringLiteral("query %1 (%2) of vehicle %3 from %4 to %5 at %6:%7, window %8, sequence %9")
                  .arg(int(query.kind))
                  .arg(HistoryFetch::kindName(query.kind))
                  .arg(query.vehicleId)
                  .arg(DateTimeText::formatDateTime(query.start), DateTimeText::formatDateTime(query.end), query.host)
                  .arg(query.port)
                  .arg(query.window)
                  .arg(query.sequence));
    if (m_sessionToken.isEmpty()) {
        // An empty token is only logged; the run still goes on to the server.
        log.write(QStringLiteral("no session token in %1").arg(QString::fromLatin1(SessionVariable)));
    }
    // The run goes on without a window; ClientMessages then drops every later message.
    if (!messages.open(query.window, query.sequence)) {
        log.write(QStringLiteral("no window listens on %1; going on without messages").arg(HistoryChannel::SocketName(query.window)));
    }
    QElapsedTimer elapsed;
    elapsed.start();
    messages.status(HistoryEvent::Started);
    try {
        AppServerConnection server(m_sessionToken);
        server.connectTo(query.host, query.port);
        QSaveFile file(resultPath);
        // Builds the error when it is thrown, so it carries the file's latest errorString.
        const auto cannotWrite = [&] { return HistoryError(QStringLiteral("cannot write %1: %2").arg(resultPath, file.errorString())); };
        if (!file.open(QIODevice::WriteOnly)) {
            throw cannotWrite();
        }
        HistoryXmlWriter writer(file);
        bool firstPage = true;
        // Progress is sent only when it rises. Pages at 25, 25 and 60 send 25 and 60; the starting
        // value -1 lets a first page's 0 through.
        int told = -1;
        const HistoryCounts counts = HistoryFetch(server).run(
            query,
            [&] {
                messages.status(HistoryEvent::Connected);
                log.write(QStringLiteral("connected"));
            },
            [&](const QList<HistoryRecord>& kept, int percent) {
                // Fetched and TransferStarted go out once, with the first page, even when that
                // page keeps no records.
                if (firstPage) {
                    firstPage = false;
                    messages.status(HistoryEvent::Fetched);
                    messages.status(HistoryEvent::TransferStarted);
                }
                for (const HistoryRecord& record : kept) {
                    if (!writer.append(record)) {
                        throw cannotWrite();
                    }
                }
                if (percent > told) {
                    told = percent;
                    messages.progress(percent);
                }
            });
        server.close();
        // commit moves the temporary file into place only when every write succeeded. On any throw
        // before this, the QSaveFile's destructor discards the temporary file.
        if (!writer.finish() || !file.commit()) {
            throw cannotWrite();
        }
        log.write(QStringLiteral("fetched %1 records, %2 kept, in %3 ms").arg(counts.fetched).arg(counts.kept).arg(elapsed.elapsed()));
        messages.status(HistoryEvent::TransferDone);
        log.write(QStringLiteral("wrote %1 in %2 ms in all").arg(resultPath).arg(elapsed.elapsed()));
        return Done;
    } catch (const HistoryError& error) {
        log.write(QStringLiteral("failed: %1").arg(error.message()));
        messages.status(HistoryEvent::Failed);
        return Failed;
    }
}
