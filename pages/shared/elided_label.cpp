/*
 * Draws the label's text cut with an ellipsis to its contents width, setting the whole text as
 * tool tip while cut.
 */
#include "pages/shared/elided_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize TElidedLabel::minimumSizeHint() const {
    // The width of two letters and the ellipsis, so a layout may shrink the label that far.
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QStringLiteral("MM…")),
                 QLabel::minimumSizeHint().height());
}

QString TElidedLabel::ShownText() const {
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    const QString shown = ShownText();
    // The whole text as the tool tip while it is cut.
    const QString tip = shown == text() ? QString() : text();
    // Compared first so a paint does not set an unchanged tool tip again.
    if (toolTip() != tip) setToolTip(tip);
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
