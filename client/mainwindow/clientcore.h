#pragma once

#include "alarmlogstore.h"
#include "businessmessages.h"
#include "custompointmodel.h"
#include "custompoints.h"
#include "custompointstore.h"
#include "heldinputwait.h"
#include "historybatches.h"
#include "historymessages.h"
#include "historyplayback.h"
#include "historyquery.h"
#include "historystatuslog.h"
#include "historytablemodel.h"
#include "httpproviderclient.h"
#include "linksupervisor.h"
#include "livemonitor.h"
#include "livetablemodel.h"
#include "livemaprows.h"
#include "mapchannels.h"
#include "mapdisplaystep.h"
#include "mappipeline.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "memorytrimmer.h"
#include "alarmreception.h"
#include "addressstep.h"
#include "alarmtablemodel.h"
#include "messagetablemodel.h"
#include "monitorflags.h"
#include "positionhandler.h"
#include "registries.h"
#include "tbgisidtcpclient.h"
#include "tdm.h"
#include "vehiclegrid.h"
#include "webgeoservices.h"

class Clock;
class MapPage;
class Prompter;
struct SysConfig;

// Everything of the monitoring client that is not a widget, wired together once: the data
// module, the registries, the live tables and their handlers, the link and its supervision, the
// map bridge over the given page and the custom points.
class ClientCore {
public:
    ClientCore(SysConfig& config, QString programDirectory, const Clock& clock, Prompter& prompter, MapPage& mapPage);
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    QString configPath() const;
    QString layoutDirectory() const;
    // Points link supervision at the configured GPS server and the signed-in user.
    void aimLink(const QString& versionText);

    SysConfig& config;
    const QString programDirectory;
    const Clock& clock;
    Prompter& prompter;

    Registries registries;
    EventLoopWait eventLoop;
    // Server calls wait without letting user input in.
    HeldInputWait serverWait{eventLoop};
    HttpProviderClient http{serverWait};
    TDM dm;
    MonitorFlags flags;
    // Set by the start-up sequence: from then on closing saves the settings.
    bool started = false;

    VehicleGridModel vehicleGrid{config};
    LiveTableModel liveTable;
    MessageTableModel messages;
    AlarmTableModel alarms;
    TtbGisIdTCPClient link;
    MapState mapState;
    WebGeoServices geo{config, eventLoop};
    MapPageBridge mapBridge;
    MapChannels mapChannels;
    CustomPointStore pointStore{programDirectory};
    CustomPointTableModel pointGrid;
    CustomPoints points{pointStore, pointGrid, mapBridge, geo, prompter, eventLoop};
    PositionHandler positions;
    LiveMapRows mapRows{liveTable, positions};
    MapDisplayStep mapStep{config, flags, mapState, mapBridge, mapChannels, mapRows};
    AddressStep addressStep{config, flags, mapState, geo, mapChannels, mapRows};
    MapPipeline mapPipeline{mapChannels, mapStep, addressStep};
    AlarmLogStore alarmLog;
    BusinessMessages business;
    AlarmReception alarmReception;
    LiveMonitor monitor;
    LinkSupervisor supervisor;
    MemoryTrimmer trimmer;
    HistoryTableModel history;
    HistoryStatusLog historyLog{clock};
    TRunDos historyRunner;
    HistoryMessages historyMessages{HistoryMessages::NextNumber()};
    HistoryQuery historyQuery;
    HistoryBatches historyBatches{history, config, geo, eventLoop, prompter};
    HistoryPlayback playback{history, config, flags, mapState, mapBridge, geo, prompter};

private:
    QString m_versionText;
};
