#include "pages/shared/enter_key.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <utility>

namespace {

class TEnterWatcher final : public QObject {
public:
    TEnterWatcher(QComboBox* box, std::function<void()> entered)
        : QObject(box), entered_(std::move(entered)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsEnterPress(event)) return QObject::eventFilter(watched, event);
        entered_();
        return true;
    }

private:
    std::function<void()> entered_;
};

// Keeps a typed number box's text in force and puts it back when the user
// leaves the box without Enter.
class TTextInForce final : public QObject {
public:
    explicit TTextInForce(QComboBox* box) : QObject(box), box_(box) {
        setObjectName(QStringLiteral("textInForce"));
        box->installEventFilter(this);
        QLineEdit* edit = box->lineEdit();
        // A user's edit fires textEdited, then textChanged: only a text the
        // program puts in the box is in force.
        connect(edit, &QLineEdit::textEdited, this, [this] { userEdit_ = true; });
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!std::exchange(userEdit_, false)) inForce_ = text;
        });
        inForce_ = edit->text();
    }
    const QString& Text() const { return inForce_; }
    void TakeShown() { inForce_ = box_->currentText(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_) {
            // The press that took the focus away is released: its click, if
            // any, has run (a button that uses the box took the typed text).
            if (event->type() == QEvent::MouseButtonRelease) {
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, this, [this] {
                    if (!box_->hasFocus()) putBack();
                });
            }
            return false;
        }
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<const QKeyEvent*>(event)->key();
            // The page has handled the Enter: what the box shows is in force.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) inForce_ = box_->currentText();
        } else if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
            // A message box or the box's own list takes the focus for a while.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
                // Not left.
            } else if (reason == Qt::MouseFocusReason && box_->currentText() != inForce_) {
                // A press elsewhere may be on a button that uses the typed
                // text (TakeTypedText): what is still typed once the press
                // is released goes back.
                qApp->installEventFilter(this);
            } else if (leftByKeyboard(reason) && box_->isVisible() &&
                       box_->currentText() != inForce_) {
                enterTyped();
            } else {
                putBack();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Tab, Shift+Tab or a shortcut moved the focus on. A box hidden with
    // its page hands the focus on too: its typed text goes back.
    static bool leftByKeyboard(Qt::FocusReason reason) {
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason;
    }

    // The typed text taken or refused as an Enter in the box takes it: the
    // Enter goes through the box's own watchers (the page's), and what the
    // box shows once they have run is in force.
    void enterTyped() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box_, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(box_, &release);
        inForce_ = box_->currentText();
    }

    // The text in force over a text typed and not entered.
    void putBack() {
        if (box_->currentText() == inForce_) return;
        const int entry = box_->findText(inForce_, Qt::MatchExactly);
        if (entry >= 0) box_->setCurrentIndex(entry);
        box_->setEditText(inForce_);
    }

    QComboBox* box_;
    QString inForce_;
    bool userEdit_ = false;
};

}  // namespace

bool IsEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void MakeTypedNumberBox(QComboBox* box) {
    box->setEditable(true);
    box->setCompleter(nullptr);
    new TTextInForce(box);
}

namespace {

TTextInForce* textInForce(const QComboBox* box) {
    return box->findChild<TTextInForce*>(QStringLiteral("textInForce"), Qt::FindDirectChildrenOnly);
}

}  // namespace

QString TextInForce(const QComboBox* box) {
    const TTextInForce* kept = textInForce(box);
    return kept ? kept->Text() : box->currentText();
}

bool HoldsTypedText(const QComboBox* box) {
    // A disabled box (automatic exposure) is not in use.
    return box->isEditable() && box->isEnabled() && box->currentText() != TextInForce(box);
}

void KeepShownText(QComboBox* box) {
    if (TTextInForce* kept = textInForce(box)) kept->TakeShown();
}

bool TakeTypedText(QComboBox* box, const std::function<bool()>& enter) {
    if (!HoldsTypedText(box)) return true;
    const bool taken = enter();
    if (TTextInForce* kept = textInForce(box)) kept->TakeShown();
    return taken;
}

void OnEnterKey(QComboBox* box, std::function<void()> entered) {
    new TEnterWatcher(box, std::move(entered));
}
