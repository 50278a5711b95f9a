#include "dialogs/switch_button.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

#include "app/window/language_texts.h"
#include "draw/focus_ring.h"
#include "draw/legible_colour.h"

TSwitchButton::TSwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setProperty(kSliderCaptionOn, QStringLiteral("ON"));
    setProperty(kSliderCaptionOff, QStringLiteral("OFF"));
    setCursor(Qt::PointingHandCursor);
}

namespace {
constexpr int kLeastWidth = 72;
constexpr int kHeight = 24;
// Room beside the caption: the knob (the height less its margins), the
// rounded ends and the frame.
constexpr int kRoomBesideCaption = kHeight + 8;
}  // namespace

// Wide enough for the longer of its two captions.
QSize TSwitchButton::sizeHint() const {
    int caption = 0;
    for (const char* name : {kSliderCaptionOn, kSliderCaptionOff})
        caption = std::max(caption, fontMetrics().horizontalAdvance(property(name).toString()));
    return QSize(std::max(kLeastWidth, caption + kRoomBesideCaption), kHeight);
}

QSize TSwitchButton::minimumSizeHint() const { return sizeHint(); }

QRectF TSwitchButton::captionRect() const {
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal knob = r.height() - 4;
    QRectF text = r.adjusted(r.height() / 4, 0, -r.height() / 4, 0);
    if (isChecked())
        text.setRight(r.right() - knob - 2);
    else
        text.setLeft(r.left() + 2 + knob);
    return text;
}

bool TSwitchButton::CaptionCut() const {
    return fontMetrics().horizontalAdvance(CurrentCaption()) > captionRect().width();
}

void TSwitchButton::showCutCaptionTip() {
    // A caption cut by a size the form fixes shows whole in the tool tip.
    const bool cut = CaptionCut();
    if (cut && (toolTip().isEmpty() || tipIsCaption_)) {
        setToolTip(CurrentCaption());
        tipIsCaption_ = true;
    } else if (!cut && tipIsCaption_) {
        setToolTip(QString());
        tipIsCaption_ = false;
    }
}

QString TSwitchButton::CurrentCaption() const {
    return property(isChecked() ? kSliderCaptionOn : kSliderCaptionOff).toString();
}

bool TSwitchButton::event(QEvent* event) {
    if (event->type() == QEvent::DynamicPropertyChange) {
        updateGeometry();
        update();
    }
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::DynamicPropertyChange || event->type() == QEvent::Resize ||
        event->type() == QEvent::FontChange)
        showCutCaptionTip();
    return handled;
}

void TSwitchButton::checkStateSet() {
    QAbstractButton::checkStateSet();
    showCutCaptionTip();
}

void TSwitchButton::nextCheckState() {
    QAbstractButton::nextCheckState();
    showCutCaptionTip();
}

void TSwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    // The caption is text: the green of "on" and the grey of "off" are
    // darkened as far as the white caption needs to read on them (with a
    // little room over the ratio for the blended edges of the letters).
    const QColor caption = Qt::white;
    const QColor fill = !isEnabled() ? QColor(0x50, 0x50, 0x50)
                        : on         ? QColor(0x2E, 0x8B, 0x57)
                                     : QColor(0x70, 0x70, 0x70);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    p.setBrush(LegibleOn(fill, caption, kTextContrast + 0.3));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const qreal knob = r.height() - 4;
    const QRectF knobRect(on ? r.right() - knob - 2 : r.left() + 2, r.top() + 2, knob, knob);
    p.setBrush(QColor(0xF0, 0xF0, 0xF0));
    p.drawEllipse(knobRect);
    const QRectF textRect = captionRect();
    p.setPen(caption);
    // Cut with an ellipsis where the switch is narrower than its caption.
    p.drawText(textRect, Qt::AlignCenter,
               fontMetrics().elidedText(CurrentCaption(), Qt::ElideRight,
                                        static_cast<int>(textRect.width())));
    // Reached by the keyboard: the focus ring the style draws on the other
    // controls, along the switch's outline.
    if (ShowsFocusMark()) DrawFocusRing(p, QRectF(rect()), rect().height() / 2.0);
}

bool TSwitchButton::ShowsFocusMark() const {
    QStyleOption option;
    option.initFrom(this);
    return option.state.testFlag(QStyle::State_HasFocus) &&
           option.state.testFlag(QStyle::State_KeyboardFocusChange);
}
