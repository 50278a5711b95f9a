// What the drawing tests share: the application they draw under, hue
// points of the TM-30 graphic and pixel counts.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "draw/program_fonts.h"
#include "draw/tm30_vector.h"

// A fontconfig set-up of the tests' own: a folder holding only the
// program's font files (links to the installed ones) and fixed rendering
// settings, so that neither the other fonts of the machine nor its
// fontconfig settings change a pixel. Made in a temporary folder that lives
// as long as the process; fontconfig reads FONTCONFIG_FILE once, when the
// application first asks for a font.
inline QString UseOnlyProgramFonts() {
    static QTemporaryDir dir;
    static const QString file = [] {
        if (!dir.isValid()) return QString();
        const QDir root(dir.path());
        root.mkpath(QStringLiteral("fonts"));
        for (const TFontFile& font : ProgramFontFiles())
            QFile::link(font.Path,
                        root.filePath(QStringLiteral("fonts/") + QFileInfo(font.Path).fileName()));
        const QString conf = root.filePath(QStringLiteral("fonts.conf"));
        QFile out(conf);
        if (!out.open(QIODevice::WriteOnly)) return QString();
        out.write(
            QStringLiteral(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>%1</dir>
  <cachedir>%2</cachedir>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintslight</const></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)")
                .arg(root.filePath(QStringLiteral("fonts")), root.filePath(QStringLiteral("cache")))
                .toUtf8());
        return conf;
    }();
    return file;
}

// The application text drawing needs, made once: the program's fonts
// registered under the tests' own fontconfig set-up, at the offscreen
// platform's fixed 96 dots per inch.
inline void EnsureDrawApp() {
    static int argc = 1;
    static char name[] = "test_draw";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    const QString fonts = UseOnlyProgramFonts();
    if (fonts.isEmpty()) ADD_FAILURE() << "the fontconfig set-up cannot be written";
    qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts));
    for (const char* variable :
         {"QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING"})
        qunsetenv(variable);
    new QApplication(argc, argv);
    for (const QString& problem : RegisterProgramFonts()) ADD_FAILURE() << problem.toStdString();
}

// Sixteen hue points on a circle of `radius`, bin i at (i + 0.5 + turn)
// sixteenths of the turn.
inline THuePoints HueCircle(float radius, float turn = 0.0f) {
    THuePoints points{};
    for (int i = 0; i < kHueBinCount; ++i) {
        const double a = (i + 0.5 + turn) * 2 * M_PI / kHueBinCount;
        points[i] = {static_cast<float>(radius * std::cos(a)),
                     static_cast<float>(radius * std::sin(a))};
    }
    return points;
}

// How many pixels of the image have exactly this colour.
inline int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}
