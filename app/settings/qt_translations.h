// Qt's own texts (the buttons of message boxes, the file dialogs, the edit
// boxes' context menus) in the program's language, from the translations
// Qt installs beside itself.
#pragma once

#include <QString>

// Qt's locale name for a language code of the language file ("DEU" -> "de",
// "CHT" -> "zh_TW"); empty for "ENG" and for codes that name no language.
QString QtLocaleName(const QString& code);

// Replaces the Qt translations installed for the previous language by those
// for `code`. English, or a language whose translation file is missing,
// leaves Qt's English texts (nothing is reported). True when a translation
// is now installed. `folder` is where the translation files lie; empty:
// Qt's translations folder.
bool InstallQtTranslations(const QString& code, const QString& folder = QString());
