#pragma once

#include "mappage.h"

// A map page that hands every call on to another; subclasses look at the calls on their way.
class ForwardingMapPage : public MapPage {
public:
    explicit ForwardingMapPage(MapPage& page)
        : m_page(page)
    {
    }
    void load(const QString& fileName) override { m_page.load(fileName); }
    bool busy() const override { return m_page.busy(); }
    bool complete() const override { return m_page.complete(); }
    void runScript(const QString& text, ScriptFailed onFailure) override { m_page.runScript(text, std::move(onFailure)); }
    std::optional<QVariant> readGlobal(const QString& name) override { return m_page.readGlobal(name); }
    void stop() override { m_page.stop(); }

private:
    MapPage& m_page;
};
