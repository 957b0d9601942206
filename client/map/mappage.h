#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The browser a map page is shown in: loads a page, tells its state, runs script text in it
// and reads its globals.
class MapPage {
public:
    // Told the engine's message when a script failed.
    using ScriptFailed = std::function<void(const QString& message)>;

    virtual ~MapPage() = default;

    virtual void load(const QString& fileName) = 0;
    // A navigation is under way.
    virtual bool busy() const = 0;
    // The document has loaded (the ready state "complete").
    virtual bool complete() const = 0;
    // Scripts run in the order they are given; a failure reaches onFailure, possibly later.
    virtual void runScript(const QString& text, ScriptFailed onFailure) = 0;
    // nullopt when the page cannot be asked or the global is not set.
    virtual std::optional<QVariant> readGlobal(const QString& name) = 0;
    virtual void stop() = 0;
};
