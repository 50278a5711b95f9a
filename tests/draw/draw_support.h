// What the drawing tests share: the application they draw under, hue
// points of the TM-30 graphic and pixel counts.
#pragma once

#include <QApplication>
#include <QImage>
#include <cmath>

#include "draw/tm30_vector.h"

// The application text drawing needs (fonts), made once.
inline void EnsureDrawApp() {
    static int argc = 1;
    static char name[] = "test_draw";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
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
