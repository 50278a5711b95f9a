// The window's style over the platform's: tool tips show after 500 ms and
// hide after 5000 ms, and a control reached by the keyboard shows a focus
// frame that stands out from its face and from the page around it, light
// or dark, by the contrast other marks need (3:1, with room for a face's
// gradient). The base style's own frames (a faint rectangle, or an outline
// whose blue hardly differs from its grey) vanish on the dark view page.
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

// The colour of the focus frame on a control of `palette` whose face is
// drawn in `faceRole`.
QColor FocusFrameColour(const QPalette& palette, QPalette::ColorRole faceRole);
