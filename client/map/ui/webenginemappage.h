#pragma once

#include "mappage.h"

#include <QList>
#include <QObject>

#include <functional>

class PumpWait;
class QAuthenticator;
class QWebEnginePage;

// A map page in the embedded browser. Scripts given within one turn of the event loop go to the
// page together, in order, each evaluated on its own so that one failing call does not stop the
// next.
class WebEngineMapPage final : public QObject, public MapPage {
    Q_OBJECT

public:
    // The user name and password for a proxy that asks; false leaves the request unanswered.
    using ProxyLogin = std::function<bool(QAuthenticator&)>;

    WebEngineMapPage(QWebEnginePage& page, PumpWait& wait, ProxyLogin proxyLogin);

    void load(const QString& fileName) override;
    bool busy() const override { return m_loading; }
    bool complete() const override { return m_complete; }
    void runScript(const QString& text, ScriptFailed onFailure) override;
    std::optional<QVariant> readGlobal(const QString& name) override;
    void stop() override;

    // Sends the scripts given so far.
    void flush();

private:
    struct Pending {
        QString text;
        ScriptFailed onFailure;
    };

    QWebEnginePage& m_page;
    PumpWait& m_wait;
    QList<Pending> m_pending;
    bool m_loading = false;
    // A page that has loaded nothing yet is an empty, complete document.
    bool m_complete = true;
};
