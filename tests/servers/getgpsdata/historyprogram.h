#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

// The built GetGpsData copied into a program folder of its own (it writes History/ beside
// itself), run as the client runs it, with a local server in the role of the client's window.
class HistoryProgram {
public:
    // The command line's positions the runs look at.
    enum Position { WindowPosition = 9, BaseNamePosition = 11 };

    struct Outcome {
        int exitCode = -1;
        // The lines the window read, in order.
        QStringList messages;
        // History/<base name>.xml and .log.
        QString resultPath;
        QString log;
    };

    HistoryProgram();

    // Runs the program with the arguments and the token in MONITOR_CLIENT_SESSION; a window
    // listens on the window number of the arguments unless windowListens is false.
    Outcome run(const QStringList& arguments, const QByteArray& token, bool windowListens = true) const;

    // A window number and a base name that no other run of this test program uses.
    static QString nextWindow();
    static QString nextBaseName();

    // The command line of a query of the vehicle's records from first to last, both included,
    // with a window number and a base name of its own.
    static QStringList arguments(quint16 port, int kind, const QDateTime& first, const QDateTime& last, int vehicle,
                                 qint64 sequence);

    using Row = QMap<QString, QString>;
    // The attributes of every ROW element of an XML result; error says why it did not read.
    static QList<Row> readRows(const QString& path, QString* error);

private:
    QTemporaryDir m_folder;
    QString m_program;
};
