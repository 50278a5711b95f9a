/*
 * Gives a chart's axes the system locale's numbers without digit groups, and supplies two
 * printf-style label formats those axes accept.
 */
#include "pages/shared/chart_numbers.h"

#include <QChart>
#include <QLocale>

void LocalizeChartNumbers(QChart* chart) {
    if (!chart) return;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    chart->setLocale(locale);
    chart->setLocalizeNumbers(true);
}

QString WholeNumberLabelFormat() { return QStringLiteral("%.0f"); }

QString SignificantDigitsLabelFormat() { return QStringLiteral("%.6g"); }
