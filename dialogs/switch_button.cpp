#include "dialogs/switch_button.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QStyleOption>

#include "app/window/language_texts.h"

TSwitchButton::TSwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setProperty(kSliderCaptionOn, QStringLiteral("ON"));
    setProperty(kSliderCaptionOff, QStringLiteral("OFF"));
    setCursor(Qt::PointingHandCursor);
}

QSize TSwitchButton::sizeHint() const { return QSize(72, 24); }

QString TSwitchButton::CurrentCaption() const {
    return property(isChecked() ? kSliderCaptionOn : kSliderCaptionOff).toString();
}

bool TSwitchButton::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) update();
    return QAbstractButton::event(event);
}

void TSwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.setBrush(!isEnabled() ? QColor(0x50, 0x50, 0x50)
               : on         ? QColor(0x2E, 0x8B, 0x57)
                            : QColor(0x70, 0x70, 0x70));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal knob = r.height() - 4;
    const QRectF knobRect(on ? r.right() - knob - 2 : r.left() + 2, r.top() + 2, knob, knob);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawEllipse(knobRect);
    QRectF textRect = r;
    if (on)
        textRect.setRight(knobRect.left());
    else
        textRect.setLeft(knobRect.right());
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignCenter, CurrentCaption());
    if (ShowsFocusMark()) {
        // Reached by the keyboard: the outline in the highlight colour, as
        // the style marks the other controls.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
}

bool TSwitchButton::ShowsFocusMark() const {
    QStyleOption option;
    option.initFrom(this);
    return option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}
