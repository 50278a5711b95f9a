#include "pages/shared/enter_key.h"

#include <QComboBox>
#include <QKeyEvent>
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

}  // namespace

bool IsEnterPress(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void MakeTypedNumberBox(QComboBox* box) {
    box->setEditable(true);
    box->setCompleter(nullptr);
}

void OnEnterKey(QComboBox* box, std::function<void()> entered) {
    new TEnterWatcher(box, std::move(entered));
}
