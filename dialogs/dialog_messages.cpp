#include "dialogs/dialog_messages.h"

#include "app/settings/sp_lang.h"
#include "app/window/main_window.h"

QString DialogMessage(const TMessageText& messages, const QString& key) {
    if (messages) return messages(key);
    if (Form1) return Form1->MessageText(key);
    return LanguageMessage(nullptr, key, QStringLiteral("ENG"));
}
