#include "pages/shared/speed_button.h"

#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <algorithm>

namespace {

// A tool button that keeps room for the arrow of its drop-down menu: the
// style draws that arrow in the lower right corner, over the caption of a
// button sized for its caption alone (a centred caption needs the room on
// both sides). A button with a menu is never made narrower than that: its
// smallest width (at least the one it was made with) is its size hint.
class TSpeedButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override {
        QSize size = QToolButton::sizeHint();
        if (!hasMenuArrow()) return size;
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The arrow grows with the button's height.
        option.rect = QRect(0, 0, size.width(), std::max(size.height(), height()));
        const int reach = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this) - 2;
        const bool centred = toolButtonStyle() != Qt::ToolButtonTextBesideIcon;
        size.rwidth() += centred ? 2 * reach : reach;
        size.rwidth() = std::max(size.width(), leastWidth_);
        return size;
    }
    QSize minimumSizeHint() const override {
        return hasMenuArrow() ? sizeHint() : QToolButton::minimumSizeHint();
    }
    void SetMenu(QMenu* menu) {
        setMenu(menu);
        setPopupMode(QToolButton::InstantPopup);
        // A layout takes a width set as the least over the size hints.
        leastWidth_ = std::max(leastWidth_, minimumWidth());
        setMinimumWidth(0);
        updateGeometry();
    }

private:
    bool hasMenuArrow() const {
        return menu() && popupMode() == QToolButton::InstantPopup && !text().isEmpty() &&
               toolButtonStyle() != Qt::ToolButtonIconOnly;
    }
    int leastWidth_ = 0;
};

}  // namespace

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint, QSize minimum) {
    auto* b = new TSpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(minimum);
    return b;
}

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint, QSize minimum, const QImage& picture,
                            TSpeedButtonStyle style) {
    QToolButton* b = NewSpeedButton(parent, name, caption, hint, minimum);
    b->setIcon(QIcon(QPixmap::fromImage(picture)));
    b->setIconSize(picture.size());
    b->setToolButtonStyle(style == TSpeedButtonStyle::TextBeside ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(style == TSpeedButtonStyle::FlatTextUnder);
    return b;
}

void SetSpeedButtonMenu(QToolButton* button, QMenu* menu) {
    if (auto* speed = dynamic_cast<TSpeedButton*>(button)) {
        speed->SetMenu(menu);
        return;
    }
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
}

QFrame* NewToolbarDivider(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
