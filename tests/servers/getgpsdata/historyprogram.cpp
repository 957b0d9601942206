/*
 * Runs the copied program the way a client does and gathers what it leaves: the exit code, the
 * lines it sent to a local socket standing for the window, and its result and log under History.
 * arguments builds a command line whose window number and base name come from one counter, so runs
 * of this process never share them. run listens on the socket named from that window number,
 * starts the program and pumps events until both the process and the connection have ended.
 */
#include "historyprogram.h"

#include "historychannel.h"
#include "historyrun.h"
#include "pumpuntil.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QXmlStreamReader>

#include <memory>

namespace {

int nextNumber()
{
    // One counter shared by window numbers and base names, so no two calls in this process get the
    // same number.
    static int number = 0;
    return ++number;
}

} // namespace

HistoryProgram::HistoryProgram()
    : m_program(m_folder.filePath(u"GetGpsData/GetGpsData"_qs))
{
    // The program is copied into its own folder because it writes History beside itself.
    QDir(m_folder.path()).mkpath(u"GetGpsData"_qs);
    QFile::copy(QStringLiteral(ORVA_GETGPSDATA), m_program);
}

QString HistoryProgram::nextWindow()
{
    // Example: process id 4321 and the third number give window 4321003; the process id keeps
    // concurrent test processes apart while fewer than 1000 numbers are drawn.
    return QString::number(QCoreApplication::applicationPid() * 1000 + nextNumber());
}

QString HistoryProgram::nextBaseName()
{
    return u"History_[2025-03-10_08-00-00-%1]"_qs.arg(nextNumber());
}

QStringList HistoryProgram::arguments(quint16 port, int kind, const QDateTime& first, const QDateTime& last, int vehicle,
                                      qint64 sequence)
{
    return {u"127.0.0.1"_qs,
            QString::number(port),
            u"getgps"_qs,
            QString::number(kind),
            first.toString(u"yyyy-MM-dd"_qs),
            first.toString(u"HH:mm:ss"_qs),
            last.toString(u"yyyy-MM-dd"_qs),
            last.toString(u"HH:mm:ss"_qs),
            QString::number(vehicle),
            nextWindow(),
            QString::number(sequence),
            nextBaseName()};
}

HistoryProgram::Outcome HistoryProgram::run(const QStringList& arguments, const QByteArray& token, bool windowListens) const
{
    QLocalServer window;
    QLocalSocket* heard = nullptr;
    QByteArray received;
    if (windowListens) {
        const QString name = HistoryChannel::SocketName(arguments.value(WindowPosition));
        // Removes a socket left under the same name, which could otherwise keep listen from
        // succeeding.
        QLocalServer::removeServer(name);
        window.listen(name);
        QObject::connect(&window, &QLocalServer::newConnection, [&] {
            // Only the latest connection is kept; its bytes are collected as they arrive.
            heard = window.nextPendingConnection();
            QObject::connect(heard, &QLocalSocket::readyRead, [&] { received += heard->readAll(); });
        });
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The token reaches the program through its environment, not its command line.
    environment.insert(QString::fromLatin1(HistoryRun::SessionVariable), QString::fromLatin1(token));
    process.setProcessEnvironment(environment);
    // The program's own output appears in the test's output.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(m_program, arguments);
    Outcome outcome;
    // Waits up to 60 s for the process to end and for the window connection, if one came, to
    // close, so no message sent before closing is lost.
    const bool ended = PumpUntil(
        [&] {
            return process.state() == QProcess::NotRunning
                && (heard == nullptr || heard->state() == QLocalSocket::UnconnectedState);
        },
        60000);
    if (heard != nullptr) {
        // Takes any bytes still buffered after the last readyRead.
        received += heard->readAll();
    }
    // exitCode stays -1 after a timeout or a crash.
    if (ended && process.exitStatus() == QProcess::NormalExit) {
        outcome.exitCode = process.exitCode();
    }
    for (const QByteArray& line : received.split('\n')) {
        if (!line.isEmpty()) {
            outcome.messages << QString::fromLatin1(line);
        }
    }
    // The result path is set even when no file was written, so tests can check that it does not
    // exist.
    const QString history = m_folder.filePath(u"GetGpsData/History/"_qs) + arguments.value(BaseNamePosition);
    outcome.resultPath = history + u".xml"_qs;
    QFile log(history + u".log"_qs);
    if (log.open(QIODevice::ReadOnly)) {
        outcome.log = QString::fromUtf8(log.readAll());
    }
    return outcome;
}

QList<HistoryProgram::Row> HistoryProgram::readRows(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Row> rows;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"ROW") {
            Row row;
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                row.insert(attribute.name().toString(), attribute.value().toString());
            }
            rows.append(row);
        }
    }
    *error = xml.hasError() ? xml.errorString() : QString();
    return rows;
}
