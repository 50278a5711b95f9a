/*
 * Pure helpers of a firmware and instrument-file update: checking an image's stored byte sum,
 * mapping instrument-file names to and from their table index, reading and comparing version
 * texts, estimating progress per tick, and deciding which downloaded names may be written and
 * sent. No function keeps state, so they can be called in any order. Downloaded names go first
 * through IsPlainFileName and then ClassifyUpdateName. A server's version answer goes through
 * AcceptedVersionText before CompareVersions reads it.
 */
#include "app/update/firmware_update.h"

#include <algorithm>
#include <array>

namespace {

// A name's place in this table is the index that DeviceFileIndex returns and DeviceFileName reads,
// so reordering entries changes those indices.
constexpr std::array<std::string_view, kDeviceFileCount> kDeviceFiles = {
    "home-bg.jpg",
    "plyhome-bg.jpg",
    "ms-bg-CIE1931.jpg",
    "ms-bg-CIE1976.jpg",
    "ms-bg-simple.jpg",
    "ms-bg-specturm.jpg",
    "ms-bg-log.jpg",
    "ms-bg-ppfd.jpg",
    "pl-bg.jpg",
    "pl-bg-CIE1931.jpg",
    "pl-bg-CIE1976.jpg",
    "pl-bg-simple.jpg",
    "pl-bg-specturm.jpg",
    "bws-bg.jpg",
    "opt-bg.jpg",
    "end.jpg",
    "usb.jpg",
    "usbspd.jpg",
    "dd.ttf",
    "mdd.ttf",
    "psm_icon.raw",
    "1931.CFG",
    "CIEO.CFG",
    "OPTCFG.CFG",
    "LINEAR.CFG",
    "CALWAV.CFG",
    "CALPOINT.CFG",
    "StrayLight.CFG",
    "WaveLengthShift.CFG",
    "matrixC.txt",
    "mgain.txt",
    "CMFILE.CFG",
    "gsensor-bg.jpg",
    "cmp-bg.jpg",
    "cmp-bg-basic.jpg",
    "cmp-bg-spectrum.jpg",
    "keyboard-bg3.jpg",
};

// An image begins with a 24-byte header whose bytes 20..23 hold the sum checked over the rest.
constexpr std::size_t kImageHeaderSize = 24;
constexpr std::size_t kImageSumOffset = 20;

}  // namespace

// The sum wraps modulo 2^32. An expected value of 0 is always refused, even when the bytes really
// sum to 0.
bool ByteSumMatches(std::uint32_t expected, const std::uint8_t* data, std::size_t count) {
    if (expected == 0 || data == nullptr || count == 0) return false;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += data[i];
    return sum == expected;
}

bool VerifyImage(const std::uint8_t* image, std::size_t size) {
    if (image == nullptr || size < kImageHeaderSize) return false;
    // Little endian: header bytes 10 27 00 00 (hex) give a stored sum of 10000.
    const std::uint32_t stored = std::uint32_t(image[kImageSumOffset]) |
                                 (std::uint32_t(image[kImageSumOffset + 1]) << 8) |
                                 (std::uint32_t(image[kImageSumOffset + 2]) << 16) |
                                 (std::uint32_t(image[kImageSumOffset + 3]) << 24);
    // An image of exactly 24 bytes leaves no bytes to sum, so ByteSumMatches refuses it.
    return ByteSumMatches(stored, image + kImageHeaderSize, size - kImageHeaderSize);
}

int DeviceFileIndex(std::string_view name) {
    for (int i = 0; i < kDeviceFileCount; ++i)
        if (kDeviceFiles[std::size_t(i)] == name) return i;
    return -1;
}

std::string_view DeviceFileName(int index) {
    if (index < 0 || index >= kDeviceFileCount) return {};
    return kDeviceFiles[std::size_t(index)];
}

std::string TrimText(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
    return std::string(text.substr(begin, end - begin));
}

