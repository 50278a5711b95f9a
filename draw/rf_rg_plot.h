// The Rf-Rg plot of TM-30: Rf across (50..100), Rg up (60..140), a dashed
// line at Rg 100 and the measured point with its label. A point outside the
// axes, not finite or missing (-999) is not drawn; an empty label draws no
// label. Returns where the label was drawn (empty when it was not).
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include "draw/chart_style.h"

class QPainter;

QRectF DrawRfRgPlot(QPainter& p, const QRectF& box, double rf, double rg, const QString& label,
                    const QColor& pointColour, const TChartStyle& style,
                    const QString& rfTitle = QStringLiteral("Fidelity Index, Rf"),
                    const QString& rgTitle = QStringLiteral("Gamut Index, Rg"));
