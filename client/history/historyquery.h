#pragma once

#include "historyimport.h"
#include "trundos.h"

#include <QDateTime>
#include <QObject>

#include <functional>

class Clock;
class HistoryMessages;
class HistoryStatusLog;
class HistoryTableModel;
class Prompter;
class Registries;
struct SysConfig;

// One vehicle's track, operations or alarms over a span, fetched by the query program and
// imported into the history grid: the query button, the program's messages and the completion.
class HistoryQuery final : public QObject {
    Q_OBJECT

public:
    static const QString QueryCaption;
    static const QString CancelCaption;
    // The query types by index; the last two only for users who may see records.
    static const QStringList QueryTypes;

    struct Request {
        QString plate;
        int queryType = 2;
        QDateTime start;
        QDateTime end;
    };

    HistoryQuery(const SysConfig& config, const Registries& registries, HistoryTableModel& grid, HistoryStatusLog& log,
                 Prompter& prompter, TRunDos& runner, HistoryMessages& messages, QString programDirectory,
                 const Clock& clock, QObject* parent = nullptr);

    // The program and its result folder below the program directory.
    QString programPath() const;
    QString historyFolder() const;

    // The query button: starts a query, or cancels the running one.
    void StartHistoryQuery(const Request& request);
    const QString& caption() const { return m_caption; }
    int progress() const { return m_progress; }
    int querySequence() const { return m_querySequence; }

    // The session the program reads the server with.
    std::function<QString()> sessionToken;
    // While playback plays or replay mode is on, the button does nothing.
    std::function<bool()> replaying = [] { return false; };
    // While a batch of the history grid runs, a query waits for it.
    std::function<bool()> batchRunning = [] { return false; };
    // After each completion: whether the grid has rows to play.
    std::function<void(bool rows)> completed;

signals:
    void captionChanged();
    void progressChanged();

private:
    void onProgress(int sequence, int position);
    void onStatus(int sequence, int event);
    void OnDosAppTerminate();
    // Whether the result file imported whole; a failure is told with the record where it stopped.
    bool import();
    void setCaption(const QString& caption);
    void setProgress(int percent);
    // The bar back at 0 and told so, whatever the replay made of it meanwhile.
    void resetProgress();

    const SysConfig& m_config;
    const Registries& m_registries;
    HistoryTableModel& m_grid;
    HistoryStatusLog& m_log;
    Prompter& m_prompter;
    TRunDos& m_runner;
    HistoryMessages& m_messages;
    QString m_programDirectory;
    const Clock& m_clock;

    QString m_caption;
    int m_progress = 0;
    int m_querySequence = 1;
    bool m_cancelled = false;
    bool m_importing = false;
    int m_queryType = 2;
    QString m_resultFile;
    QString m_logFile;
};
