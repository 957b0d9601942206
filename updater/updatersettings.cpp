/*
 * Loads the updater's settings from its ini file in the given folder and looks up server addresses
 * by name. The folder gets a trailing slash before the file path is built, so the folder may be
 * given with or without one.
 */
#include "updatersettings.h"

#include "inifile.h"
#include "updateurl.h"

const QString UpdaterSettings::FileName = QStringLiteral("ORVA_AutoUpdater.ini");

UpdaterSettings UpdaterSettings::Read(const QString& folder)
{
    UpdaterSettings settings;
    settings.folder = UpdateUrl::WithSlash(folder);
    const IniDocument ini = IniFile(settings.folder + FileName).read();
    settings.port = ini.readString(u"setup", u"port", QString());
    settings.subSys = ini.readString(u"setup", u"SubSys", QString());
    settings.publicKey = ini.readString(u"setup", u"pubkey", QString());
    // Only the value 1 turns unattended mode on; a missing or other value leaves it off.
    settings.unattended = ini.readInteger(u"setup", u"unattended", 0) == 1;
    settings.oldDir = ini.readString(u"update_setup", u"old_dir", QString());
    settings.newDir = ini.readString(u"update_setup", u"new_dir", QString());
    settings.servers = ini.entries(u"update");
    return settings;
}

QString UpdaterSettings::serverAddress(const QString& name) const
{
    for (const auto& [server, address] : servers) {
        // Names match ignoring case, and the first match wins when the file repeats a name.
        if (server.compare(name, Qt::CaseInsensitive) == 0) {
            return address;
        }
    }
    return QStringLiteral("http://");
}
