/*
 * Builds pages' toolbar widgets. The text-only button sets name, caption, tooltip and minimum
 * size. The picture form starts from that button, adds the image as its icon and switches the text
 * placement by style. The divider is a sunken vertical frame.
 */
#include "pages/speed_button.h"

#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint, QSize minimum) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(minimum);
    return b;
}

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint, QSize minimum, const QImage& picture,
                            TSpeedButtonStyle style) {
    QToolButton* b = NewSpeedButton(parent, name, caption, hint, minimum);
    b->setIcon(QIcon(QPixmap::fromImage(picture)));
    // The icon takes the picture's own size so it is not scaled.
    b->setIconSize(picture.size());
    // Only TextBeside puts the caption beside the icon; every other style puts it under.
    b->setToolButtonStyle(style == TSpeedButtonStyle::TextBeside ? Qt::ToolButtonTextBesideIcon
                                                                 : Qt::ToolButtonTextUnderIcon);
    // Only FlatTextUnder draws flat until hovered.
    b->setAutoRaise(style == TSpeedButtonStyle::FlatTextUnder);
    return b;
}

QFrame* NewToolbarDivider(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
