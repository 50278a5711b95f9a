#include "app/window/window_style.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

#include "draw/legible_colour.h"

namespace {

bool reachedByKeyboard(const QStyleOption* option) {
    return option && option->state.testFlag(QStyle::State_HasFocus) &&
           option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

void drawFrame(QPainter* painter, const QRect& rect, const QColor& colour) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(colour, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

QPalette::ColorRole faceOf(const QWidget* widget, QPalette::ColorRole fallback) {
    return widget ? widget->backgroundRole() : fallback;
}

}  // namespace

QColor FocusFrameColour(const QPalette& palette, QPalette::ColorRole faceRole) {
    constexpr double kRatio = kMarkContrast + 0.5;
    QColor frame = palette.color(QPalette::Highlight);
    for (const QPalette::ColorRole ground : {QPalette::Window, faceRole})
        frame = LegibleOn(frame, palette.color(ground), kRatio);
    return frame;
}

int TWindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    if (hint == SH_ToolTip_FallAsleepDelay) return 5000;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    if (element == PE_FrameFocusRect && option) {
        drawFrame(painter, option->rect,
                  FocusFrameColour(option->palette, faceOf(widget, QPalette::Button)));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A line edit's frame (the base style marks the focus in its outline).
    if (element == PE_FrameLineEdit && reachedByKeyboard(option))
        drawFrame(painter, option->rect, FocusFrameColour(option->palette, QPalette::Base));
}

void TWindowStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    // A push button: inside its outline, on its face.
    if (element == CE_PushButton && reachedByKeyboard(option))
        drawFrame(painter, option->rect.adjusted(2, 2, -2, -2),
                  FocusFrameColour(option->palette, QPalette::Button));
}

void TWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A combo box: around its field and arrow.
    if (control == CC_ComboBox && reachedByKeyboard(option))
        drawFrame(painter, option->rect,
                  FocusFrameColour(option->palette, faceOf(widget, QPalette::Button)));
}
