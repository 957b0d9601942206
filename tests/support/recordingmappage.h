#pragma once

#include "mappage.h"

#include <QHash>
#include <QStringList>

// A map page that records what it is told: the pages loaded and every script text in order.
// Globals are what the test sets; scripts listed in failing report a failure at once.
class RecordingMapPage final : public MapPage {
public:
    void load(const QString& fileName) override
    {
        loads.append(fileName);
        scripts.append(QStringLiteral("<load>"));
    }
    bool busy() const override { return isBusy; }
    bool complete() const override { return isComplete; }
    void runScript(const QString& text, ScriptFailed onFailure) override
    {
        scripts.append(text);
        if (failing.contains(text) && onFailure) {
            onFailure(QStringLiteral("failed"));
        }
    }
    std::optional<QVariant> readGlobal(const QString& name) override
    {
        reads.append(name);
        if (!globals.contains(name)) {
            return std::nullopt;
        }
        return globals.value(name);
    }
    void stop() override {}

    QStringList loads;
    QStringList scripts;
    QStringList reads;
    QStringList failing;
    QHash<QString, QVariant> globals;
    bool isBusy = false;
    bool isComplete = true;
};
