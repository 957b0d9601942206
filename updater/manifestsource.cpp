/*
 * Downloads the update manifest over HTTP, checks a detached Ed25519 signature fetched from the
 * same address plus ".sig" when a public key is set, writes the body to update/update.ini under
 * the updater folder, and parses it into the file list. Each request waits in a nested event loop
 * whose address is kept in m_waiting. disconnect can end that wait from a handler that runs inside
 * the loop, and connected reports whether a wait is under way. Failure at any step gives nullopt;
 * signature, size, hash and time-out failures are also logged.
 */
#include "manifestsource.h"

#include "inifile.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include <sodium.h>

ManifestSource::ManifestSource(QString updaterFolder, QString publicKey, std::function<void(const QString&)> log)
    : m_folder(std::move(updaterFolder))
    , m_publicKey(std::move(publicKey))
    , m_log(std::move(log))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

ManifestSource::~ManifestSource() = default;

std::optional<std::vector<ManifestFile>> ManifestSource::FetchManifest(const QString& address)
{
    const std::optional<QByteArray> body = get(address);
    if (!body) {
        return std::nullopt;
    }
    // The signature is fetched and checked only when a public key is configured; without one, any
    // body that arrives is accepted.
    if (!m_publicKey.isEmpty()) {
        const std::optional<QByteArray> signature = get(address + u".sig"_qs);
        if (!signature || !SignatureHolds(*body, *signature, m_publicKey)) {
            m_log(QStringLiteral("升级信息签名无效，不予升级") + QStringLiteral("\r\n"));
            return std::nullopt;
        }
    }
    // QSaveFile writes to a temporary file and replaces update.ini only on commit, so a failed
    // write leaves the previous manifest file in place.
    QSaveFile file(QDir(m_folder).filePath(QStringLiteral("update/update.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(*body + "\r\n") < 0 || !file.commit()) {
        return std::nullopt;
    }
    std::vector<ManifestFile> files = Manifest::Read(IniDocument::fromBytes(*body));
    // With a key set, every entry must carry a hash, because the signature covers only the
    // manifest and the per-file hashes tie each download to it.
    if (!m_publicKey.isEmpty() && !Manifest::EveryFileHashed(files)) {
        m_log(QStringLiteral("升级信息缺少文件校验值，不予升级") + QStringLiteral("\r\n"));
        return std::nullopt;
    }
    return files;
}

std::optional<QByteArray> ManifestSource::get(const QString& address)
{
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("Accept-Charset", "utf8");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setTransferTimeout(ReadTimeoutMs);
    // The reply is owned here and deleted on every return, including after an abort.
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLarge = false;
    // downloadProgress reports the bytes received so far; once they pass MaxManifestBytes
    // (1,048,576), the loop is left early and the reply is aborted below.
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
        if (received > MaxManifestBytes) {
            tooLarge = true;
            loop.quit();
        }
    });
    // The transfer time-out fires only when no data arrives for ReadTimeoutMs, so this single shot
    // caps the whole fetch at MaxManifestMs even for a server that keeps sending slowly.
    QTimer::singleShot(MaxManifestMs, &loop, &QEventLoop::quit);
    // If disconnect runs from inside exec, it quits this loop through m_waiting; the reply is then
    // unfinished and is handled as a time-out.
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
    // A loop that ended before finished fired was stopped by the time limit, the size limit or
    // disconnect.
    if (!reply->isFinished() || tooLarge) {
        m_log((tooLarge ? QStringLiteral("升级信息过大，不予升级") : QStringLiteral("取得升级信息超时")) + QStringLiteral("\r\n"));
        reply->abort();
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        return std::nullopt;
    }
    return reply->readAll();
}

void ManifestSource::disconnect()
{
    if (m_waiting) {
        m_waiting->quit();
    }
}

bool ManifestSource::SignatureHolds(const QByteArray& body, const QByteArray& signature, const QString& publicKey)
{
    // sodium_init must succeed before any other libsodium call, and calling it again is harmless.
    if (sodium_init() < 0) {
        return false;
    }
    const QByteArray key = QByteArray::fromBase64(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A signature of exactly 64 bytes is taken as raw; any other length is read as Base64, and a
    // decoding error yields an empty array that then fails the size check.
    const QByteArray detached = signature.size() == crypto_sign_BYTES
        ? signature
        : QByteArray::fromBase64(signature.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != crypto_sign_PUBLICKEYBYTES || detached.size() != crypto_sign_BYTES) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(detached.constData()),
                                       reinterpret_cast<const unsigned char*>(body.constData()), quint64(body.size()),
                                       reinterpret_cast<const unsigned char*>(key.constData()))
        == 0;
}
