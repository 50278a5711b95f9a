// The text-only tool buttons of the pages' toolbars.
#pragma once

#include <QSize>
#include <QString>

class QToolButton;
class QWidget;

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                            QSize minimum);
