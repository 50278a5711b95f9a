#include "app/window/window_style.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

#include "draw/focus_ring.h"
#include "draw/legible_colour.h"

namespace {

bool reachedByKeyboard(const QStyleOption* option) {
    return option && option->state.testFlag(QStyle::State_HasFocus) &&
           option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

void drawRing(QPainter* painter, const QRect& rect) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    DrawFocusRing(*painter, rect);
    painter->restore();
}

// A progress bar's percentage is text over its bar: the bar's colour darkened
// (or lightened) until the caption reads on it, with room for the lighter
// top of the bar's gradient.
bool withLegibleBar(QStyle::ControlElement element, const QStyleOption* option,
                    QStyleOptionProgressBar& adjusted) {
    if (element != QStyle::CE_ProgressBar && element != QStyle::CE_ProgressBarContents &&
        element != QStyle::CE_ProgressBarLabel)
        return false;
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (!bar) return false;
    adjusted = *bar;
    QPalette& palette = adjusted.palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = palette.color(group, QPalette::HighlightedText);
        palette.setColor(group, QPalette::Highlight,
                         LegibleOn(palette.color(group, QPalette::Highlight), text, 6.0));
    }
    return true;
}

// A greyed tick still tells whether its choice holds (the device page's
// "select all device" after Connect, the checker's rows with locked
// limits): a greyed check box or radio button keeps its grey, but its mark
// stands out from its box by 3:1 and its caption from the page by 4.5:1.
bool withLegibleGrey(QStyle::ControlElement element, const QStyleOption* option,
                     QStyleOptionButton& adjusted) {
    if (element != QStyle::CE_CheckBox && element != QStyle::CE_RadioButton) return false;
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (!button || button->state.testFlag(QStyle::State_Enabled)) return false;
    adjusted = *button;
    QPalette& palette = adjusted.palette;
    constexpr auto grey = QPalette::Disabled;
    // The style draws the tick in the text colour made 20 % darker.
    palette.setColor(grey, QPalette::Text,
                     LegibleOn(palette.color(grey, QPalette::Text),
                               palette.color(grey, QPalette::Base), kMarkContrast + 0.3));
    for (const QPalette::ColorRole caption : {QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(grey, caption,
                         LegibleOn(palette.color(grey, caption),
                                   palette.color(grey, QPalette::Window), kTextContrast + 0.3));
    return true;
}

// The frame of a checked tool button: the highlight's colour at a shade
// that stands out from the page around the button and from the button's
// pressed face alike; where no shade of it does both, white or black.
QColor checkedFrameColour(const QPalette& palette, const QWidget* widget) {
    constexpr double kRatio = kMarkContrast + 0.3;
    const QWidget* around = widget && widget->parentWidget() ? widget->parentWidget() : widget;
    const QColor ground = around ? around->palette().color(around->backgroundRole())
                                 : palette.color(QPalette::Window);
    // The base style presses a face in the button colour, up to a tenth darker.
    const QColor face = palette.color(QPalette::Button).darker(110);
    const auto both = [&](const QColor& c) {
        return std::min(ContrastRatio(c, ground), ContrastRatio(c, face));
    };
    QColor frame = LegibleOn(palette.color(QPalette::Highlight), ground, kRatio);
    if (both(frame) >= kRatio) return frame;
    frame = LegibleOn(frame, face, kRatio);
    if (both(frame) >= kRatio) return frame;
    return both(Qt::white) >= both(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
}

}  // namespace

int TWindowStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    if (hint == SH_ToolTip_FallAsleepDelay) return 5000;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TWindowStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    // The base style's focus rectangle (check boxes, radio buttons, tool
    // buttons, the page tabs, an item view's current cell).
    if (element == PE_FrameFocusRect && option) {
        drawRing(painter, option->rect);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // A line edit's frame (the base style marks the focus in its outline).
    if (element == PE_FrameLineEdit && reachedByKeyboard(option)) drawRing(painter, option->rect);
}

void TWindowStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (QStyleOptionProgressBar bar; withLegibleBar(element, option, bar)) {
        QProxyStyle::drawControl(element, &bar, painter, widget);
        return;
    }
    if (QStyleOptionButton button; withLegibleGrey(element, option, button)) {
        QProxyStyle::drawControl(element, &button, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
    // The page tab in force while the tab bar has the focus: around the
    // whole tab, over its picture (the base style's mark lies under it).
    if (element == CE_TabBarTab && option && option->state.testFlag(State_Selected) &&
        option->state.testFlag(State_KeyboardFocusChange) && widget && widget->hasFocus())
        drawRing(painter, option->rect);
    // A push button: inside its outline, on its face.
    if (element == CE_PushButton && reachedByKeyboard(option))
        drawRing(painter, option->rect.adjusted(2, 2, -2, -2));
    // A list, table, tree or memo: around its frame (with no current cell
    // the base style draws nothing at all).
    if (element == CE_ShapedFrame && reachedByKeyboard(option) &&
        qobject_cast<const QAbstractScrollArea*>(widget))
        drawRing(painter, option->rect);
}

void TWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A checked tool button: a solid frame along its edge (the focus ring
    // is a broken line in black and white, inside it).
    if (control == CC_ToolButton && option->state.testFlag(State_On)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(checkedFrameColour(option->palette, widget), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
    // A combo box: around its field and arrow; a spin box: around its field
    // and buttons.
    if ((control == CC_ComboBox || control == CC_SpinBox) && reachedByKeyboard(option))
        drawRing(painter, option->rect);
}
