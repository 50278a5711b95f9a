#include "pages/speed_button.h"

#include <QToolButton>

QToolButton* NewSpeedButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                            QSize minimum) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(minimum);
    return b;
}
