// An on/off switch: a checkable button drawn as a sliding switch that shows
// its on or off caption (the dynamic properties kSliderCaptionOn and
// kSliderCaptionOff of app/window/language_texts.h, "ON" and "OFF" until
// set). Setting the captions sends no change signal.
#pragma once

#include <QAbstractButton>

class TSwitchButton final : public QAbstractButton {
public:
    explicit TSwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The caption shown in the current position.
    QString CurrentCaption() const;
    // True while the switch has the focus and the user moves the focus with
    // the keyboard: the switch is then drawn with a focus mark.
    bool ShowsFocusMark() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
