#pragma once

#include "geoservices.h"
#include "manualclock.h"
#include "mappagebridge.h"
#include "mapstate.h"
#include "pumpwait.h"
#include "recordingmappage.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"

// Writes each wait into the page's script list: "<wait>" when the condition already holds,
// "<blocked>" when a real wait would still be waiting.
class MarkingWait final : public PumpWait {
public:
    explicit MarkingWait(RecordingMapPage& page)
        : m_page(page)
    {
    }
    bool waitUntil(const std::function<bool()>& condition, int) override
    {
        if (onWait) {
            std::exchange(onWait, {})();
        }
        const bool holds = condition();
        m_page.scripts.append(holds ? QStringLiteral("<wait>") : QStringLiteral("<blocked>"));
        return holds;
    }
    void pump() override {}

    // Runs once inside the next wait, as an event would.
    std::function<void()> onWait;

private:
    RecordingMapPage& m_page;
};

// A bridge over a recording page, in a program directory of the test's choosing.
class MapFixture {
public:
    explicit MapFixture(const QString& programDirectory = QStringLiteral("/program"))
        : map(config, state, page, wait, geo, prompter, programDirectory)
    {
        log.makeCurrent();
    }

    QStringList logged() const
    {
        QStringList messages;
        for (const QString& line : log.entries()) {
            messages << line.section(QStringLiteral("--> "), 1);
        }
        return messages;
    }

    ManualClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    SysConfig config;
    MapState state;
    RecordingMapPage page;
    MarkingWait wait{page};
    LocalGeoServices geo;
    MapPageBridge map;
};
