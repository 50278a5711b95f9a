// Spectrum texts that the import once took: each file under tests/bad_input
// is refused and leaves the record as it was.
#include <gtest/gtest.h>

#include <string>

#include "colour/result_ops.h"
#include "metric_spectra.h"

namespace {

TEST(ImportBadInput, FilesAreRefusedAndTheRecordKept) {
    const struct {
        const char* file;
        int unit;
    } cases[] = {
        {"import_zero_wavelength.txt", 1},
        {"import_negative_wavelength.txt", 1},
        {"import_overflow_after_unit.txt", 2},  // 3e38 x 1000 is beyond the float range
        // Wavelengths no instrument measures: a damaged file, whose item would
        // not read back from the measurement file the program writes for it.
        {"import_outside_instruments.txt", 1},
        {"import_below_instruments.txt", 1},
    };
    for (const auto& c : cases) {
        const std::string path8 = std::string(LUMORA_SOURCE_DIR "/tests/bad_input/") + c.file;
        const std::u16string path(path8.begin(), path8.end());
        auto r = metric::newResult();
        r->RawCount = 7;
        r->Spectrum->Count = 3;
        r->Spectrum->Values[0] = 42;
        EXPECT_EQ(SpcImportSpectrumText(path.c_str(), r.get(), 0, c.unit), -1) << c.file;
        EXPECT_EQ(r->RawCount, 7) << c.file;
        EXPECT_EQ(r->Spectrum->Count, 3) << c.file;
        EXPECT_EQ(r->Spectrum->Values[0], 42.0f) << c.file;
    }
    // The same overflow file in its own unit reads.
    const std::string ok8 = LUMORA_SOURCE_DIR "/tests/bad_input/import_overflow_after_unit.txt";
    const std::u16string ok(ok8.begin(), ok8.end());
    auto r = metric::newResult();
    EXPECT_EQ(SpcImportSpectrumText(ok.c_str(), r.get(), 0, 1), 0);
}

}  // namespace
