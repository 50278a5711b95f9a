// The window's style over the platform's: tool tips show after 500 ms and
// hide after 5000 ms, and every control reached by the keyboard shows the
// focus ring of draw/focus_ring.h, which stands out from any face and any
// page around it, light or dark. The base style's own frames (a faint
// rectangle, or an outline whose blue hardly differs from its grey) vanish
// on the dark view page, and an item view with no current cell shows none.
#pragma once

#include <QProxyStyle>

class TWindowStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};
