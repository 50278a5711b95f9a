// The tool buttons of the pages' toolbars: text only, or a drawn picture
// beside the text.
#pragma once

#include <QSize>
#include <QString>

class QImage;
class QFrame;
class QMenu;
class QToolButton;
class QWidget;

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint, QSize minimum);
// How a button with a picture looks: the toolbars' caption beside the
// picture, the caption under it (for a toolbar of many buttons, whose
// captions would not fit beside their pictures), or the caption under it on a
// button that shows its frame only while the pointer is over it.
enum class TSpeedButtonStyle { TextBeside, TextUnder, FlatTextUnder };

// The same with the picture (at its own size) left of, or above, the caption.
QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption,
                            const QString& hint, QSize minimum, const QImage& picture,
                            TSpeedButtonStyle style = TSpeedButtonStyle::TextBeside);

// Gives a button a drop-down menu, shown at a press. A button made here
// keeps room for the menu's arrow beside its caption in every language, and
// a layout short of room takes it from other controls first.
void SetSpeedButtonMenu(QToolButton* button, QMenu* menu);

// The sunken vertical line between groups of toolbar buttons.
QFrame* NewToolbarDivider(QWidget* parent, const char* name);
