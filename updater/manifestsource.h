#pragma once

#include "manifest.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QEventLoop;

// The update's manifest from the chosen server, stored as update/update.ini in the updater's
// folder. With a public key set, the manifest must carry a valid signature (the same address
// with ".sig") and a hash for every file.
class ManifestSource {
public:
    static constexpr int ReadTimeoutMs = 5000;
    // A manifest lists a few hundred files at most; a server that sends more, or drips its bytes
    // so slowly that the read time-out never comes, is given up.
    static constexpr qint64 MaxManifestBytes = 1024 * 1024;
    static constexpr int MaxManifestMs = 60000;

    ManifestSource(QString updaterFolder, QString publicKey, std::function<void(const QString&)> log);
    ~ManifestSource();

    // nullopt when the manifest could not be fetched, stored or trusted.
    std::optional<std::vector<ManifestFile>> FetchManifest(const QString& address);
    bool connected() const { return m_waiting != nullptr; }
    void disconnect();

    // A detached Ed25519 signature (64 bytes, raw or Base64) of the body by the Base64 key.
    static bool SignatureHolds(const QByteArray& body, const QByteArray& signature, const QString& publicKey);

private:
    std::optional<QByteArray> get(const QString& address);

    QString m_folder;
    QString m_publicKey;
    std::function<void(const QString&)> m_log;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QEventLoop* m_waiting = nullptr;
};
