// An on/off switch: a checkable button drawn as a sliding switch that shows
// its on or off caption (the dynamic properties kSliderCaptionOn and
// kSliderCaptionOff of app/window/language_texts.h, "ON" and "OFF" until
// set). Setting the captions sends no change signal. It asks for the width
// of its longer caption; made narrower, it cuts the caption with an ellipsis
// and shows it whole in its tool tip.
#pragma once

#include <QAbstractButton>

class TSwitchButton final : public QAbstractButton {
public:
    explicit TSwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The caption shown in the current position.
    QString CurrentCaption() const;
    // True while the switch has the focus and the user moves the focus with
    // the keyboard: the switch is then drawn with a focus mark.
    bool ShowsFocusMark() const;
    // True when the caption shown is cut (the switch narrower than it).
    bool CaptionCut() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    // Where the caption is drawn: the track beside the knob.
    QRectF captionRect() const;
    void showCutCaptionTip();
    bool tipIsCaption_ = false;  // the tool tip is the cut caption's
};
