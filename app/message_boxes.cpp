/*
 * Routes the program's message boxes through one replaceable object. By default these are Qt
 * dialogs on the active window, with the text of each message, question and warning logged first.
 * MessageBoxes checks the override installed by SetMessageBoxes on each call, so setting it back
 * to null returns to the Qt boxes.
 */
#include "app/message_boxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "app/app_log.h"

namespace {
class QtMessageBoxes final : public TMessageBoxes {
public:
    void ShowMessage(const QString& text) override {
        LogInfo("box", text);
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    }
    // Only the Ok button gives Ok; any other result, such as closing the box, gives Cancel.
    Answer AskOkCancel(const QString& title, const QString& text) override {
        LogInfo("box", title + QStringLiteral(": ") + text);
        return QMessageBox::question(QApplication::activeWindow(), title, text,
                                     QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
                   ? Ok
                   : Cancel;
    }
    void ShowWarning(const QString& title, const QString& text) override {
        LogInfo("box", title + QStringLiteral(": ") + text);
        QMessageBox::warning(QApplication::activeWindow(), title, text);
    }
    // A cancelled dialog and an accepted empty entry both give an empty string, so the caller
    // cannot tell them apart.
    QString AskText(const QString& caption, const QString& prompt, const QString& initial) override {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, initial, &ok);
        return ok ? text : QString();
    }
};
QtMessageBoxes gQtBoxes;
TMessageBoxes* gBoxes = nullptr;  // window thread only
}  // namespace

TMessageBoxes& MessageBoxes() { return gBoxes ? *gBoxes : gQtBoxes; }
void SetMessageBoxes(TMessageBoxes* boxes) { gBoxes = boxes; }
