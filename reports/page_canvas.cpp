#include "reports/page_canvas.h"

#include <cmath>

QImage NewPageImage(QSize size) {
    if (size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) return image;
    const int dotsPerMeter = static_cast<int>(std::lround(kReportDpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

QString ReportFontFamily(const QString& family) {
    if (family.compare(QLatin1String("Calibri"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Carlito");
    if (family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVu Sans");
    if (family.compare(QLatin1String("Droid Sans Fallback"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Droid Sans Fallback");
    return family;
}

QFont ReportFont(const QString& family, qreal pointSize, bool bold) {
    QFont font(ReportFontFamily(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // Without shaping no ligature stands for two letters ("ti" in Carlito),
    // so every word of a PDF report can be searched and copied as typed.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
