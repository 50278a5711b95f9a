// Wire blocks, model table and version rules of the device object.
#include "device/device_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Both helpers write at a byte offset in place. Each caller sizes the vector to the block, so
// offset plus 4 stays inside it.
void putF(std::vector<std::uint8_t>& b, std::size_t off, float v) { DevPutF32(b.data(), off, v); }
void putU(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v) {
    DevPutU32(b.data(), off, v);
}

// Builds a zeroed info block with the value count, start and end as floats at offsets 4, 8 and 12,
// which are the fields the geometry check reads.
std::vector<std::uint8_t> infoBlock(float count, float start, float end) {
    std::vector<std::uint8_t> b(kInfoBlockSize, 0);
    putF(b, 4, count);
    putF(b, 8, start);
    putF(b, 12, end);
    return b;
}

// Pairs SpcNewResult with SpcFreeResult, so the result is freed even when an ASSERT leaves the
// test early.
struct ResultHolder {
    TMeasureResult* r = SpcNewResult();
    ~ResultHolder() { SpcFreeResult(r); }
};

}  // namespace

TEST(DeviceBlocks, InfoBlockFieldsAtTheirOffsets) {
    auto b = infoBlock(401.0f, 380.0f, 780.0f);
    putF(b, 16, 7.5f);
    DevPutU16(b.data(), 20, 0xC1);
    b[22] = 5;  // hardware second number
    b[23] = 3;  // hardware first number
    // The four firmware bytes run from build at 28 up to major at 31, the reverse of the order in
    // which the text prints them.
    b[28] = 7;  // build
    b[29] = 4;  // patch
    b[30] = 3;  // minor
    b[31] = 2;  // major
    DevPutU16(b.data(), 36, 0);
    DevPutU16(b.data(), 38, 2);
    std::memcpy(b.data() + 40, "ABCDEFGHIJKLMNOPQRST", 20);  // 20 bytes, no terminator
    // The serial field is 20 bytes with no terminator of its own. The 'Z' just after it must not
    // appear in Serial, which shows that parsing stops at 20 bytes.
    b[60] = 'Z';                                             // not part of the serial
    TDeviceInfo info;
    DevParseInfo(b.data(), &info);
    EXPECT_EQ(info.ValueCount, 401.0f);
    EXPECT_EQ(info.StartNm, 380.0f);
    EXPECT_EQ(info.EndNm, 780.0f);
    EXPECT_EQ(info.ModelCode, 0xC1);
    EXPECT_STREQ(info.Serial, "ABCDEFGHIJKLMNOPQRST");

    char text[32];
    DevHardwareVersionText(info, text, sizeof text);
    EXPECT_STREQ(text, "HWVer:1.3.5AC");
    DevFirmwareVersionText(info, text, sizeof text);
    EXPECT_STREQ(text, "FWVer:2.3.4.B7");
    // A build of 0 drops the ".B" part, giving "FWVer:2.3.4".
    info.FwBuild = 0;
    DevFirmwareVersionText(info, text, sizeof text);
    EXPECT_STREQ(text, "FWVer:2.3.4");
    // The widest version texts still fit the 32-byte fields.
    info.FwMajor = info.FwMinor = info.FwPatch = info.FwBuild = 255;
    DevFirmwareVersionText(info, text, sizeof text);
    // "FWVer:255.255.255.B255" is 22 characters plus the terminator, within the 32-byte buffer.
    EXPECT_STREQ(text, "FWVer:255.255.255.B255");
}

