#include "app/window/memo_edit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPlainTextEdit>

namespace {

// Ctrl+Tab (and nothing else held) on an editable memo types a TAB; no
// shortcut of the window takes it first.
class TCtrlTabTypesTab final : public QObject {
public:
    explicit TCtrlTabTypesTab(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Keys only: the memo is touched for nothing else (it sends other
        // events while it is being destroyed).
        const QEvent::Type type = event->type();
        if (watched != memo_ || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier) return false;
        if (memo_->isReadOnly()) return false;
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        memo_->insertPlainText(QStringLiteral("\t"));
        return true;
    }

private:
    QPlainTextEdit* memo_;
};

}  // namespace

void LetTabLeaveMemo(QPlainTextEdit* memo) {
    if (!memo) return;
    memo->setTabChangesFocus(true);
    memo->installEventFilter(new TCtrlTabTypesTab(memo));
}
