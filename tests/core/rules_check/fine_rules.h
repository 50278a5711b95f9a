// Rules with QtCore, QtGui and project headers only: no fault.
#include <QColor>
#include <QString>
#include <QtGui/QImage>

#include "app/store/sp_tank_q.h"
// QtGui's module header and a header of QtCore's own folder: no fault.
#include <QtGui>
#include <QtMath>
