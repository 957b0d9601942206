/*
 * Makes one GET per call and blocks on PumpWait until it finishes. The reply is held in a
 * unique_ptr, so it is deleted on every return, and it is aborted first when the wait timed out.
 */
#include "jsonget.h"

#include "pumpwait.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <memory>

JsonGet::JsonGet(PumpWait& wait)
    : m_wait(wait)
{
}

std::optional<QJsonObject> JsonGet::get(const QUrl& url, const QNetworkProxy& proxy, int timeoutMs)
{
    // Set on every request: the proxy settings may change while the program runs.
    m_manager.setProxy(proxy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const std::unique_ptr<QNetworkReply> reply(m_manager.get(request));
    if (!m_wait.waitUntil([&] { return reply->isFinished(); }, timeoutMs)) {
        // Aborting before the unique_ptr deletes the reply stops a transfer that is still running.
        reply->abort();
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}
