#pragma once

#include <QString>

#include <utility>
#include <vector>

// ORVA_AutoUpdater.ini in the updater's own folder.
struct UpdaterSettings {
    static const QString FileName;

    // The updater's folder, ending with "/".
    QString folder;
    // [setup] port: the download port, as written.
    QString port;
    // [setup] SubSys: the manifest page's name without its extension.
    QString subSys;
    // [setup] pubkey: the Base64 Ed25519 key that signs manifests; empty when manifests are
    // taken unsigned.
    QString publicKey;
    // [setup] unattended=1: the first server is used and the update installed without a click.
    bool unattended = false;
    // [update_setup]: the client's program folder and the folder archives unpack into.
    QString oldDir;
    QString newDir;
    // [update]: the servers' names and addresses in file order.
    std::vector<std::pair<QString, QString>> servers;

    static UpdaterSettings Read(const QString& folder);
    // The address of a server by name, "http://" for a name the file does not hold.
    QString serverAddress(const QString& name) const;
};
