/*
 * Drives a QWebEnginePage as a map page: it loads local files, batches scripts and reads globals
 * synchronously. runScript only queues a script. The first script in an empty queue schedules a
 * zero-delay flush. flush wraps every queued text as a string literal inside BatchRunner, and
 * routes the returned index-and-message pairs back to each script's onFailure. load and readGlobal
 * flush first, so queued scripts are sent before the new load or the read. The loadStarted and
 * loadFinished signals keep busy and complete up to date.
 */
#include "webenginemappage.h"

#include "mapscripts.h"
#include "pumpwait.h"

#include <QAuthenticator>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>

namespace {

// A page that does not answer a read within this time is taken as unreadable.
constexpr int ReadTimeoutMs = 5000;

// Evaluates each text at global scope and gives back the index and message of each failure.
const QString BatchRunner = QStringLiteral(
    "(function(s){var f=[];for(var i=0;i<s.length;i++){try{(0,eval)(s[i]);}catch(e){f.push(i,String(e));}}return f;})([%1])");

} // namespace

WebEngineMapPage::WebEngineMapPage(QWebEnginePage& page, PumpWait& wait, ProxyLogin proxyLogin)
    : m_page(page)
    , m_wait(wait)
{
    connect(&m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        m_complete = false;
    });
    connect(&m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        // The success flag is ignored, so a failed load also counts as complete.
        m_loading = false;
        m_complete = true;
    });
    connect(&m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [login = std::move(proxyLogin)](const QUrl&, QAuthenticator* authenticator, const QString&) {
                // With no login function, or when it returns false, the authenticator is reset to
                // a null one, which the page takes as declining the proxy.
                if (!login || !login(*authenticator)) {
                    *authenticator = QAuthenticator();
                }
            });
}

void WebEngineMapPage::load(const QString& fileName)
{
    flush();
    // Setting this here makes busy() true right after the call, before loadStarted arrives.
    m_loading = true;
    m_complete = false;
    m_page.load(QUrl::fromLocalFile(fileName));
}

void WebEngineMapPage::runScript(const QString& text, ScriptFailed onFailure)
{
    if (m_pending.isEmpty()) {
        // Later scripts in the same turn join this batch. If load or readGlobal has flushed in
        // between, the timer's flush finds an empty queue and returns.
        QTimer::singleShot(0, this, &WebEngineMapPage::flush);
    }
    m_pending.append({text, std::move(onFailure)});
}

void WebEngineMapPage::flush()
{
    if (m_pending.isEmpty()) {
        return;
    }
    QStringList literals;
    literals.reserve(m_pending.size());
    for (const Pending& script : std::as_const(m_pending)) {
        literals.append(MapScripts::JsString(script.text));
    }
    m_page.runJavaScript(BatchRunner.arg(literals.join(u',')),
                         [sent = std::exchange(m_pending, {})](const QVariant& result) {
                             const QVariantList failures = result.toList();
                             // Example: with three scripts where the second throws, the result is
                             // [1, message], so sent[1].onFailure gets the message. A result that
                             // is not a list, or an odd trailing entry, calls nothing.
                             for (qsizetype i = 0; i + 1 < failures.size(); i += 2) {
                                 const qsizetype index = failures[i].toLongLong();
                                 if (index >= 0 && index < sent.size() && sent[index].onFailure) {
                                     sent[index].onFailure(failures[i + 1].toString());
                                 }
                             }
                         });
}

std::optional<QVariant> WebEngineMapPage::readGlobal(const QString& name)
{
    flush();
    // The answer is shared so that a callback arriving after a timeout writes into live memory,
    // not into this returned frame.
    auto answer = std::make_shared<std::optional<QVariant>>();
    m_page.runJavaScript(QStringLiteral("window[%1]").arg(MapScripts::JsString(name)),
                         [answer](const QVariant& value) { *answer = value; });
    // Returns nothing after ReadTimeoutMs without an answer, or when the answer is an invalid
    // QVariant.
    if (!m_wait.waitUntil([&] { return answer->has_value(); }, ReadTimeoutMs) || !(*answer)->isValid()) {
        return std::nullopt;
    }
    return **answer;
}

void WebEngineMapPage::stop()
{
    // Queued scripts are dropped without running and without their onFailure. A flush already
    // scheduled then finds nothing to send.
    m_pending.clear();
    m_page.triggerAction(QWebEnginePage::Stop);
}
