#pragma once

#include <QList>
#include <QObject>

#include <functional>

class GeoServices;
class HistoryTableModel;
class Prompter;
class PumpWait;
struct SysConfig;

// The history grid's work on selected rows: marking them for replay or not, resolving their
// addresses, and decoding or encoding Base64 status texts. Each batch lets events run between
// rows, so "停止执行" takes effect at the next row; a batch already running is not started again.
class HistoryBatches final : public QObject {
    Q_OBJECT

public:
    enum class Batch { Replay, NoReplay, Address };

    HistoryBatches(HistoryTableModel& grid, const SysConfig& config, GeoServices& geo, PumpWait& wait, Prompter& prompter,
                   QObject* parent = nullptr);

    // rows: the grid rows of the selection, in selection order.
    void run(Batch batch, const QList<int>& rows);
    void decodeStatus(const QList<int>& rows);
    void encodeStatus(const QList<int>& rows);
    // "停止执行"
    void BatchStop() { m_stopped = true; }
    bool running() const;

    // Nothing runs while playback plays.
    std::function<bool()> playing = [] { return false; };

private:
    void each(const QList<int>& rows, const std::function<void(int row)>& work);
    void resolveAddress(int row);

    HistoryTableModel& m_grid;
    const SysConfig& m_config;
    GeoServices& m_geo;
    PumpWait& m_wait;
    Prompter& m_prompter;
    bool m_stopped = false;
    bool m_running[3] = {};
};
