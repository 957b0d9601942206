/*
 * Resolves the address for one queued map line on the main thread and writes it into that line's
 * grid row. run filters by monitor state and settings; resolve parses the line, checks the row and
 * staleness, asks the geo services and writes the "[time]:address" text only if the row still
 * holds the vehicle.
 */
#include "addressstep.h"

#include "activevehiclerows.h"
#include "datetimetext.h"
#include "geoservices.h"
#include "mapchannels.h"
#include "mapdisplayline.h"
#include "mapstate.h"
#include "monitorflags.h"
#include "queueitems.h"
#include "runlog.h"
#include "sysconfig.h"

#include <QCoreApplication>
#include <QThread>

#include <exception>

AddressStep::AddressStep(const SysConfig& config, const MonitorFlags& flags, const MapState& state, GeoServices& geo,
                         MapChannels& channels, ActiveVehicleRows& rows)
    : m_config(config)
    , m_flags(flags)
    , m_state(state)
    , m_geo(geo)
    , m_channels(channels)
    , m_rows(rows)
{
}

void AddressStep::run(const QString& line, bool priority)
{
    // Requests, the address page and the grid belong to the main thread.
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    if (m_flags.ListRefreshing || m_flags.ReplayMode || !AddressStarted || line.trimmed().isEmpty()) {
        return;
    }
    // With live addresses off, only priority lines go on; ordinary ones also empty the address
    // outputs.
    if (m_config.ditu_ad_getrealtime != SwitchOn && !priority) {
        m_channels.clearAddressOutputs();
        return;
    }
    if (m_config.ditu_on_off != SwitchOn) {
        return;
    }
    try {
        resolve(line, priority);
    } catch (const std::exception&) {
        WriteLog(QStringLiteral("地址解析出错！"));
    }
}

void AddressStep::resolve(const QString& line, bool priority)
{
    const std::optional<MapDisplayFix> read = ReadMapDisplayLine(line);
    if (!read || m_state.AD_WEB_RESET_flag || !RowStillHolds(m_rows, *read)) {
        return;
    }
    // The staleness limit is the address refresh period scaled by a factor, e.g. 60 × 1.5 = 90
    // seconds.
    const double limit = m_config.numberOf(&SysConfig::car_addr_refresht) * m_config.decimalOf(&SysConfig::car_ls_old_basicdata);
    // Priority lines skip the staleness test, so the active target is resolved however old its
    // line is.
    if (!priority && Overtaken(m_rows, *read, &TAC_LT_index::lastAddressRequestTime, limit)) {
        return;
    }
    const QString address = AddressForFix(m_geo, read->fix.lng, read->fix.lat, read->fix.time);
    // The lookup lets events run: the rows may have moved meanwhile.
    if (!address.isEmpty() && RowStillHolds(m_rows, *read)) {
        m_rows.setAddress(read->row, address);
    }
}

QString AddressForFix(GeoServices& geo, const QString& lng, const QString& lat, const QString& time)
{
    const QString address = geo.ResolveAddressForFix(lng, lat);
    // The NoAddress answer becomes an empty string, which resolve takes as nothing to write.
    if (address == NoAddress) {
        return {};
    }
    // Only the time of day of the fix is kept, e.g. "[08:15:30]:" before the address.
    return u'[' + DateTimeText::formatTime(DateTimeText::parseDateTime(time).time()) + QStringLiteral("]:") + address;
}
