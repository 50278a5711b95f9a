// Message texts of the dialogs: by default the main window's look-up in its
// current language; a dialog can be handed its own.
#pragma once

#include <QString>

#include "app/dialogs.h"

// The text of a message key: `messages` when given, else the main window's
// look-up handed in through app/dialogs.h, else the built-in fallback.
QString DialogMessage(const TMessageText& messages, const QString& key);
