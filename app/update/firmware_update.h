// Firmware and instrument-file update: the pure parts. Image damage check,
// the table of instrument files the update may send, version texts and
// their comparison, the progress estimate, and the acceptance of file names
// that come from the firmware server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Kinds of downloaded files.
enum class UpdateFileKind : int { Firmware = 0, BootImage = 1, DeviceFile = 2 };

// Largest file the update loads (the image buffer).
constexpr std::size_t kUpdateImageBufferSize = 10485760;
// At most this many downloaded files are handled in one run.
constexpr std::size_t kMaxDownloadNames = 64;
// Number of instrument files the update can send.
constexpr int kDeviceFileCount = 37;
// Device path prefix of instrument files.
constexpr std::string_view kDeviceFolder = "/SYS1/";

// True when the unsigned 32-bit sum (wrapping) of count bytes equals the
// expected value; false when the expected value is 0 or there is no data.
bool ByteSumMatches(std::uint32_t expected, const std::uint8_t* data, std::size_t count);
// The damage check of firmware and boot images: bytes 20..23 hold (little
// endian) the byte sum of everything from offset 24. Images shorter than 24
// bytes and a stored sum of 0 fail.
bool VerifyImage(const std::uint8_t* image, std::size_t size);

// Index 0..36 of the name in the instrument-file table (exact comparison,
// case included); -1 when absent.
int DeviceFileIndex(std::string_view name);
// The name of table entry index (0..36); empty outside.
std::string_view DeviceFileName(int index);

// The text without leading and trailing characters of code 32 and below.
std::string TrimText(std::string_view text);

// Four numbers of a version text: digits append to the current number,
// points move to the next, other characters are ignored, points after the
// fourth number are ignored. A number saturates at kVersionNumberLimit.
constexpr std::uint32_t kVersionNumberLimit = 999999999;
struct VersionNumbers {
    std::uint32_t part[4];
};
VersionNumbers ParseVersion(std::string_view text);
// Whether a latest version that a server answered is one version in the form
// the comparison reads: a single line of at most 63 characters holding two
// to four numbers of at most kVersionNumberLimit joined by points ("2.4.0",
// "1.2.0.10"), with nothing around them but letters ("V2.4.0"). A page, a
// sentence or an over-long number is none.
bool IsVersionText(std::string_view text);
// The one version text of a server's answer, used for the notice, the offer
// and the file names alike: the answer without the blanks, control
// characters and UTF-8 byte-order marks around it, and, when that is a
// version text (IsVersionText), without the letters around its numbers, so
// that it is the version the comparison reads ("V2.4.0" gives "2.4.0").
// Empty when the answer is no version text.
std::string AcceptedVersionText(std::string_view answer);
// 1 when the current version is the same as or newer than the latest, 0 when
// the latest is newer.
int CompareVersions(std::string_view current, std::string_view latest);

// Bytes the progress window counts per tick for a kind of file.
int UpdateRate(UpdateFileKind kind);
// Percent added per tick: 100 / (size / rate) in integer division when the
// rate is below the size, else 50.
int ProgressStep(UpdateFileKind kind, std::size_t size);

// A name that the server's listing may deliver and that can be written into
// the download folder: not empty, at most 255 bytes, not "." or "..", no '/'
// or '\\', no ':' and no control characters (codes below 32 and 127).
bool IsPlainFileName(std::string_view name);
// Whether the update can send a file of that name: a boot image (name
// beginning with "sbl"), the firmware file, or one of the instrument files.
bool IsSendableName(std::string_view name, std::string_view firmwareFileName);
// How a downloaded file is sent; false for a name the update cannot send.
bool ClassifyUpdateName(std::string_view name, std::string_view firmwareFileName,
                        UpdateFileKind* kind);

// Model + "-" + version + ".krv".
std::string FirmwareFileNameFor(std::string_view model, std::string_view version);

// Whether a model or version text can go into a server path or a file name:
// not empty, at most 63 bytes, only printable characters, no '/', '\\' and
// not containing "..".
bool IsSafePathPart(std::string_view text);
