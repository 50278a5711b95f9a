// Widget headers included by a rules file itself.
#include <QColor>
#include <QString>
#include <QtCharts>
#include <QtGui/QImage>
#include <QtWidgets/QPushButton>
