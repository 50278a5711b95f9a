/*
 * Keeps one shared message-text function in a function-local static; the setter replaces it and
 * the getter returns it by reference.
 */
#include "app/dialogs.h"

namespace {

TMessageText& mainWindowMessages() {
    static TMessageText messages;
    return messages;
}

}  // namespace

void SetDialogMessageText(TMessageText messages) { mainWindowMessages() = std::move(messages); }

const TMessageText& DialogMessageText() { return mainWindowMessages(); }
