// Dominant wavelength and excitation purity over every region of the
// chromaticity diagram, against reference values computed independently in
// double precision from the CIE 1931 2-degree 1-nm table (locus 380-780 nm,
// white x = y = 1/3): the line from white through the sample meets the locus
// (whole nanometres: the tabulated point nearest the intersection) or the
// purple line (then the complementary wavelength, where the opposite ray
// meets the locus, as a negative number); purity is the distance of the
// sample from white over that of the intersection, interpolated on the locus
// segment or on the purple line. The 1931 locus stands still from 699 nm on,
// so that run reads 699 nm; a sample on the line from white to an end of the
// locus meets that end itself and reads it from either side. A sample a hair
// outside the locus reads its nearest point of the locus or the purple line,
// with the purity to that point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colour/photometry.h"
#include "result_fixture.h"

namespace {

using fixture::newResult;
using fixture::ResultPtr;

constexpr int kNoWavelength = static_cast<int>(kNotAvailable);

struct RegionCase {
    const char* name;
    float x, y;
    int nm;         // kNoWavelength: none
    double purity;  // reference, 6 decimals
};

// clang-format off
const RegionCase kRegions[] = {
    // Inside the locus, towards a spectral point (497 and 499 nm where the
    // locus is steep, 555 nm where it is flat).
    {"inside 460 nm", 0.219522938f, 0.151357993f, 460, 0.600000},
    {"inside 480 nm", 0.138690814f, 0.175615788f, 480, 0.800000},
    {"inside 497 nm (steep locus)", 0.174338087f, 0.401931792f, 497, 0.500000},
    {"inside 499 nm (steep locus)", 0.0261801239f, 0.50915426f, 499, 0.950000},
    {"inside 520 nm", 0.255856603f, 0.483482867f, 520, 0.300000},
    {"inside 555 nm (flat locus)", 0.339534283f, 0.623841584f, 555, 0.900000},
    {"inside 580 nm", 0.4578107f, 0.44154042f, 580, 0.700000},
    {"inside 611 nm", 0.50155139f, 0.331680208f, 611, 0.500000},
    {"inside 650 nm", 0.71430999f, 0.275689989f, 650, 0.970000},
    {"inside 385 nm", 0.253670633f, 0.169156939f, 385, 0.500000},
    // Towards the purple line: the complementary wavelength, negative.
    {"towards purple, middle", 0.393867224f, 0.234235108f, -515, 0.500000},
    {"towards purple, near 780 end", 0.623026311f, 0.264335275f, -495, 0.800000},
    {"towards purple, near 380 end", 0.249346867f, 0.116231576f, -567, 0.700000},
    {"towards purple, on the purple line", 0.510458887f, 0.161171496f, -505, 1.000000},
    // On the lines from white to the two ends, a float step either side, and
    // clearly either side.
    {"boundary white-380, on the line", 0.253722787f, 0.169148535f, 380, 0.500000},
    {"boundary white-380, one float step up", 0.253722787f, 0.169148549f, 380, 0.500000},
    {"boundary white-380, one float step down", 0.253722787f, 0.16914852f, 380, 0.500000},
    {"boundary white-380, 1.5e-4 above", 0.253587812f, 0.16921398f, 391, 0.499740},
    {"boundary white-380, 1e-4 below", 0.25381276f, 0.169104904f, -570, 0.500336},
    {"boundary white-380, near the end", 0.174271449f, 0.00529209571f, 380, 0.999000},
    {"boundary white-780, on the line", 0.534011662f, 0.299321681f, 699, 0.500000},
    {"boundary white-780, one float step up", 0.534011662f, 0.299321711f, 699, 0.500000},
    {"boundary white-780, one float step down", 0.534011662f, 0.299321651f, 699, 0.500000},
    {"boundary white-780, 1e-4 above", 0.534028351f, 0.299420267f, 691, 0.500346},
    {"boundary white-780, 1e-4 below", 0.533994973f, 0.299223095f, -494, 0.500357},
    {"boundary white-780, near the end", 0.734288633f, 0.265378028f, 699, 0.999000},
    // The ends of the locus: the red end stands still from 699 nm on.
    {"red end, 699 nm line", 0.73469007f, 0.26530996f, 699, 1.000000},
    {"red end, 700 nm line", 0.734690011f, 0.265309989f, 699, 1.000000},
    {"red end, 730 nm line", 0.734689951f, 0.265310049f, 699, 1.000000},
    {"red end, 780 nm line", 0.734690011f, 0.265310019f, 699, 1.000000},
    {"red end, 698 nm line", 0.734673381f, 0.265326619f, 698, 1.000000},
    {"blue end, 380 nm line", 0.174112231f, 0.00496372581f, 380, 1.000000},
    {"blue end, 381 nm line", 0.174088314f, 0.00496360008f, 381, 1.000000},
    // A hair outside the locus (noise after a dark subtraction): the nearest
    // point of the locus or the purple line, purity a little above 1; at the
    // red end its end, whichever side of the 780 nm boundary line.
    {"outside by noise, past the red end (x + y > 1)", 0.734799981f, 0.265300006f, 699, 1.000270},
    {"outside by noise, beyond 660 nm", 0.730167329f, 0.269999325f, 660, 1.000172},
    {"outside by noise, below the 780 boundary at the red end", 0.734701991f, 0.265298992f, 699, 1.000033},
    {"outside by noise, above the red end", 0.734714985f, 0.265320987f, 699, 1.000056},
    {"outside by noise, beyond 555 nm", 0.340226024f, 0.656249344f, 555, 1.000218},
    {"outside by noise, beyond 520 nm", 0.0749225691f, 0.834132135f, 520, 1.000491},
    {"outside by noise, beyond the purple line", 0.566983044f, 0.186913878f, -500, 1.001405},
    {"outside by noise, beyond 470 nm", 0.123378754f, 0.0584849715f, 470, 1.000839},
    // White itself has no direction; x exactly 1/3 above and below it.
    {"white", 0.333333343f, 0.333333343f, kNoWavelength, 0},
    {"x exactly 1/3 above white", 0.333333343f, 0.5f, 554, 0.506067},
    {"x exactly 1/3 below white", 0.333333343f, 0.200000003f, -554, 0.524061},
};
// clang-format on

TEST(DominantWavelength, EveryRegionAgainstReference) {
    ResultPtr r = newResult();
    for (const RegionCase& c : kRegions) {
        r->Purity = 0.123f;
        r->Yxy[1] = c.x;
        r->Yxy[2] = c.y;
        EXPECT_EQ(SpcDominantWavelength(r.get()), c.nm) << c.name;
        // The engine's locus table holds six decimals.
        EXPECT_NEAR(r->Purity, c.purity, 5e-5) << c.name;
        if (c.purity <= 1.0) {
            EXPECT_LE(r->Purity, 1.0f + 1e-5f) << c.name;
        }
    }
}

// Chromaticities that are no light's (not finite, or far beyond the locus)
// have no dominant wavelength and no purity; never a read outside the locus.
TEST(DominantWavelength, NoLightsChromaticityHasNoValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[][2] = {{nan, 0.3f},   {0.3f, nan},  {inf, 0.3f},  {0.0f, 0.0f},
                            {-0.1f, 0.2f}, {0.8f, 0.5f}, {0.3f, -0.4f}};
    ResultPtr r = newResult();
    for (const auto& xy : bad) {
        r->Purity = 0.7f;
        r->Yxy[1] = xy[0];
        r->Yxy[2] = xy[1];
        EXPECT_EQ(SpcDominantWavelength(r.get()), kNoWavelength) << xy[0] << ", " << xy[1];
        EXPECT_EQ(r->Purity, kNotAvailable) << xy[0] << ", " << xy[1];
    }
}

}  // namespace
