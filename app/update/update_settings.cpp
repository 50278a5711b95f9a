/*
 * Binds the update to the program's settings: the download folder under the application data
 * folder, and the server settings read from the INI file's update section through the general
 * loader.
 */
#include "app/update/update_settings.h"

#include <QDir>

#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"

std::string UpdateDownloadFolder() {
    const QString base = AppDataFolder();
    if (base.isEmpty()) return {};
    return QDir(base).filePath(QStringLiteral("loadfile")).toStdString();
}

UpdateServerSettings LoadUpdateServerSettings(const IniFile& ini) {
    return LoadUpdateServerSettings([&ini](const char* key, const std::string& def) {
        return ini
            .readString(QString::fromLatin1(kUpdateSettingsSection), QString::fromLatin1(key),
                        QString::fromStdString(def))
            .toStdString();
    });
}
