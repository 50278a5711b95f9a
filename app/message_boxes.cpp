#include "app/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "app/app_log.h"

namespace {
class QtMessageBoxes final : public TMessageBoxes {
public:
    void ShowMessage(const QString& text) override {
        LogInfo("box", text);
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), text);
    }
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
};
QtMessageBoxes gQtBoxes;
TMessageBoxes* gBoxes = nullptr;  // window thread only
}  // namespace

TMessageBoxes& MessageBoxes() { return gBoxes ? *gBoxes : gQtBoxes; }
void SetMessageBoxes(TMessageBoxes* boxes) { gBoxes = boxes; }
