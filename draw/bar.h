// One bar of a bar chart, each bar with its own colour.
#pragma once

#include <QColor>
#include <QString>

struct TBar {
    double X = 0;
    double Height = 0;
    QString Label;
    QColor Color;
};
