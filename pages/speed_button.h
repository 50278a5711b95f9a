// The tool buttons of the pages' toolbars: text only, or a drawn picture
// beside the text.
#pragma once

#include <QSize>
#include <QString>

class QImage;
class QFrame;
class QToolButton;
class QWidget;

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                            QSize minimum);
// The same with the picture (at its own size) left of the caption.
QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                            QSize minimum, const QImage& picture);

// The sunken vertical line between groups of toolbar buttons.
QFrame* NewToolbarDivider(QWidget* parent, const char* name);
