#include "colour/wavelength_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "colour/xy_to_uv.h"

namespace {

// Colours of the band edges and inside the ramps, as 0xBBGGRR; 300 and 1000 nm
// truncate 76.5 to 76, exactly 700 nm keeps full intensity.
TEST(WavelengthToColor, BandsRampsAndTruncation) {
    const struct {
        float nm;
        TColor colour;
    } cases[] = {
        {299.9f, 0x000000}, {300.0f, 0x4C004C}, {380.0f, 0xC30053},  {420.0f, 0xFF0024},
        {440.0f, 0xFF0000}, {490.0f, 0xFFFF00}, {500.0f, 0x7FFF00},  {510.0f, 0x00FF00},
        {555.0f, 0x00FFA3}, {580.0f, 0x00FFFF}, {600.0f, 0x00B0FF},  {645.0f, 0x0000FF},
        {700.0f, 0x0000FF}, {780.0f, 0x0000CF}, {1000.0f, 0x00004C}, {1000.5f, 0x000000},
    };
    for (const auto& c : cases) EXPECT_EQ(WavelengthToColor(c.nm), c.colour) << c.nm << " nm";
}

TEST(WavelengthToColor, NonNumbersAndFarValuesAreBlack) {
    for (float nm :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), -999.0f, 0.0f, 1e30f})
        EXPECT_EQ(WavelengthToColor(nm), 0u) << nm;
}

// Published CIE 1976 UCS values of D65, A and the equal-energy point.
TEST(XyToUv, PublishedWhitePoints) {
    const struct {
        double x, y, u, v;
    } cases[] = {
        {0.3127, 0.3290, 0.19783, 0.46832},
        {0.44757, 0.40745, 0.25596, 0.52429},
        {1.0 / 3, 1.0 / 3, 4.0 / 19, 9.0 / 19},
    };
    for (const auto& c : cases) {
        double u = 0, v = 0;
        XyToUv(c.x, c.y, u, v);
        EXPECT_NEAR(u, c.u, 5e-6) << c.x;
        EXPECT_NEAR(v, c.v, 5e-6) << c.y;
    }
}

}  // namespace
