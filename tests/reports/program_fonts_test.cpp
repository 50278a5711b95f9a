// The program's fonts under the machine's own fontconfig set-up, with
// whatever other fonts it has (scripts/setup installs Noto CJK and
// Liberation beside them): every character the program's texts use is drawn
// from one of the program's families, never from the machine's fallback.
#include "draw/program_fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <set>

#include "report_test_support.h"
#include "reports/page_canvas.h"

namespace {

// The family each character is drawn from, or an empty text when no
// family has a glyph for it.
QString DrawnFamily(const QFont& font, QChar c) {
    QTextLayout layout(QString(c), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.isEmpty() || runs[0].glyphIndexes().contains(0)) return QString();
    return runs[0].rawFont().familyName();
}

TEST(ProgramFonts, EveryTextCharacterHasAProgramGlyph) {
    EnsureGuiApplication();
    ASSERT_EQ(RegisterFonts(ProgramFontFiles()), QStringList());
    QFile lang(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
    // The eight languages' texts and the characters the code draws itself.
    const QString texts =
        QString::fromUtf8(lang.readAll()) +
        QStringLiteral("(j-1) x 22.5 ＜ Hue Angle Bin(j) ≦ j x 22.5 < μmol µ ° ▲▼");
    std::set<char16_t> characters;
    for (const QChar c : texts)
        if (!c.isSpace() && !c.isSurrogate() && c.category() != QChar::Other_Control)
            characters.insert(c.unicode());
    ASSERT_GT(characters.size(), 500u);
    const QStringList program = ProgramFontFamilies();
    // The application font, each family by name, the report forms' names
    // and Qt Charts' theme family.
    std::vector<QFont> fonts = {QFont(), QFont(QStringLiteral("Arial")),
                                ReportFont(QStringLiteral("Calibri"), 12),
                                ReportFont(QStringLiteral("Tahoma"), 12, true)};
    for (const QString& family : program) {
        fonts.push_back(QFont(family));
        fonts.push_back(ReportFont(family, 12, true));
    }
    for (const QFont& font : fonts) {
        SCOPED_TRACE(font.toString().toStdString());
        QString strays;
        for (const char16_t c : characters) {
            const QString family = DrawnFamily(font, QChar(c));
            if (!program.contains(family, Qt::CaseInsensitive))
                strays += QStringLiteral(" %1 (U+%2: %3)")
                              .arg(QChar(c))
                              .arg(static_cast<int>(c), 4, 16, QLatin1Char('0'))
                              .arg(family.isEmpty() ? QStringLiteral("no glyph") : family);
            if (strays.size() > 400) break;
        }
        EXPECT_TRUE(strays.isEmpty()) << strays.toStdString();
    }
}

// A font file that is missing or is no font is told, and the others serve.
TEST(ProgramFonts, AFileThatCannotBeLoadedIsToldAndTheOthersServe) {
    EnsureGuiApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notAFont = dir.filePath(QStringLiteral("Broken.ttf"));
    QFile file(notAFont);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font");
    file.close();
    const QString missing = dir.filePath(QStringLiteral("Missing.ttf"));
    const QStringList problems = RegisterFonts({{QStringLiteral("Nowhere Sans"), missing},
                                                {QStringLiteral("Broken Sans"), notAFont},
                                                ProgramFontFiles().front()});
    ASSERT_EQ(problems.size(), 2) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(problems[0].contains(missing) && problems[0].contains(QStringLiteral("missing")))
        << problems[0].toStdString();
    EXPECT_TRUE(problems[1].contains(notAFont) &&
                problems[1].contains(QStringLiteral("cannot be read")))
        << problems[1].toStdString();
    EXPECT_EQ(QFontInfo(QFont()).family(), QLatin1String(kLabelFamily));
    // The program's own registration tells its problems on the first call only.
    RegisterProgramFonts();
    EXPECT_EQ(RegisterProgramFonts(), QStringList());
}

}  // namespace
