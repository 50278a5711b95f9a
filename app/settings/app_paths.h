// Folders of the application. Each can be set by an environment variable,
// so that tests run on temporary folders:
//   LUMORA_CONFIG_DIR   the user's settings folder (holds "tivon.ini"); set
//                       to an empty text it counts as undeterminable
//   LUMORA_RESOURCE_DIR the folder of "lang/", "images/", "skin/" (default:
//                       the folder of the executable)
//   LUMORA_RUNTIME_DIR  the folder of the single-instance lock file
#pragma once

#include <QString>

// The user's settings folder (created when missing); empty when it cannot be
// determined.
QString AppDataFolder();
// "tivon.ini" in AppDataFolder(); empty when the folder is unknown.
QString SettingsFilePath();
// The folder that holds the installed resources.
QString ResourceFolder();
// "lang/glang.ini" in ResourceFolder().
QString LanguageFilePath();
// ResourceFolder() joined with a relative path.
QString ResourcePath(const QString& relative);
// Where the single-instance lock lives.
QString RuntimeFolder();