// DevInfoGeometry truncates each float toward zero and then requires a count from 1 to 1001. It
// also requires end after start and end - start + 1 no more than the count. For example, 401.9,
// 380.7 and 780.2 become 401, 380 and 780, which span 401 values and pass, while a count of 400
// over the same range fails. NaN, infinity, negative starts and values beyond int32 are refused,
// and the outputs then read 0.
TEST(DeviceBlocks, InfoGeometryIsChecked) {
    struct Case {
        float count, start, end;
        bool ok;
        int wantStart, wantEnd, wantCount;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {401.0f, 380.0f, 780.0f, true, 380, 780, 401},
        {401.9f, 380.7f, 780.2f, true, 380, 780, 401},  // truncated toward zero
        {1001.0f, 300.0f, 1300.0f, true, 300, 1300, 1001},
        {1002.0f, 300.0f, 1300.0f, false, 0, 0, 0},  // more than the records hold
        {1024.0f, 300.0f, 1300.0f, false, 0, 0, 0},
        {0.0f, 380.0f, 380.0f, false, 0, 0, 0},
        {-5.0f, 380.0f, 780.0f, false, 0, 0, 0},
        {401.0f, 780.0f, 380.0f, false, 0, 0, 0},  // end before start
        {400.0f, 380.0f, 780.0f, false, 0, 0, 0},  // range longer than the values sent
        {nan, 380.0f, 780.0f, false, 0, 0, 0},
        {401.0f, inf, 780.0f, false, 0, 0, 0},
        {401.0f, 380.0f, 3.0e9f, false, 0, 0, 0},  // would not fit an int32
        {401.0f, -1.0f, 380.0f, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto b = infoBlock(c.count, c.start, c.end);
        TDeviceInfo info;
        DevParseInfo(b.data(), &info);
        std::int32_t s = 0, e = 0, n = 0;
        EXPECT_EQ(DevInfoGeometry(info, &s, &e, &n), c.ok)
            << c.count << " " << c.start << " " << c.end;
        EXPECT_EQ(s, c.wantStart);
        EXPECT_EQ(e, c.wantEnd);
        EXPECT_EQ(n, c.wantCount);
    }
}

// The sensor type is a u32 at offset 4 and the pixel count a u32 at offset 32. DevSensorGeometry
// accepts 1024 pixels and refuses zero, negatives and anything from 1025 up.
TEST(DeviceBlocks, SensorConfigAndPixelLimit) {
    std::vector<std::uint8_t> b(kSensorBlockSize, 0);
    putU(b, 4, 4);
    putU(b, 32, 1024);
    TSensorConfig c;
    DevParseSensorConfig(b.data(), &c);
    EXPECT_EQ(c.SensorType, 4);
    EXPECT_EQ(c.PixelCount, 1024);
    EXPECT_TRUE(DevSensorGeometry(c));
    for (int bad : {0, -1, 1025, 1026, 70000}) {
        c.PixelCount = bad;
        EXPECT_FALSE(DevSensorGeometry(c)) << bad;
    }
}

// Versions below 1.1.7 count as old. Because 0.99.99 is old while 2.0.0 is not, the comparison
// goes major first, then minor, then patch, and large minor or patch numbers do not outweigh a
// smaller major.
TEST(DeviceBlocks, OldFirmwareRule) {
    TDeviceInfo info{};
    struct V {
        int major, minor, patch;
        bool old;
    };
    for (V v : {V{1, 1, 6, true}, V{1, 1, 7, false}, V{1, 2, 0, false}, V{0, 99, 99, true},
                V{2, 0, 0, false}}) {
        info.FwMajor = std::uint8_t(v.major);
        info.FwMinor = std::uint8_t(v.minor);
        info.FwPatch = std::uint8_t(v.patch);
        EXPECT_EQ(DevIsOldFirmwareVersion(info), v.old)
            << v.major << "." << v.minor << "." << v.patch;
    }
}

TEST(DeviceBlocks, ModelTable) {
    struct Case {
        int code;
        const char* name;
        bool temp, shutter, autoDark, family;
    };
    // Codes 166, 195 and 0 all map to the RX410X entry with no features set, so a code outside the
    // table still yields a usable entry. Codes 194 and 197 share the TS140N name but differ in
    // what they read at open.
    const Case cases[] = {
        {162, "RX410N", false, false, false, false},
        {165, "RX410D", true, false, false, false},
        {172, "RX410N PREMIUM", false, false, false, false},
        {173, "RX410S PREMIUM", false, true, true, false},
        {178, "QF730N", false, false, false, false},
        {180, "HT500N", false, true, false, false},
        {181, "WN004", true, false, false, false},
        {193, "RX610T", false, true, true, true},
        {194, "TS140N", false, true, true, true},
        {197, "TS140N", false, true, true, true},
        {166, "RX410X", false, false, false, false},
        {195, "RX410X", false, false, false, false},
        {0, "RX410X", false, false, false, false},
    };
    for (const auto& c : cases) {
        TModelEntry m = DevModelLookup(std::uint16_t(c.code));
        EXPECT_STREQ(m.Name, c.name) << c.code;
        EXPECT_EQ(m.TempCompensation, c.temp) << c.code;
        EXPECT_EQ(m.HasShutter, c.shutter) << c.code;
        EXPECT_EQ(m.AutoDark, c.autoDark) << c.code;
        EXPECT_EQ(m.Rx610tFamily, c.family) << c.code;
    }
    // Version or model: 193 and 194 read gains and matrix at any version, 197 does not.
    EXPECT_TRUE(DevReadsGainsAtOpen(0x101, 193));
    EXPECT_TRUE(DevReadsMatrixAtOpen(0x101, 194));
    // For 197, gains are read from version 0x106 but not at 0x105, and the matrix is not read even
    // at 0x106. For 162, the matrix is read at 0x107 but gains are not at 0x102.
    EXPECT_FALSE(DevReadsGainsAtOpen(0x105, 197));
    EXPECT_TRUE(DevReadsGainsAtOpen(0x106, 197));
    EXPECT_FALSE(DevReadsMatrixAtOpen(0x106, 197));
    EXPECT_TRUE(DevReadsMatrixAtOpen(0x107, 162));
    EXPECT_FALSE(DevReadsGainsAtOpen(0x102, 162));
}

// Every field of the 164-byte values block carries its own value, so a field
// read from the wrong offset shows.
TEST(DeviceBlocks, ResultMapsEveryFieldOfTheValuesBlock) {
    // The unused slots hold large negative values. If the mapper copied any of them into a field,
    // the matching equality check would fail.
    std::vector<std::uint8_t> values(kValuesBlockSize, 0);
    putF(values, 4, 0.3101f);   // x
    putF(values, 8, 0.3162f);   // y
    putF(values, 12, 0.1978f);  // u'
    putF(values, 16, 0.4683f);  // v'
    putU(values, 20, 6504);     // CCT
    putF(values, 24, 95.5f);    // Ra
    for (int i = 0; i < 15; ++i) putF(values, 28 + 4 * i, 80.0f + i);
    putU(values, 88, 12345);      // illuminance
    putF(values, 92, -1.0e6f);    // not used
    putF(values, 96, 0.0011f);    // delta x
    putF(values, 100, -0.0022f);  // delta y
    putF(values, 104, 0.0033f);   // delta u'
    putF(values, 108, -0.0044f);  // delta v'
    putF(values, 112, 1146.9f);   // foot-candles
    putF(values, 116, 0.0456f);   // purity
    putF(values, 120, 571.5f);    // dominant wavelength
    putF(values, 124, -2.0e6f);   // not used
    putF(values, 128, -3.0e6f);   // not used
    putF(values, 132, 212.5f);    // PPFD
    putF(values, 136, 71.25f);    // PFD-R
    putF(values, 140, 88.75f);    // PFD-G
    putF(values, 144, 52.5f);     // PFD-B
    putF(values, 148, -4.0e6f);   // not used
    putF(values, 152, -5.0e6f);   // not used
    putF(values, 156, 0.125f);    // percent flicker (fraction)
    putF(values, 160, -6.0e6f);   // not used

    // The spectrum block carries 6 values, but 380 to 384 spans only 5, so exactly 5 are mapped.
    // The header holds the integration time as a u32 at 4, the peak at 8 and the peak wavelength
    // at 12, with values from offset 16. Raw pixels are u16s from offset 4.
    const int start = 380, end = 384, count = 6, pixels = 4;
    std::vector<std::uint8_t> spectrum(kSpectrumHeaderSize + 4 * count, 0);
    putU(spectrum, 4, 250);
    putF(spectrum, 8, 17.5f);
    putF(spectrum, 12, 452.0f);
    for (int i = 0; i < count; ++i) putF(spectrum, 16 + 4 * i, 0.1f * (i + 1));
    std::vector<std::uint8_t> raw(kRawHeaderSize + 2 * pixels, 0);
    for (int i = 0; i < pixels; ++i) DevPutU16(raw.data(), 4 + 2 * i, std::uint16_t(1000 + i));

    ResultHolder h;
    TMeasureResult* r = h.r;
    // Y is preset to a value that mapping must leave alone.
    r->Yxy[0] = 42.0f;  // Y is not in the block and stays
    ASSERT_TRUE(
        DevMapResult(r, spectrum.data(), count, start, end, values.data(), raw.data(), pixels));
    EXPECT_EQ(r->Yxy[0], 42.0f);
    EXPECT_EQ(r->Yxy[1], 0.3101f);
    EXPECT_EQ(r->Yxy[2], 0.3162f);
    EXPECT_EQ(r->Yupvp[1], 0.1978f);
    EXPECT_EQ(r->Yupvp[2], 0.4683f);
    EXPECT_EQ(r->Cct, 6504u);
    EXPECT_EQ(r->CriRa, 95.5f);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(r->CriR[i], 80.0f + i) << i;
    EXPECT_EQ(r->Lux, 12345.0f);
    EXPECT_EQ(r->DeltaX, 0.0011f);
    EXPECT_EQ(r->DeltaY, -0.0022f);
    EXPECT_EQ(r->DeltaUp, 0.0033f);
    EXPECT_EQ(r->DeltaVp, -0.0044f);
    EXPECT_EQ(r->FootCandles, 1146.9f);
    EXPECT_EQ(r->Purity, 0.0456f);
    EXPECT_EQ(r->DominantWl, 571.5f);
    EXPECT_EQ(r->Ppfd, 212.5f);
    EXPECT_EQ(r->PfdR, 71.25f);
    EXPECT_EQ(r->PfdG, 88.75f);
    EXPECT_EQ(r->PfdB, 52.5f);
    EXPECT_EQ(r->PctFlicker, 0.125f);
    EXPECT_EQ(r->Duv, 0.0f);  // not in the block
    EXPECT_EQ(r->Pfd, 0.0f);

    // Spectrum: end - start + 1 values of the block, scale = peak, step 0.
    EXPECT_EQ(r->Spectrum->Count, 5);
    EXPECT_EQ(r->Spectrum->StartNm, 380.0f);
    EXPECT_EQ(r->Spectrum->EndNm, 384.0f);
    EXPECT_EQ(r->Spectrum->Scale, 17.5f);
    EXPECT_EQ(r->Spectrum->Step, 0.0f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r->Spectrum->Values[i], 0.1f * (i + 1));
    EXPECT_EQ(r->PeakWl, 452.0f);
    EXPECT_EQ(r->PeakValue, 17.5f);
    EXPECT_EQ(r->IntegrationTime, 250);
    EXPECT_EQ(r->RawPixelCount, 4);
    for (int i = 0; i < pixels; ++i) EXPECT_EQ(r->RawPixels[i], 1000 + i);

    // Without the values block every value field is zero again.
    ASSERT_TRUE(DevMapResult(r, spectrum.data(), count, start, end, nullptr, raw.data(), pixels));
    EXPECT_EQ(r->Cct, 0u);
    EXPECT_EQ(r->Lux, 0.0f);
    EXPECT_EQ(r->CriRa, 0.0f);
    for (float v : r->CriR) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(r->Yxy[1], 0.0f);
    EXPECT_EQ(r->Yxy[2], 0.0f);
    EXPECT_EQ(r->Yupvp[1], 0.0f);
    EXPECT_EQ(r->Yupvp[2], 0.0f);
    EXPECT_EQ(r->DeltaX + r->DeltaY + r->DeltaUp + r->DeltaVp, 0.0f);
    EXPECT_EQ(r->FootCandles + r->Purity + r->DominantWl, 0.0f);
    EXPECT_EQ(r->Ppfd + r->PfdR + r->PfdG + r->PfdB, 0.0f);
    EXPECT_EQ(r->PctFlicker, 0.0f);
}

// The refused cases are a count of 1002, which is over the 1001 limit; a range 380 to 390 of 11
// values with only 10 sent; a reversed range; a count of 0; and pixel counts of 0, 1025 and -3.
TEST(DeviceBlocks, ResultMappingRefusesOutOfRangeGeometry) {
    std::vector<std::uint8_t> spectrum(kSpectrumWorkSize, 0);
    std::vector<std::uint8_t> raw(kRawWorkSize + 16, 0);
    ResultHolder h;
    h.r->Cct = 777;
    struct Case {
        int count, start, end, pixels;
    };
    for (Case c : {Case{1002, 0, 1001, 10}, Case{10, 380, 390, 10}, Case{10, 390, 380, 10},
                   Case{0, 0, 0, 10}, Case{10, 380, 389, 0}, Case{10, 380, 389, 1025},
                   Case{10, 380, 389, -3}}) {
        EXPECT_FALSE(DevMapResult(h.r, spectrum.data(), c.count, c.start, c.end, nullptr,
                                  raw.data(), c.pixels));
    }
    // A NaN peak at offset 8 is refused as well. Cct keeps its preset 777 and the spectrum count
    // stays 0, so a refused call writes none of the result.
    putF(spectrum, 8, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(DevMapResult(h.r, spectrum.data(), 10, 380, 389, nullptr, raw.data(), 10));
    EXPECT_EQ(h.r->Cct, 777u);  // untouched
    EXPECT_EQ(h.r->Spectrum->Count, 0);
}

TEST(DeviceBlocks, GainsMatrixClockAndPathBlocks) {
    std::uint8_t g[kGainsBlockSize];
    const float gains[3] = {1.1f, 0.9f, 1.05f};
    // The builder puts the command as a u32 at offset 0. Parsing gives back the three gains and
    // the last value exactly.
    DevBuildGainsBlock(g, 0x13, gains, 0.98f);
    EXPECT_EQ(DevGetU32(g, 0), 0x13u);
    float back[3] = {}, spd = 0;
    ASSERT_TRUE(DevParseGainsBlock(g, back, &spd));
    EXPECT_EQ(back[0], 1.1f);
    EXPECT_EQ(back[2], 1.05f);
    EXPECT_EQ(spd, 0.98f);
    // An infinite value at offset 8 makes parsing fail, and back[1] keeps its 5.0, so a refused
    // block changes no output.
    DevPutF32(g, 8, std::numeric_limits<float>::infinity());
    back[1] = 5.0f;
    EXPECT_FALSE(DevParseGainsBlock(g, back, &spd));
    EXPECT_EQ(back[1], 5.0f);

    // Matrix record: nine doubles with the high half first; a name of 32
    // bytes without terminator is bounded.
    std::uint8_t m[kMatrixBlockSize] = {};
    // The name occupies bytes 8 to 39 and is filled to all 32 bytes, so it has no terminator.
    std::memset(m + 8, 'N', 32);
    m[40 + 32 * 0] = 0;
    for (int i = 0; i < 9; ++i) {
        double d = 0.5 * (i + 1);
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        // Each double is stored as its high 32 bits at 40 + 8i, followed by its low 32 bits.
        DevPutU32(m, 40 + 8 * i, std::uint32_t(bits >> 32));
        DevPutU32(m, 44 + 8 * i, std::uint32_t(bits));
    }
    double mat[9];
    char name[64];
    ASSERT_TRUE(DevParseMatrixBlock(m, mat, name, sizeof name));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(mat[i], 0.5 * (i + 1));
    EXPECT_EQ(std::strlen(name), 32u);
    char small[8];
    // An 8-byte buffer receives 7 characters and a terminator.
    ASSERT_TRUE(DevParseMatrixBlock(m, mat, small, sizeof small));
    EXPECT_STREQ(small, "NNNNNNN");
    // Putting 0x7FF80000 in the high half of the first double turns it into a NaN. The parse is
    // refused and mat[0] keeps -1.0.
    DevPutU32(m, 40, 0x7FF80000);  // NaN
    mat[0] = -1.0;
    EXPECT_FALSE(DevParseMatrixBlock(m, mat, name, sizeof name));
    EXPECT_EQ(mat[0], -1.0);

    std::uint8_t c[kClockBlockSize];
    // Pre-filling with 0xEE shows that the builder itself zeroes bytes 28 to 39 and does not just
    // leave them as found.
    std::memset(c, 0xEE, sizeof c);
    DevBuildClockBlock(c, 0x09, 5, 4, 3, 2, 1, 2026);
    EXPECT_EQ(DevGetU32(c, 0), 0x09u);
    // The arguments after the command land as u32s from offset 4 in the order given: 5 at 4
    // through 1 at 20, then 2026 at 24.
    EXPECT_EQ(DevGetU32(c, 4), 5u);
    EXPECT_EQ(DevGetU32(c, 20), 1u);
    EXPECT_EQ(DevGetU32(c, 24), 2026u);
    for (int i = 28; i < 40; ++i) EXPECT_EQ(c[i], 0) << i;

    std::uint8_t p[kPathBlockSize];
    // The block holds a u16 command at 0, a u16 zero at 2, then UTF-16 characters from 4. The
    // 11-character path puts its terminator at 4 + 2 * 11.
    ASSERT_TRUE(DevBuildPathBlock(p, 0x4002, u"/SYS1/A.CFG"));
    EXPECT_EQ(DevGetU16(p, 0), 0x4002);
    EXPECT_EQ(DevGetU16(p, 2), 0);
    EXPECT_EQ(DevGetU16(p, 4), u'/');
    EXPECT_EQ(DevGetU16(p, 4 + 2 * 11), 0);  // terminator
    std::u16string longest(63, u'x'), tooLong(64, u'x');
    // 63 characters still leave room for the terminator at 4 + 126. 64 characters are refused, and
    // so is an empty path.
    EXPECT_TRUE(DevBuildPathBlock(p, 0x4002, longest.c_str()));
    EXPECT_EQ(DevGetU16(p, 4 + 2 * 63), 0);
    EXPECT_FALSE(DevBuildPathBlock(p, 0x4002, tooLong.c_str()));
    EXPECT_FALSE(DevBuildPathBlock(p, 0x4002, u""));
}

TEST(DeviceBlocks, SubModelInformationFile) {
    struct Case {
        const char* text;
        bool ok;
        int ver, id;
        const char* sn;
    };
    // Each line must end in CRLF, and its value is whatever follows the first colon, whatever the
    // key. Numbers take leading digits after spaces, so "x" or an empty value gives 0 and an
    // overflow gives INT32_MAX. A missing final CRLF, LF-only lines or empty text are refused.
    const Case cases[] = {
        {"Ver:3\r\nID:2\r\nSN:A123\r\n", true, 3, 2, "A123"},
        {"Version:3\r\nIdent:2\r\nSerial:A123\r\n", true, 3, 2, "A123"},  // keys are not compared
        {"Ver: 12abc\r\nID:-4\r\nSN:X:Y\r\n", true, 12, -4, "X:Y"},  // value after the first colon
        {"Ver:x\r\nID:\r\nSN:\r\n", true, 0, 0, ""},
        {"Ver:99999999999\r\nID:1\r\nSN:1\r\n", true, INT32_MAX, 1, "1"},
        {"Ver:3\r\nID:2\r\nSN:A123", false, 0, 0, ""},  // last line without its end
        {"Ver:3\nID:2\nSN:A123\n", false, 0, 0, ""},
        {"", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        // The sentinel values show that a refused file leaves the struct exactly as it was.
        TSubModelInfo info{-7, -7, "keep"};
        EXPECT_EQ(DevParseSubModelInfo(c.text, std::strlen(c.text), &info), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(info.Ver, c.ver) << c.text;
            EXPECT_EQ(info.ID, c.id) << c.text;
            EXPECT_STREQ(info.SN, c.sn) << c.text;
        } else {
            EXPECT_EQ(info.Ver, -7);
            EXPECT_STREQ(info.SN, "keep");
        }
    }
    // A serial longer than the field is cut at 31 characters; a line of more
    // than 139 characters is refused.
    std::string longSn = "Ver:1\r\nID:1\r\nSN:" + std::string(100, 'S') + "\r\n";
    TSubModelInfo info{};
    ASSERT_TRUE(DevParseSubModelInfo(longSn.data(), longSn.size(), &info));
    EXPECT_EQ(std::strlen(info.SN), 31u);
    std::string longLine = "Ver:1\r\nID:1\r\nSN:" + std::string(140, 'S') + "\r\n";
    EXPECT_FALSE(DevParseSubModelInfo(longLine.data(), longLine.size(), &info));
}
