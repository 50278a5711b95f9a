#include "colour/wavelength_color.h"

TColor WavelengthToColor(float wavelength) {
    const float nm = wavelength;
    // Hue shares; the last row (white) only applies where the intensity is 0.
    float r = 1.0f, g = 1.0f, b = 1.0f;
    if (nm >= 300.0f && nm < 440.0f) {
        r = (440.0f - nm) * (1.0f / 140.0f);
        g = 0.0f;
    } else if (nm >= 440.0f && nm < 490.0f) {
        r = 0.0f;
        g = (nm - 440.0f) * (1.0f / 50.0f);
    } else if (nm >= 490.0f && nm < 510.0f) {
        r = 0.0f;
        b = (510.0f - nm) * (1.0f / 20.0f);
    } else if (nm >= 510.0f && nm < 580.0f) {
        r = (nm - 510.0f) * (1.0f / 70.0f);
        b = 0.0f;
    } else if (nm >= 580.0f && nm < 645.0f) {
        g = (645.0f - nm) * (1.0f / 65.0f);
        b = 0.0f;
    } else if (nm >= 645.0f && nm <= 1000.0f) {
        g = 0.0f;
        b = 0.0f;
    }
    float intensity = 0.0f;  // 0 to 255
    if (nm >= 300.0f && nm < 420.0f)
        intensity = 255.0f * (0.3f + 0.7f * (nm - 300.0f) * (1.0f / 120.0f));
    else if (nm >= 420.0f && nm <= 700.0f)
        intensity = 255.0f;
    else if (nm > 700.0f && nm <= 1000.0f)
        intensity = 255.0f * (0.3f + 0.7f * (1000.0f - nm) * (1.0f / 300.0f));
    if (intensity == 0.0f) return 0;  // also every input outside the bands
    // Truncated toward zero; the low 8 bits form the channel.
    const auto channel = [intensity](float share) {
        return static_cast<TColor>(static_cast<int>(intensity * share)) & 0xFFu;
    };
    return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}
