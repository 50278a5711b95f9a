// Examples for the check of the core's includes: each fault must be named.
#include <QWidget>
#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets>
#include <vector>

#include "app/pages.h"
#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
// A header of QtCore's own folder, named as a module is: no fault.
#include <QtMath>
