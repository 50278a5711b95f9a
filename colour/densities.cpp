// Density and display-colour operations of the tristimulus family. No
// computation of the engine calls them.
#include <algorithm>
#include <cmath>

#include "colour/converter.h"
#include "colour/interpolation.h"

namespace {

// Status-density responses: log10 weights at 10 nm from 340 to 770 nm (44
// values) for the red, green and blue status channels and the visual channel,
// each 5 at its peak (600, 530, 460 and 570 nm). No published table of these
// responses is held here: this is the least table that description gives,
// a log-quadratic fall-off from each peak (1 log unit at 20 nm from the peak
// for the status channels, at 30 nm for the visual channel).
constexpr int kResponseCount = 44;
constexpr float kResponseStartNm = 340;
constexpr float kResponseStepNm = 10;
constexpr float kPeakNm[4] = {600, 530, 460, 570};
constexpr float kFallOff[4] = {1.0f / 400, 1.0f / 400, 1.0f / 400, 1.0f / 900};

float responseAt(int channel, int index) {
    const float d =
        kResponseStartNm + kResponseStepNm * static_cast<float>(index) - kPeakNm[channel];
    return 5.0f - kFallOff[channel] * d * d;
}

// The log weight of a channel at a wavelength, linear between the 10-nm values.
float logWeight(int channel, float nm) {
    const float f = (nm - kResponseStartNm) / kResponseStepNm;
    int i = static_cast<int>(f);
    i = std::clamp(i, 0, kResponseCount - 2);
    const float t = f - static_cast<float>(i);
    return (1 - t) * responseAt(channel, i) + t * responseAt(channel, i + 1);
}

float densityOf(double ratio) {
    return static_cast<float>(-std::log10(std::clamp(ratio, 0.00001, 1.0)));
}

}  // namespace

int SpcStatusDensity(float density[4], const TSpectrum* reflectance) {
    for (int p = 0; p < 4; ++p) density[p] = 0;
    if (!reflectance || reflectance->Count < 2 || reflectance->Count > kSpectrumCapacity ||
        !(reflectance->EndNm > reflectance->StartNm) || !std::isfinite(reflectance->Scale) ||
        reflectance->Scale == 0.0f)
        return 1;
    const SpectrumGrid grid = gridOf(reflectance);
    const float endNm = kResponseStartNm + kResponseStepNm * (kResponseCount - 1);
    for (int p = 0; p < 4; ++p) {
        double num = 0, den = 0;
        for (float nm = kResponseStartNm; nm <= endNm; nm += 1.0f) {
            const double w = std::pow(10.0, logWeight(p, nm));
            float r = 0;
            valueAtOnGrid(reflectance, grid, &r, nm);
            num += w * r;
            den += w;
        }
        density[p] = densityOf(num / den);
    }
    return 0;
}

void SpcXyzToDensity(float density[4], const float xyz[3]) {
    static constexpr double kM[4][3] = {{1.750557, -0.361811, -0.265150},
                                        {-0.919004, 1.861722, 0.105787},
                                        {-0.047821, 0.093820, 1.163331},
                                        {0.369966, 0.708047, -0.076312}};
    const double in[3] = {xyz[0], xyz[1], xyz[2]};
    for (int p = 0; p < 4; ++p) {
        const double s = 0.83 * (kM[p][0] * in[0] + kM[p][1] * in[1] + kM[p][2] * in[2]);
        density[p] = densityOf(std::isnan(s) ? 0.0 : s);
    }
}

void SpcRgbToDensity(float density[3], const float rgb[3]) {
    for (int p = 0; p < 3; ++p) density[p] = densityOf(std::isnan(rgb[p]) ? 0.0 : rgb[p]);
}

void SpcXyzToSrgb(float rgb[3], const float xyz[3], const float* white) {
    static constexpr double kD65[3] = {0.950543, 1.0, 1.089303};
    static constexpr double kM[3][3] = {
        {3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.2040, 1.0570}};
    double in[3] = {xyz[0], xyz[1], xyz[2]};
    if (white)
        for (int i = 0; i < 3; ++i) in[i] = white[i] != 0.0f ? in[i] * kD65[i] / white[i] : 0.0;
    for (int p = 0; p < 3; ++p) {
        const double c = kM[p][0] * in[0] + kM[p][1] * in[1] + kM[p][2] * in[2];
        double v = c <= 0.0030402477 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
        if (std::isnan(v)) v = 0;
        rgb[p] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
}
