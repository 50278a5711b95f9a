/*
 * Picks a message text: the dialog's own look-up first, else the main window's, else the "ENG"
 * fallback.
 */
#include "dialogs/dialog_messages.h"

#include "app/settings/sp_lang.h"

QString DialogMessage(const TMessageText& messages, const QString& key) {
    if (messages) return messages(key);
    if (const TMessageText& mainWindow = DialogMessageText()) return mainWindow(key);
    return LanguageMessage(nullptr, key, QStringLiteral("ENG"));
}
