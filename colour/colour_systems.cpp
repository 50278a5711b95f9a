// The table of RGB colour systems (primaries, white point, display exponent
// and the picture of their chromaticity diagram).
#include <cstring>

#include "colour/colour_spaces.h"

namespace {

constexpr float kThird = 1.0f / 3.0f;

const TColourSystem kColourSystems[kColourSystemCount] = {
    {"NTSC 1953", 0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f, 0.31006f, 0.31616f, 1.95f,
     u"CS0xx.jpg"},
    {"EBU (PAL/SECAM)", 0.64f, 0.33f, 0.29f, 0.60f, 0.15f, 0.06f, 0.31271f, 0.32902f, 1.95f,
     u"CS1xx.jpg"},
    {"SMPTE-C", 0.63f, 0.34f, 0.31f, 0.595f, 0.155f, 0.07f, 0.31271f, 0.32902f, 1.95f,
     u"CS2xx.jpg"},
    {"SMPTE-240M", 0.63f, 0.34f, 0.31f, 0.595f, 0.155f, 0.07f, 0.31271f, 0.32902f, 1.92f,
     u"CS3xx.jpg"},
    {"HDTV", 0.67f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.31271f, 0.32902f, 2.2f, u"CS4xx.jpg"},
    {"HDTV-CIF", 0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.31271f, 0.32902f, 1.95f, u"CS5xx.jpg"},
    {"SGI Trinitron", 0.625f, 0.34f, 0.28f, 0.595f, 0.155f, 0.07f, 0.31271f, 0.32902f, 1.47f,
     u"CS6xx.jpg"},
    {"NEC P22", 0.61f, 0.35f, 0.307f, 0.595f, 0.15f, 0.065f, 0.28f, 0.315f, 2.2f, u"CS7xx.jpg"},
    {"KDS P22", 0.625f, 0.34f, 0.285f, 0.605f, 0.15f, 0.065f, 0.281f, 0.311f, 2.2f, u"CS8xx.jpg"},
    {"NICHIA HBLED", 0.70f, 0.30f, 0.17f, 0.70f, 0.13f, 0.075f, 0.31f, 0.32f, 1.0f, u"CS9xx.jpg"},
    {"CIE", 0.7355f, 0.2645f, 0.274f, 0.717f, 0.167f, 0.009f, kThird, kThird, 2.2f, u"CS10xx.jpg"},
    {"WIDE GAMUT", 0.7355f, 0.2645f, 0.274f, 0.717f, 0.167f, 0.009f, kThird, kThird, 2.2f,
     u"CS11xx.jpg"},
    {"REC 709", 0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.31271f, 0.32902f, 1.0f, u"CS12xx.jpg"},
    {"Adobe RGB 1998", 0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.31271f, 0.32902f, 2.2f,
     u"CS13xx.jpg"},
    {"Trinitron", 0.625f, 0.34f, 0.28f, 0.595f, 0.155f, 0.07f, 0.31271f, 0.32902f, 1.8f,
     u"CS14xx.jpg"},
    {"ColorMatch P22", 0.63f, 0.34f, 0.295f, 0.605f, 0.15f, 0.075f, 0.34567f, 0.3585f, 1.8f,
     u"CS15xx.jpg"},
    {"sRGB HDTV", 0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.31271f, 0.32902f, 2.2f,
     u"CS16xx.jpg"},
    {"Custom", 0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.31271f, 0.32902f, 1.0f, u"cie19xx.jpg"},
};

// Two null pointers count as equal; one null against a non-null text never does.
bool sameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// Compares unit by unit until the first difference or the end of a; the texts are equal only when
// both end at the same place. For example, "ab" against "abc" stops at a's terminator against 'c'
// and gives false.
bool sameText(const char16_t* a, const char16_t* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The numbers are compared with ==, so only exactly equal values match, and a NaN field never
// does. The name matters: the "CIE" and "WIDE GAMUT" rows hold the same numbers and differ only in
// name and picture.
bool sameRow(const TColourSystem& a, const TColourSystem& b) {
    return sameText(a.Name, b.Name) && a.XRed == b.XRed && a.YRed == b.YRed &&
           a.XGreen == b.XGreen && a.YGreen == b.YGreen && a.XBlue == b.XBlue &&
           a.YBlue == b.YBlue && a.XWhite == b.XWhite && a.YWhite == b.YWhite &&
           a.Exponent == b.Exponent && sameText(a.Picture, b.Picture);
}

}  // namespace

// Any index below 0, or at or above kColourSystemCustom, falls back to the entry at
// kColourSystemCustom instead of reading outside the table.
const TColourSystem& SpcColourSystemByIndex(int index) {
    if (index < 0 || index >= kColourSystemCustom) return kColourSystems[kColourSystemCustom];
    return kColourSystems[index];
}

// Searches the entries before kColourSystemCustom in order, and the first full match wins. A row
// that matches none of them, including one that differs only in picture, gives 10.
int SpcColourSystemIndex(const TColourSystem& row) {
    for (int i = 0; i < kColourSystemCustom; ++i)
        if (sameRow(row, kColourSystems[i])) return i;
    return 10;
}
