#include "app/window/message_boxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "app/settings/app_log.h"

namespace {
// A modal box whose text is always shown as it stands: texts that come from
// outside (a server's version text, a file's serial) must not be taken for
// markup.
QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

class QtMessageBoxes final : public TMessageBoxes {
public:
    void ShowMessage(const QString& text) override {
        LogInfo("box", text);
        runBox(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
    }
    Answer AskOkCancel(const QString& title, const QString& text) override {
        LogInfo("box", title + QStringLiteral(": ") + text);
        return runBox(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
                   ? Ok
                   : Cancel;
    }
    void ShowWarning(const QString& title, const QString& text) override {
        LogInfo("box", title + QStringLiteral(": ") + text);
        runBox(QMessageBox::Warning, title, text, QMessageBox::Ok);
    }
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
