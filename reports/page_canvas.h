// The canvas every report page is drawn on: a white image of the page's
// pixel size at 96 pixels per inch, and the fonts the report forms name.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

// An A2 portrait page (420 x 594 mm) less 10 mm margins at 96 pixels per inch.
inline constexpr QSize kA2PagePixels{1587, 2245};
inline constexpr int kReportDpi = 96;

// A white RGB image of the given size at kReportDpi; a null image when the
// size is empty or memory is short.
QImage NewPageImage(QSize size = kA2PagePixels);

// The installed family that stands in for a family the report forms name
// ("Calibri" -> "Carlito", "Tahoma" -> "DejaVu Sans", "Droid Sans Fallback"
// stays); other names are returned unchanged.
QString ReportFontFamily(const QString& family);

// A font of the mapped family in points (sized for kReportDpi), set without
// ligatures.
QFont ReportFont(const QString& family, qreal pointSize, bool bold = false);
