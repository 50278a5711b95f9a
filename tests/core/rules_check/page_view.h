// A widget header reached from a rules file.
#include <QColor>
#include <QLabel>
