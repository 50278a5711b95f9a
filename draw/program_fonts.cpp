/*
 * Holds the program's font files and families and installs them into Qt's font database.
 * ProgramFontFiles lists the files and ProgramFontFallbacks names each family's substitutes.
 * RegisterFonts loads the files, then sets those substitutions and the application font.
 * RegisterProgramFonts runs it on its first call only, and needs the QGuiApplication to exist
 * first.
 */
#include "draw/program_fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace {

const QString kFontRoot = QStringLiteral("/usr/share/fonts/truetype/");

// Qt Charts' themes draw their labels, titles and legends in this family;
// on a machine without it the label family stands in, whatever fontconfig
// would alias it to.
const QString kChartThemeFamily = QStringLiteral("Arial");

}  // namespace

const std::vector<TFontFile>& ProgramFontFiles() {
    // Built on the first call and kept for the life of the program. The families come from the
    // header's constants, so the file list and the substitutions name them alike.
    static const std::vector<TFontFile> files = [] {
        const QString label = QLatin1String(kLabelFamily);
        const QString report = QLatin1String(kReportFamily);
        return std::vector<TFontFile>{
            {label, kFontRoot + QStringLiteral("dejavu/DejaVuSans.ttf")},
            {label, kFontRoot + QStringLiteral("dejavu/DejaVuSans-Bold.ttf")},
            {report, kFontRoot + QStringLiteral("crosextra/Carlito-Regular.ttf")},
            {report, kFontRoot + QStringLiteral("crosextra/Carlito-Bold.ttf")},
            {report, kFontRoot + QStringLiteral("crosextra/Carlito-Italic.ttf")},
            {report, kFontRoot + QStringLiteral("crosextra/Carlito-BoldItalic.ttf")},
            {QLatin1String(kCjkFamily),
             kFontRoot + QStringLiteral("droid/DroidSansFallbackFull.ttf")},
        };
    }();
    return files;
}

QStringList ProgramFontFamilies() {
    return {QLatin1String(kLabelFamily), QLatin1String(kReportFamily), QLatin1String(kCjkFamily)};
}

QStringList ProgramFontFallbacks(const QString& family) {
    // Carlito lacks "≦" and the CJK characters, DejaVu Sans the CJK ones and
    // the full-width forms ("＜"), Droid Sans Fallback the Latin letters.
    if (family.compare(QLatin1String(kReportFamily), Qt::CaseInsensitive) == 0)
        return {QLatin1String(kLabelFamily), QLatin1String(kCjkFamily)};
    if (family.compare(QLatin1String(kLabelFamily), Qt::CaseInsensitive) == 0)
        return {QLatin1String(kCjkFamily), QLatin1String(kReportFamily)};
    if (family.compare(QLatin1String(kCjkFamily), Qt::CaseInsensitive) == 0)
        return {QLatin1String(kLabelFamily), QLatin1String(kReportFamily)};
    return {};
}

QStringList RegisterFonts(const std::vector<TFontFile>& files) {
    QStringList problems;
    for (const TFontFile& file : files) {
        // A missing file is reported and skipped; the remaining files still load.
        if (!QFile::exists(file.Path)) {
            problems << QStringLiteral(
                            "font file %1 of \"%2\" is missing; its texts are drawn in "
                            "another font")
                            .arg(file.Path, file.Family);
            continue;
        }
        // addApplicationFont returns -1 when Qt cannot load the file.
        if (QFontDatabase::addApplicationFont(file.Path) < 0)
            problems << QStringLiteral(
                            "font file %1 of \"%2\" cannot be read; its texts are drawn "
                            "in another font")
                            .arg(file.Path, file.Family);
    }
    for (const QString& family : ProgramFontFamilies()) {
        // Existing substitutions are dropped first, so a repeated RegisterFonts call replaces the
        // list rather than appending to it.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, ProgramFontFallbacks(family));
    }
    QFont::removeSubstitutions(kChartThemeFamily);
    // Arial's list becomes DejaVu Sans, then DejaVu Sans's own fallbacks: Droid Sans Fallback,
    // then Carlito.
    QFont::insertSubstitutions(kChartThemeFamily,
                               QStringList{QLatin1String(kLabelFamily)} +
                                   ProgramFontFallbacks(QLatin1String(kLabelFamily)));
    // Only the family changes; the application font's size and other settings are kept.
    QFont font = QGuiApplication::font();
    font.setFamilies({QLatin1String(kLabelFamily)});
    QGuiApplication::setFont(font);
    return problems;
}

QStringList RegisterProgramFonts() {
    static bool registered = false;
    // The flag is set before the work, so a call that reported problems is not repeated either.
    if (registered) return {};
    registered = true;
    return RegisterFonts(ProgramFontFiles());
}
