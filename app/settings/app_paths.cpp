/*
 * Finds the program's folders from environment overrides and standard locations: the settings
 * folder and file, the resource folder and its language file, and the runtime folder. A set
 * LUMORA_* variable comes before the standard location. AppDataFolder creates its folder, and it
 * and SettingsFilePath give an empty string when no folder can be found or made.
 */
#include "app/settings/app_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
// A variable that is set but empty still counts as set. AppDataFolder then returns empty instead
// of falling back, while ResourceFolder and RuntimeFolder reject the empty value and fall back.
bool envFolder(const char* name, QString* value) {
    if (!qEnvironmentVariableIsSet(name)) return false;
    *value = qEnvironmentVariable(name);
    return true;
}

// The user's configuration folder as XDG says: $XDG_CONFIG_HOME when it is
// an absolute path, else ".config" in the home folder. Without HOME the home
// folder is the account's own (the settings never go to "/.config"); empty
// when there is none.
QString configHome() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is passed over for the home folder.
    if (QDir::isAbsolutePath(xdg)) return QDir::cleanPath(xdg);
    QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home)) {
        home.clear();
        // Runs only when HOME is missing or relative; the account's home folder from the password
        // database takes its place.
        if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
            home = QFile::decodeName(account->pw_dir);
    }
    home = QDir::cleanPath(home);
    // A home of "/" would put the settings in "/.config", so that gives no folder, and so does a
    // home that is still not absolute.
    if (!QDir::isAbsolutePath(home) || home == QLatin1String("/")) return QString();
    return home + QStringLiteral("/.config");
}
}  // namespace

QString AppDataFolder() {
    QString folder;
    if (!envFolder("LUMORA_CONFIG_DIR", &folder)) {
        const QString base = configHome();
        if (base.isEmpty()) return QString();
        folder = base + QStringLiteral("/lumora");
    }
    if (folder.isEmpty()) return QString();
    // mkpath also succeeds when the folder already exists; a failure gives no folder at all.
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
    // Without an application object the executable's folder cannot be asked, so the working folder
    // is used.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString ResourcePath(const QString& relative) { return ResourceFolder() + u'/' + relative; }

QString LanguageFilePath() { return ResourcePath(QStringLiteral("lang/glang.ini")); }

QString RuntimeFolder() {
    QString folder;
    if (envFolder("LUMORA_RUNTIME_DIR", &folder) && !folder.isEmpty()) return folder;
    folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The runtime location can be empty, and the temporary folder is then used.
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}
