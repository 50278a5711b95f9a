// Helpers of the bin tests: records, the checked-in tables and a scratch folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bins/bin_file.h"

// corners holds x,y pairs in P order: corners[2i] and corners[2i+1] become P[i].
inline TBinQuad makeQuad(const char* name, std::array<float, 8> corners) {
    TBinQuad q;
    SetBinName(q.Name, name);
    for (int i = 0; i < 4; ++i) q.P[i] = {corners[2 * i], corners[2 * i + 1]};
    return q;
}

inline TBinEllipse makeEllipse(const char* name, float cx, float cy, float a, float b,
                               float angle) {
    TBinEllipse e;
    SetBinName(e.Name, name);
    e.Cx = cx;
    e.Cy = cy;
    e.A = a;
    e.B = b;
    e.Angle = angle;
    return e;
}

inline std::filesystem::path binDataPath(const char* name) {
    // LUMORA_SOURCE_DIR must be defined by the build; the path is the source tree's
    // tests/bins/data folder plus name.
    return std::filesystem::path(LUMORA_SOURCE_DIR) / "tests/bins/data" / name;
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::string bytes;
    // A failed read records a test failure but still returns what is in bytes, so the calling test
    // keeps running.
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    // Binary mode writes the \r\n sequences byte for byte; write errors are not checked.
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for each test, removed afterwards.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The name joins the suite, test name and process id, so each test, and each concurrently
        // running process, gets its own folder.
        path_ = std::filesystem::temp_directory_path() /
                ("lumora_bins_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                 std::to_string(::getpid()));
        // Leftovers from an earlier run under the same name are removed before the folder is
        // created afresh.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload reports failure in ec instead of throwing, so the destructor
        // cannot throw.
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};
