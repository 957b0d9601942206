#pragma once

#include "httpproviderclient.h"
#include "manualclock.h"
#include "pumpwait.h"
#include "registries.h"
#include "runlog.h"
#include "scriptedprompter.h"
#include "sysconfig.h"
#include "tdm.h"

// A data module and the seams it works with, for fixtures that run it against a real server
// (they point config at its port).
struct DataModuleParts {
    // The run log's messages without their time stamps.
    QStringList logged() const
    {
        QStringList messages;
        for (const QString& line : log.entries()) {
            messages << line.section(u"--> "_qs, 1);
        }
        return messages;
    }

    ManualClock clock;
    ScriptedPrompter prompter;
    RunLog log{clock, prompter};
    SysConfig config;
    Registries registries;
    EventLoopWait wait;
    HttpProviderClient provider{wait, 3000};
    TDM dm{provider, wait, config, registries, clock};
};
