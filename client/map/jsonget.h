#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>

#include <optional>

class PumpWait;
class QNetworkProxy;
class QUrl;

// HTTP/1.1 GETs whose answers are JSON objects, made on the calling thread: the window stays
// alive while they are waited for.
class JsonGet {
public:
    explicit JsonGet(PumpWait& wait);

    // The answer of one GET through the proxy; nullopt when none came within timeoutMs, the
    // transfer failed or the body is no JSON object. Never repeated.
    std::optional<QJsonObject> get(const QUrl& url, const QNetworkProxy& proxy, int timeoutMs);

private:
    PumpWait& m_wait;
    QNetworkAccessManager m_manager;
};