VersionNumbers ParseVersion(std::string_view text) {
    VersionNumbers v{{0, 0, 0, 0}};
    int part = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // After the fourth point, digits are dropped: "1.2.3.4.5" reads as 1, 2, 3, 4.
            if (part >= 4) continue;
            std::uint32_t& n = v.part[part];
            const std::uint32_t digit = std::uint32_t(c - '0');
            // The test is true exactly when n * 10 + digit would pass the limit, and it never
            // overflows. Example: 99999999 then 9 gives 999999999, while 100000000 then 0
            // saturates.
            n = (n > (kVersionNumberLimit - digit) / 10) ? kVersionNumberLimit : n * 10 + digit;
        } else if (c == '.') {
            if (part < 4) ++part;  // points after the fourth number are ignored
        }
    }
    return v;
}

bool IsVersionText(std::string_view text) {
    if (text.empty() || text.size() > 63) return false;
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && isLetter(text[i])) ++i;
    int numbers = 0;
    for (;;) {
        std::uint64_t value = 0;
        const std::size_t first = i;
        while (i < text.size() && isDigit(text[i])) {
            // The capped value cannot overflow on a long run of digits, yet it still exceeds the
            // limit and is refused.
            value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[i] - '0'),
                                            std::uint64_t(kVersionNumberLimit) + 1);
            ++i;
        }
        if (i == first || value > kVersionNumberLimit) return false;
        ++numbers;
        // A point is consumed only between digits, so "2.4." or "1..2" leave a point that the
        // final check rejects. A fifth number is rejected the same way.
        if (i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1]) && numbers < 4)
            ++i;
        else
            break;
    }
    while (i < text.size() && isLetter(text[i])) ++i;
    return i == text.size() && numbers >= 2;
}

std::string AcceptedVersionText(std::string_view answer) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::string text = TrimText(answer);
    while (text.starts_with(kByteOrderMark)) text = TrimText(text.substr(kByteOrderMark.size()));
    if (!IsVersionText(text)) return {};
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto first = std::find_if(text.begin(), text.end(), isDigit);
    // The text runs from the first digit to the last: "V2.4.0b" gives "2.4.0".
    const auto last = std::find_if(text.rbegin(), text.rend(), isDigit).base();
    return std::string(first, last);
}

// Missing numbers count as 0, so "2.4" and "2.4.0" are equal and give 1.
int CompareVersions(std::string_view current, std::string_view latest) {
    const VersionNumbers a = ParseVersion(current);
    const VersionNumbers b = ParseVersion(latest);
    for (int i = 0; i < 4; ++i) {
        if (a.part[i] > b.part[i]) return 1;
        if (a.part[i] < b.part[i]) return 0;
    }
    return 1;
}

int UpdateRate(UpdateFileKind kind) {
    switch (kind) {
        case UpdateFileKind::Firmware:
            return 80000;
        case UpdateFileKind::BootImage:
            return 13500;
        case UpdateFileKind::DeviceFile:
            return 5000;
    }
    return 5000;
}

int ProgressStep(UpdateFileKind kind, std::size_t size) {
    const std::size_t rate = std::size_t(UpdateRate(kind));
    // Because rate < size, the divisor is at least 1. Example: a firmware of 400000 bytes gives
    // 400000 / 80000 = 5, so each tick adds 20.
    if (rate < size) return int(100 / (size / rate));
    return 50;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

bool ClassifyUpdateName(std::string_view name, std::string_view firmwareFileName,
                        UpdateFileKind* kind) {
    UpdateFileKind k;
    // The "sbl" test comes first, so such a name counts as a boot image even when it also equals
    // the firmware name. An empty firmware name never matches.
    if (name.substr(0, 3) == "sbl")
        k = UpdateFileKind::BootImage;
    else if (!firmwareFileName.empty() && name == firmwareFileName)
        k = UpdateFileKind::Firmware;
    else if (DeviceFileIndex(name) >= 0)
        k = UpdateFileKind::DeviceFile;
    else
        return false;
    if (kind) *kind = k;
    return true;
}

bool IsSendableName(std::string_view name, std::string_view firmwareFileName) {
    return ClassifyUpdateName(name, firmwareFileName, nullptr);
}

std::string FirmwareFileNameFor(std::string_view model, std::string_view version) {
    std::string s(model);
    s += '-';
    s += version;
    s += ".krv";
    return s;
}

// Unlike IsPlainFileName, ':' is allowed. Any "..", even inside "a..b", is refused.
bool IsSafePathPart(std::string_view text) {
    if (text.empty() || text.size() > 63) return false;
    if (text.find("..") != std::string_view::npos) return false;
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
    }
    return true;
}
