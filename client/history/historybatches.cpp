/*
 * Works through the history grid's selected rows one at a time, with PumpWait processing events
 * before each row so the stop command still gets through. run marks rows for replay or not, or
 * resolves their addresses, and keeps one busy flag per Batch. decodeStatus and encodeStatus
 * convert userStatus between text and Base64 through the same loop, without busy flags. Each loop
 * clears m_stopped as it starts and checks every row against the grid's current row count.
 */
#include "historybatches.h"

#include "addressstep.h"
#include "gbk.h"
#include "historytablemodel.h"
#include "prompter.h"
#include "pumpwait.h"
#include "sysconfig.h"

namespace {

// Indexed by int(Batch), so the order must follow Replay, NoReplay, Address.
const QString Busy[] = {QStringLiteral("正在设置回放标识中,请稍等!"), QStringLiteral("正在设置不回放标识中,请稍等!"),
                        QStringLiteral("正在获取地址中,请稍等!")};

} // namespace

HistoryBatches::HistoryBatches(HistoryTableModel& grid, const SysConfig& config, GeoServices& geo, PumpWait& wait,
                               Prompter& prompter, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_config(config)
    , m_geo(geo)
    , m_wait(wait)
    , m_prompter(prompter)
{
}

bool HistoryBatches::running() const
{
    return std::any_of(std::begin(m_running), std::end(m_running), [](bool running) { return running; });
}

void HistoryBatches::run(Batch batch, const QList<int>& rows)
{
    if (playing()) {
        return;
    }
    // This batch's own flag: while it runs, starting it again brings up the busy box, but a
    // different batch may still start.
    bool& running = m_running[int(batch)];
    if (running) {
        m_prompter.messageBox(Busy[int(batch)], QStringLiteral("提示"), PromptIcon::Information, PromptButtons::Ok);
        return;
    }
    running = true;
    switch (batch) {
    case Batch::Replay:
    case Batch::NoReplay: {
        const QString flag = batch == Batch::Replay ? QStringLiteral("是") : QStringLiteral("否");
        each(rows, [&](int row) { m_grid.change(row, [&](HistoryRow& record) { record.replay = flag; }); });
        break;
    }
    case Batch::Address:
        each(rows, [this](int row) { resolveAddress(row); });
        break;
    }
    running = false;
}

void HistoryBatches::decodeStatus(const QList<int>& rows)
{
    each(rows, [this](int row) {
        // Decoding turns the text into GBK bytes, decodes those bytes from Base64, and reads the
        // result back as GBK text; encoding reverses this, and since Base64 is ASCII, Latin-1 is
        // enough.
        m_grid.change(row, [](HistoryRow& record) { record.userStatus = Gbk::decode(QByteArray::fromBase64(Gbk::encode(record.userStatus))); });
    });
}

void HistoryBatches::encodeStatus(const QList<int>& rows)
{
    each(rows, [this](int row) {
        m_grid.change(row, [](HistoryRow& record) { record.userStatus = QString::fromLatin1(Gbk::encode(record.userStatus).toBase64()); });
    });
}

void HistoryBatches::each(const QList<int>& rows, const std::function<void(int row)>& work)
{
    // "停止执行" ends the batch that runs, not the next one.
    m_stopped = false;
    for (const int row : rows) {
        if (m_stopped) {
            return;
        }
        // Events run before every row, the first included, so a stop can come before any work.
        m_wait.pump();
        // The grid may have been cleared while events ran.
        if (row >= 0 && row < m_grid.rowCount()) {
            work(row);
        }
    }
}

void HistoryBatches::resolveAddress(int row)
{
    const HistoryRow record = m_grid.record(row);
    const QString address = AddressForFix(m_geo, record.longitude, record.latitude, record.gpsTime);
    // An empty address leaves the row as it was, and the row is checked again because the grid may
    // have shrunk during the lookup.
    if (!address.isEmpty() && row < m_grid.rowCount()) {
        m_grid.change(row, [&address](HistoryRow& changed) { changed.place = address; });
    }
    // The configured pause is truncated to int; zero or a negative value means no pause between
    // rows.
    const int pause = int(m_config.decimalOf(&SysConfig::history_getaddress_hand));
    if (pause > 0) {
        m_wait.wait(pause);
    }
}
