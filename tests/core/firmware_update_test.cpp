/*
 * Checks the firmware update helpers through their results: the image sum check and the 32-bit
 * byte sum under it, the table of instrument file names, the classing of update names and path
 * parts, version parsing and comparison, the progress step per file kind, and the layout check of
 * calibration files. Every input is built in memory except in the last test, which reads refused
 * files from tests/bad_input. The tests share no state.
 */
#include "app/update/firmware_update.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/update/instrument_file_check.h"
#include "update_files.h"

namespace {

// Every test that needs a valid image builds it through the shared helper, so all of them start
// from the same known-good bytes.
std::vector<std::uint8_t> goodImage(std::size_t size) {
    return updatetest::goodImage(size, 11, 37);
}

// A good image passes, and one flipped bit fails at the first summed byte, in the middle and at
// the last byte, so the sum reaches the image's end.
TEST(FirmwareImageCheck, SumInTheHeaderDecides) {
    std::vector<std::uint8_t> image = goodImage(4096);
    EXPECT_TRUE(VerifyImage(image.data(), image.size()));
    // Any byte from offset 24 on changed: damaged.
    for (std::size_t at : {std::size_t(24), std::size_t(1000), image.size() - 1}) {
        std::vector<std::uint8_t> bad = image;
        bad[at] ^= 0x01;
        EXPECT_FALSE(VerifyImage(bad.data(), bad.size())) << at;
    }
    // Bytes before the sum word are not part of the sum.
    image[3] ^= 0xFF;
    EXPECT_TRUE(VerifyImage(image.data(), image.size()));

    // A stored sum of 0 fails even when the data sums to 0.
    std::vector<std::uint8_t> zeros(100, 0);
    EXPECT_FALSE(VerifyImage(zeros.data(), zeros.size()));
    // 20 and 23 bytes are too short; a 24-byte image has no data to sum.
    for (std::size_t n : {std::size_t(0), std::size_t(20), std::size_t(23), std::size_t(24)}) {
        std::vector<std::uint8_t> shortImage(n, 0xFF);
        EXPECT_FALSE(VerifyImage(shortImage.data(), shortImage.size())) << n;
    }
    EXPECT_FALSE(VerifyImage(nullptr, 100));
}

TEST(FirmwareImageCheck, ByteSumWrapsAt32Bits) {
    // 0x01010101 bytes of 0xFF do not fit a test; use the wrap directly.
    std::vector<std::uint8_t> data(16843010, 0xFF);  // 255 x 16843010 = 2^32 + 254
    // 254 matches because 255 × 16843010 = 4294967550, and 4294967550 − 4294967296 = 254 once the
    // sum wraps.
    EXPECT_TRUE(ByteSumMatches(254, data.data(), data.size()));
    // Zero bytes never match, not even a stored 0 against the empty sum of 0.
    EXPECT_FALSE(ByteSumMatches(0, data.data(), 0));
    const std::uint8_t one[] = {1};
    // The length decides which bytes count: with length 0 the byte 1 is not summed, so a stored 1
    // fails, while length 1 matches.
    EXPECT_FALSE(ByteSumMatches(1, one, 0));
    EXPECT_TRUE(ByteSumMatches(1, one, 1));
}

// Each of the kDeviceFileCount names maps to its position and back, and a lookup matches only the
// exact spelling and case.
TEST(DeviceFileTable, EveryNameExactCase) {
    const char* names[] = {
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
    ASSERT_EQ(std::size(names), std::size_t(kDeviceFileCount));
    for (int i = 0; i < kDeviceFileCount; ++i) {
        EXPECT_EQ(DeviceFileIndex(names[i]), i) << names[i];
        EXPECT_EQ(DeviceFileName(i), names[i]);
    }
    // Other case, a trailing blank, the empty name and ms-bg-spectrum.jpg all give -1, because the
    // table holds ms-bg-specturm.jpg.
    for (const char* other :
         {"HOME-BG.JPG", "linear.cfg", "home-bg.jpg ", "", "ms-bg-spectrum.jpg", "x"})
        EXPECT_EQ(DeviceFileIndex(other), -1) << other;
    // Indexes outside 0 to kDeviceFileCount − 1 give an empty name instead of reading past the
    // table.
    EXPECT_TRUE(DeviceFileName(-1).empty());
    EXPECT_TRUE(DeviceFileName(kDeviceFileCount).empty());
}

// sbl and sbl_boot.bin are boot images, only the exact current firmware name is firmware, and
// table names are device files. Any other name is not sendable, including another version or
// another case.
TEST(UpdateNames, KindAndAcceptance) {
    const std::string fw = "HT500N-2.1.0.5.krv";
    const struct {
        const char* name;
        bool sendable;
        UpdateFileKind kind;
    } cases[] = {
        {"sbl_boot.bin", true, UpdateFileKind::BootImage},
        {"sbl", true, UpdateFileKind::BootImage},
        {"HT500N-2.1.0.5.krv", true, UpdateFileKind::Firmware},
        {"HT500N-2.1.0.4.krv", false, UpdateFileKind::Firmware},
        {"home-bg.jpg", true, UpdateFileKind::DeviceFile},
        {"SBL_boot.bin", false, UpdateFileKind::Firmware},
        {"readme.txt", false, UpdateFileKind::Firmware},
    };
    for (const auto& c : cases) {
        UpdateFileKind kind = UpdateFileKind::Firmware;
        EXPECT_EQ(ClassifyUpdateName(c.name, fw, &kind), c.sendable) << c.name;
        if (c.sendable) {
            EXPECT_EQ(kind, c.kind) << c.name;
        }
    }
    // An empty firmware name matches no file.
    EXPECT_FALSE(IsSendableName("", ""));

    // Plain names exclude the empty name, dot names, slashes, backslashes, a drive colon and
    // control characters including DEL. Names that only begin with two dots, or that hold blanks,
    // pass.
    for (const char* bad : {"", ".", "..", "../home-bg.jpg", "a/b", "a\\b", "c:x", "bad\nname",
                            "tab\tname", "del\x7f"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    for (const char* good :
         {"home-bg.jpg", "sbl_1.2.bin", "..hidden", "HT500N-2.1.krv", "name with blank"})
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    EXPECT_FALSE(IsPlainFileName(std::string(256, 'a')));

    EXPECT_EQ(FirmwareFileNameFor("HT500N", "2.1.0.5"), "HT500N-2.1.0.5.krv");
    // A path part is refused when it is empty, holds a slash or backslash, holds .. anywhere (X..Y
    // too) or ends a line. Blanks are allowed.
    for (const char* bad : {"", "A/B", "..", "X..Y", "a\\b", "line\n"})
        EXPECT_FALSE(IsSafePathPart(bad)) << bad;
    EXPECT_TRUE(IsSafePathPart("RX410N PREMIUM"));
}

TEST(VersionTexts, CompareTrimAndSaturate) {
    const struct {
        const char* current;
        const char* latest;
        int result;
    } cases[] = {
        {"1.2.0.8", "1.2.0.10", 0},
        {"1.2.1", "1.2.0.9", 1},
        {"1.2.0.8", "1.2.0.8", 1},
        {"2.0", "10.0", 0},
        {"1.2.0.8", "0", 1},
        {"", "0", 1},
        {"v1.x2", "1.2", 1},
        {"1.2.3.4.9", "1.2.3.4", 1},  // points after the fourth number are ignored
        {"1.2.3.4", "1.2.3.4.5.6", 1},
        {"1.2.3.5", "1.2.3.4.99", 1},
        {"B1.0.0.B7", "1.0.0.7", 1},
        // Long digit runs saturate instead of overflowing: huge texts still compare.
        {"99999999999999999999999", "1", 1},
        {"1", "99999999999999999999999", 0},
        {"99999999999999999999999.1", "99999999999999999999999.2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.current, c.latest), c.result)
            << c.current << " vs " << c.latest;
    // A 5000-digit run and 4294967296, one past the 32-bit range, both stop at kVersionNumberLimit
    // instead of wrapping, while 999999999 is kept.
    EXPECT_EQ(ParseVersion(std::string(5000, '9')).part[0], kVersionNumberLimit);
    EXPECT_EQ(ParseVersion("4294967296").part[0], kVersionNumberLimit);
    EXPECT_EQ(ParseVersion("999999999").part[0], 999999999u);

    // Control characters and blanks go only at the ends: inner blanks stay, and an all-blank text
    // gives the empty string.
    EXPECT_EQ(TrimText(" \t 1.2.0.8\t \r\n"), "1.2.0.8");
    EXPECT_EQ(TrimText("\x01\x1f inner text \x20"), "inner text");
    EXPECT_EQ(TrimText(" \t "), "");
    EXPECT_EQ(TrimText(""), "");
    EXPECT_EQ(TrimText("a"), "a");
}

// A latest version is one version in the form the comparison reads; a page,
// a sentence or a number the comparison cannot hold is none.
TEST(VersionTexts, OnlyAVersionIsALatestVersion) {
    // The accepted texts hold two to four point-separated numbers, with an optional leading v or V
    // and trailing letters as in 2.4.0b. A lone number, 99999999999, five numbers, empty parts,
    // blanks, a second line or a suffix like -rc1 all fail.
    for (const char* version : {"2.4.0", "1.2.0.10", "V2.4.0", "v1.2", "2.4.0b", "999999999.0"})
        EXPECT_TRUE(IsVersionText(version)) << version;
    for (const char* other : {"", "0", "30", "Error503", "<html><body>Error 503</body></html>",
                              "Service unavailable, retry in 30 s", "99999999999.1.2",
                              "1.99999999999", "1.2.3.4.5", "2.4.0-rc1", "2.4.", ".2.4", "2..4",
                              "V 2.4.0", "2.4.0\n3.0", "Version 2.4.0 is out", "1.2.0.10 "})
        EXPECT_FALSE(IsVersionText(other)) << other;
    // A point after the first of 64 ones leaves a 62-digit second number, and the text is refused.
    EXPECT_FALSE(IsVersionText(std::string(64, '1').replace(1, 1, ".")));
}

// An accepted answer becomes the one version text the comparison reads,
// which the notice, the offer and the file names use: the letters around
// the numbers go, and so do blanks, line ends and byte-order marks around
// it; anything else is no version (empty).
TEST(VersionTexts, AnAcceptedAnswerIsTheVersionTheComparisonReads) {
    const struct {
        const char* answer;
        const char* version;
    } cases[] = {
        {"2.4.0", "2.4.0"},
        {"V2.4.0", "2.4.0"},
        {"V2.4.0\r\n", "2.4.0"},
        {"v1.2", "1.2"},
        {"2.4.0b", "2.4.0"},
        {"1.2.0.10", "1.2.0.10"},
        {" \t2.4.0 \n", "2.4.0"},
        {"\xEF\xBB\xBF"
         "2.4.0",
         "2.4.0"},
        {"\xEF\xBB\xBF"
         "2.4.0\r\n",
         "2.4.0"},
        {" \xEF\xBB\xBF \xEF\xBB\xBF"
         "V2.4.0",
         "2.4.0"},
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"2.4.0\xEF\xBB\xBF", ""},
        {"\xEF\xBB"
         "2.4.0",
         ""},
        {"<html><body>Error 503</body></html>", ""},
        {"99999999999.1.2", ""},
        {"Version 2.4.0 is out", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcceptedVersionText(c.answer), c.version) << c.answer;
        // The comparison reads the same numbers in both.
        const std::string version = AcceptedVersionText(c.answer);
        // CompareVersions has only two results, so two texts that read the same show as 1 in both
        // directions. An empty result is skipped because it has no numbers to compare.
        if (!version.empty()) {
            EXPECT_TRUE(CompareVersions(version, c.answer) == 1 &&
                        CompareVersions(c.answer, version) == 1)
                << c.answer;
        }
    }
}

// The firmware and boot rows fit 100 divided by size/rate in whole numbers: 400000/80000 = 5 gives
// 20, 40500/13500 = 3 gives 33, and 16000000/80000 = 200 gives 0. Size 0 gives 50, device files up
// to 5000 bytes give 50, and 5001 bytes give 100.
TEST(UpdateProgress, StepsByKindAndSize) {
    const struct {
        UpdateFileKind kind;
        std::size_t size;
        int step;
    } cases[] = {
        {UpdateFileKind::Firmware, 400000, 20},     {UpdateFileKind::DeviceFile, 4000, 50},
        {UpdateFileKind::DeviceFile, 5000, 50},     {UpdateFileKind::DeviceFile, 5001, 100},
        {UpdateFileKind::BootImage, 27000, 50},     {UpdateFileKind::BootImage, 40500, 33},
        {UpdateFileKind::Firmware, 80000 * 200, 0}, {UpdateFileKind::Firmware, 0, 50},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressStep(c.kind, c.size), c.step) << c.size;
    EXPECT_EQ(UpdateRate(UpdateFileKind::Firmware), 80000);
    EXPECT_EQ(UpdateRate(UpdateFileKind::BootImage), 13500);
    EXPECT_EQ(UpdateRate(UpdateFileKind::DeviceFile), 5000);
}

std::vector<std::uint8_t> bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The bytes are n copies of v, 4 bytes each in the machine's own byte order, as a binary file of n
// floats.
std::vector<std::uint8_t> floats(std::size_t n, float v) {
    std::vector<std::uint8_t> b(n * 4);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(b.data() + 4 * i, &v, 4);
    return b;
}

TEST(InstrumentFileCheck, LayoutsOfTheCalibrationFiles) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
        bool ok;
    } cases[] = {
        {"CALWAV.CFG", floats(6, 1.5f), true},
        {"CALWAV.CFG", floats(7, 1.5f), false},
        {"CALWAV.CFG", floats(6, NAN), false},
        {"LINEAR.CFG", floats(65536, 1.0f), true},
        {"LINEAR.CFG", floats(65537, 1.0f), false},
        {"LINEAR.CFG", bytes("abc"), false},
        {"CALPOINT.CFG", floats(1024, 1.0f), true},
        {"CALPOINT.CFG", floats(1025, 1.0f), false},
        {"CALPOINT.CFG", {}, false},
        {"WaveLengthShift.CFG", bytes("500.0\t1.5\r\n"), true},
        {"WaveLengthShift.CFG", bytes("400\t0.5\r\n500\t-1\r\n"), true},
        {"WaveLengthShift.CFG", bytes("500\t0.5\r\n400\t-1\r\n"), false},  // not ascending
        {"WaveLengthShift.CFG", bytes("500.0\t1.5"), true},     // the last line needs no CR LF
        {"WaveLengthShift.CFG", bytes("500.0 1.5\r\n"), true},  // blanks separate as TABs do
        {"WaveLengthShift.CFG", bytes("500.0\r\n"), false},
        {"WaveLengthShift.CFG",
         bytes(std::string("400\t1\r\n") + "401\t1\r\n402\t1\r\n403\t1\r\n404\t1\r\n" +
               "405\t1\r\n406\t1\r\n407\t1\r\n408\t1\r\n"),
         false},  // 9 lines
        {"StrayLight.CFG", bytes("0.025\r\n480.0\r\n"), true},
        {"StrayLight.CFG", bytes("0.025\r\n480.0\r\n450.0\r\n"), true},
        {"StrayLight.CFG", bytes("0.025\r\n"), true},  // the cutoff keeps its value
        {"StrayLight.CFG", bytes("0.025 480\r\n"), false},
        {"StrayLight.CFG", bytes("0.025\r\nabc\r\n"), false},
        {"matrixC.txt", bytes("1\t0\t0\t\r\n0\t1\t0\t\r\n0\t0\t1\r\n"), true},
        {"matrixC.txt", bytes("1\t0\t0\t\r\n0\t1\t0\t\r\n0\t0\t1\t\r\n"), true},
        {"matrixC.txt", bytes("1\tx\t0\t\r\n0\t1\t0\t\r\n0\t0\t1\t\r\n"), false},
        {"matrixC.txt", bytes("1\t0\t0\t"), false},  // no row ends
        {"matrixC.txt", bytes("1\r\n"), false},      // no TAB in the first row
        {"mgain.txt", bytes("400.0\t500.0\t0\t1.0\r\n"), true},
        {"mgain.txt", bytes("400.0\t500.0\t0.5\t1.0\r\n"), false},
        {"mgain.txt", bytes("400.0\t500.0\t0\r\n"), false},
        {"home-bg.jpg", bytes("anything"), true},
        {"CMFILE.CFG", {}, true},
    };
    // A refusal must come with a non-empty reason, and a mismatch prints that reason with the
    // case.
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(CheckInstrumentFile(c.name, c.data.data(), c.data.size(), &reason), c.ok)
            << c.name << " (" << c.data.size() << " bytes) " << reason;
        if (!c.ok) {
            EXPECT_FALSE(reason.empty()) << c.name;
        }
    }
}

// Files that passed the check and were then refused by the instrument's
// engine; kept under tests/bad_input.
TEST(InstrumentFileCheck, RefusesWhatTheEngineRefuses) {
    const struct {
        const char* name;  // the name on the instrument
        const char* file;
    } cases[] = {
        {"WaveLengthShift.CFG", "WaveLengthShift_equal_wavelengths.CFG"},
        {"WaveLengthShift.CFG", "WaveLengthShift_plus_minus.CFG"},
        {"mgain.txt", "mgain_integer_beyond_32_bits.txt"},
        {"StrayLight.CFG", "StrayLight_beyond_float.CFG"},
    };
    // An empty read would check nothing, so the assertion ends the test at that file.
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> data =
            updatetest::readFile(std::string(LUMORA_SOURCE_DIR "/tests/bad_input/") + c.file);
        ASSERT_FALSE(data.empty()) << c.file;
        std::string reason;
        // The name on the instrument, not the file's own name, picks the layout rule.
        EXPECT_FALSE(CheckInstrumentFile(c.name, data.data(), data.size(), &reason)) << c.file;
        EXPECT_FALSE(reason.empty()) << c.file;
    }
}

}  // namespace
