// Message and question boxes of the application. Everything that shows a
// box goes through the installed implementation, so tests answer boxes
// without a modal loop.
#pragma once

#include <QString>

class TMessageBoxes {
public:
    enum Answer { Ok, Cancel };
    virtual ~TMessageBoxes() = default;
    // A plain information box with one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // A box with a title and OK and Cancel buttons.
    virtual Answer AskOkCancel(const QString& title, const QString& text) = 0;
    // A warning box with a title and one OK button.
    virtual void ShowWarning(const QString& title, const QString& text) = 0;
    // An input box; the typed text, or an empty text when cancelled.
    // Boxes that answer no input (the default) give an empty text.
    virtual QString AskText(const QString& caption, const QString& prompt, const QString& initial) {
        (void)caption;
        (void)prompt;
        (void)initial;
        return QString();
    }
};

// The installed boxes (modal Qt boxes until something else is installed).
TMessageBoxes& MessageBoxes();
// Installs boxes (not owned); null restores the Qt boxes.
void SetMessageBoxes(TMessageBoxes* boxes);
