// Rules with QtCore, QtGui and project headers only: no fault.
#include <QColor>
#include <QString>
#include <QtGui/QImage>

#include "app/store/sp_tank_q.h"
