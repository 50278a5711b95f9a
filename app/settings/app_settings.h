// The options of the settings dialog held by the main window.
#pragma once

#include <QString>
#include <cstdint>

// The most frames a capture averages: 50 frames of the longest exposure the
// Setting dialog's users take (1 s) fit the 60 s a capture is waited for.
inline constexpr std::int32_t kMaxAveraging = 50;

struct TAppSettings {
    QString Language;
    std::uint8_t PassSound = 0;
    std::uint8_t FailSound = 0;
    std::int32_t SyncMode = 0;
    float Frequency = 0;
    std::int32_t SyncTiming = 0;
    std::int32_t ExposureMode = 0;
    std::int32_t MaxTimeMs = 0;
    std::int32_t Averaging = 0;
    std::int32_t Cycles = 0;
    std::int32_t LeastSamples = 0;
    float PrescanTime = 0;
    float PrescanLevel = 0;
    std::int32_t AeMode = 0;
    std::int32_t AeLevel = 0;
};
