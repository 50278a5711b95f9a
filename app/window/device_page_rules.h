// Rules of the device page that need no window: the edition's model names
// and filter, the product pictures, the clock record sent on connect, and
// the SPD gain text check.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

struct TDeviceFacts;

// At most this many instruments are connected at once.
inline constexpr int kMaxConnectedDevices = 16;

// The model name an instrument gets in an edition ("VK800N" and "VS900N"
// are renamed in every edition, edition 1 renames its own two models).
QByteArray EditionModelName(int edition, const QByteArray& model);
// True when the edition lists an instrument with this (renamed) model name.
bool EditionKeeps(int edition, const QByteArray& editionName);
// The model name that the filter and the picture rule start from. An
// instrument of the sub-model family may show its sub-model name as model
// name after a capture; the family model is used for it, so the filter does
// not drop it.
QByteArray FilterModelName(const TDeviceFacts& facts);
// The model name shown for an instrument (device tree, drawn product
// picture): the edition's name of the model, or the sub-model name that a
// capture gave it.
QByteArray DisplayModelName(int edition, const QByteArray& model);

// The product picture of a model: file name in "images/" and the value the
// connected picture gives to PhotonModel (-1: unchanged). An empty file name
// leaves the current picture.
struct TProductPicture {
    QString File;
    int PhotonModel = -1;
};
TProductPicture ProductPictureFor(const QByteArray& editionName, int subModelKind, bool connected);
// Our own drawing of a product picture, used when the file is not
// installed: a meter labelled with the model's display name, its display
// lit when connected.
QImage DrawProductPicture(const QString& displayName, bool connected, int width = 240,
                          int height = 240);

// The clock record: second, minute, hour, day, month (1..12), year.
std::array<std::int32_t, 6> ClockRecordFor(const QDateTime& local);

// Number of decimal digits of a narrow text.
int CountDigits(const QByteArray& text);

// The SPD gain the service panel accepts. The computation carries a
// spectrum whose peak times the gain lies between 1e-9 mW/(m^2 nm) (below
// it the record holds no light: every quantity reads 0) and about 1e35
// (above it X + 15Y + 3Z of the chromaticities overflows a float, and the
// colour values read 0); the instrument keeps the gain as a float. From the
// dimmest light an instrument reads (peaks near 1e-4 mW/(m^2 nm)) to the
// brightest (a narrow-band LED at full illuminance peaks below
// 1e6 mW/(m^2 nm)), this range keeps every quantity several decades inside
// those limits; its least value is also the least one the device tree's
// four decimals show.
inline constexpr float kSpdGainLeast = 0.0001f;
inline constexpr float kSpdGainMost = 10000.0f;

// A typed gain: a number (DecimalNumberText, as every box reads one) and
// whether it lies in kSpdGainLeast..kSpdGainMost.
struct TTypedSpdGain {
    bool Number = false;
    bool InRange = false;
    float Value = 0;  // when Accepted()
    bool Accepted() const { return Number && InRange; }
};
TTypedSpdGain ParseSpdGain(const QString& text);
// Why a typed gain is refused, in one language: for a text that is no
// number `notNumber` (the text of "M_NOT_A_NUMBER"); for a number outside
// the range `refusal` (the text of "M_DEV_WRONG_GAIN", in English "Please
// input the correct gain.") and the range, in `rangeFormat` (the text of
// "M_ALLOWED_RANGE").
QString SpdGainRefusalText(const TTypedSpdGain& typed, const QString& notNumber,
                           const QString& refusal, const QString& rangeFormat);
