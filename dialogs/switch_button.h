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

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
