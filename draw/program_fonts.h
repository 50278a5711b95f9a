// The fonts every drawing of the program uses, on screen and in reports:
// three families that scripts/setup installs, loaded from their files at
// start, each with the others as its fallbacks, so that no character of the
// program's texts (the eight languages, "≦", "＜", "μ", "°") is left to
// whatever font the machine's own fallback picks.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

inline constexpr char kLabelFamily[] = "DejaVu Sans";        // the windows' texts
inline constexpr char kReportFamily[] = "Carlito";           // the report forms' Calibri
inline constexpr char kCjkFamily[] = "Droid Sans Fallback";  // Chinese and Japanese

struct TFontFile {
    QString Family;
    QString Path;
};

// The installed files of the program's font families.
const std::vector<TFontFile>& ProgramFontFiles();

// The program's families: kLabelFamily, kReportFamily, kCjkFamily.
QStringList ProgramFontFamilies();

// The families tried, in this order, for a character that family lacks:
// the other program families (Latin and symbols before CJK). Empty for a
// family that is not one of the program's.
QStringList ProgramFontFallbacks(const QString& family);

// Loads the files into the application's font database, gives each program
// family its fallbacks (and Qt Charts' theme family "Arial" the label
// family's), and makes kLabelFamily the application font, its size kept.
// Needs the QGuiApplication. The first call does the work and returns a
// line for each file that could not be loaded (the program goes on with
// the others, or with the fonts the machine has); later calls return
// nothing, so each problem is told once.
QStringList RegisterProgramFonts();

// The same for a given list of files, for every call (the tests' way).
QStringList RegisterFonts(const std::vector<TFontFile>& files);
