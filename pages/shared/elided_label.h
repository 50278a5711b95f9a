// A label that gives up room when its row has too little: it asks for its
// whole text but shows it cut with an ellipsis where it must be narrower,
// and then shows the whole text as its tool tip.
#pragma once

#include <QLabel>

class TElidedLabel final : public QLabel {
public:
    explicit TElidedLabel(const QString& text, QWidget* parent = nullptr);
    // Room for a few letters and the ellipsis.
    QSize minimumSizeHint() const override;
    // The text as shown at the present width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
