#include "app/settings/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
bool envFolder(const char* name, QString* value) {
    if (!qEnvironmentVariableIsSet(name)) return false;
    *value = qEnvironmentVariable(name);
    return true;
}
}  // namespace

QString AppDataFolder() {
    QString folder;
    if (!envFolder("LUMORA_CONFIG_DIR", &folder)) {
        const QString base =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (base.isEmpty()) return QString();
        folder = base + QStringLiteral("/lumora");
    }
    if (folder.isEmpty()) return QString();
    if (!QDir().mkpath(folder)) return QString();
    return folder;
}

QString SettingsFilePath() {
    const QString folder = AppDataFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tivon.ini");
}

QString ResourceFolder() {
    QString folder;
    if (envFolder("LUMORA_RESOURCE_DIR", &folder) && !folder.isEmpty()) return folder;
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ResourcePath(const QString& relative) { return ResourceFolder() + u'/' + relative; }

QString LanguageFilePath() { return ResourcePath(QStringLiteral("lang/glang.ini")); }

QString RuntimeFolder() {
    QString folder;
    if (envFolder("LUMORA_RUNTIME_DIR", &folder) && !folder.isEmpty()) return folder;
    folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}
