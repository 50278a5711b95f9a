// The compiled standard tables: transcription, layouts, telling values.
#include "colour/std_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "colour/data/raw_tables.h"
#include "colour/interpolation.h"

using namespace lumora_data;

namespace {

// Rows of a standard table file (the numbers after the '#' header and the
// column-name line), parsed independently of the build-time generator.
std::vector<std::vector<float>> readStagedTable(const std::string& name) {
    // Blank lines and '#' lines are skipped, the first remaining line is taken as the column
    // names, and each further line is split on tabs. A missing file yields no rows, which the
    // row-count assertion then reports.
    std::vector<std::vector<float>> rows;
    std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/colour/data/" + name + ".tsv");
    std::string line;
    bool header = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            header = true;
            continue;
        }
        std::vector<float> row;
        std::istringstream fields(line);
        std::string f;
        while (std::getline(fields, f, '\t')) row.push_back(std::strtof(f.c_str(), nullptr));
        rows.push_back(row);
    }
    return rows;
}

// One compiled two-dimensional array, flattened, together with the first-column grid it is
// expected to follow.
struct RawTable {
    const char* name;
    const float* data;
    int rows;
    int columns;
    float first;  // first column: first value and step (0: not evenly spaced)
    float step;
};

// R and C are deduced from the array type, so the row and column counts always match the compiled
// data.
template <int R, int C>
RawTable raw(const char* name, const float (&data)[R][C], float first, float step) {
    // A two-dimensional array is stored row-major, so element (i, c) sits at i * columns + c in
    // the flattened pointer.
    return {name, &data[0][0], R, C, first, step};
}

// Built once on first call; Robertson's first and step of 0 switch off the grid check for that
// table.
const std::vector<RawTable>& rawTables() {
    static const std::vector<RawTable> tables = {
        raw("alphaopic_cie_s026_1nm", kData_alphaopic_cie_s026_1nm, 380, 1),
        raw("cie1931_2deg_1nm", kData_cie1931_2deg_1nm, 360, 1),
        raw("cie1931_2deg_5nm_4dp", kData_cie1931_2deg_5nm_4dp, 380, 5),
        raw("cie1931_spectral_locus_1nm", kData_cie1931_spectral_locus_1nm, 380, 1),
        raw("cie1964_10deg_1nm", kData_cie1964_10deg_1nm, 360, 1),
        raw("cie_a_5nm", kData_cie_a_5nm, 300, 5),
        raw("cie_c_5nm", kData_cie_c_5nm, 320, 5),
        raw("cie_d50_5nm", kData_cie_d50_5nm, 300, 5),
        raw("cie_d55_5nm", kData_cie_d55_5nm, 300, 5),
        raw("cie_d65_5nm", kData_cie_d65_5nm, 300, 5),
        raw("cie_d75_5nm", kData_cie_d75_5nm, 300, 5),
        raw("cie_f1_f12_5nm", kData_cie_f1_f12_5nm, 380, 5),
        raw("cqs_vs1_15_5nm", kData_cqs_vs1_15_5nm, 380, 5),
        raw("cri_tcs01_14_5nm_3dp", kData_cri_tcs01_14_5nm_3dp, 360, 5),
        raw("cri_tcs15_skin_5nm", kData_cri_tcs15_skin_5nm, 360, 5),
        raw("daylight_s0_s1_s2", kData_daylight_s0_s1_s2, 300, 5),
        raw("judd_vos_1978_2deg_5nm", kData_judd_vos_1978_2deg_5nm, 380, 5),
        raw("robertson_isotemperature", kData_robertson_isotemperature, 0, 0),
        raw("scotopic_vprime_1nm", kData_scotopic_vprime_1nm, 380, 1),
        raw("tlci_camera_5nm", kData_tlci_camera_5nm, 380, 5),
        raw("tlci_patches_5nm", kData_tlci_patches_5nm, 380, 5),
        raw("tm30_ces99_5nm", kData_tm30_ces99_5nm, 380, 5),
    };
    return tables;
}

// Value of a table at a wavelength, divided by its scale.
float valueAt(const TSpectrum* s, float nm) {
    float v = 0;
    SpcValueAt(s, &v, nm);
    return v;
}

}  // namespace

// Every compiled number equals its published table file, and every table
// lies on the grid the engine assumes.
TEST(StdTables, CompiledDataEqualsStagedFilesOnTheirGrids) {
    // For every table, the row count, the column count and each value are checked against the
    // file, and then the wavelength grid.
    for (const RawTable& t : rawTables()) {
        SCOPED_TRACE(t.name);
        std::vector<std::vector<float>> staged = readStagedTable(t.name);
        ASSERT_EQ(static_cast<int>(staged.size()), t.rows);
        for (int i = 0; i < t.rows; ++i) {
            ASSERT_EQ(static_cast<int>(staged[i].size()), t.columns) << "row " << i;
            for (int c = 0; c < t.columns; ++c)
                ASSERT_EQ(t.data[i * t.columns + c], staged[i][c])
                    << "row " << i << " column " << c;
            // The first column must follow the grid; for cie_a_5nm, row 10 must read 300 + 10 × 5
            // = 350.
            if (t.step > 0) {
                ASSERT_FLOAT_EQ(t.data[i * t.columns], t.first + i * t.step) << "row " << i;
            }
        }
    }
}

// Each table's count, range and scale as the lookups see them.
TEST(StdTables, SpectrumLayouts) {
    struct Case {
        const char* what;
        const TSpectrum* s;
        int count;
        float start, end, scale;
    };
    // The step follows from the count and range: Judd-Vos is (825 − 380) / 89 = 5, RX160N1 is (776
    // − 380) / 33 = 12, and the brightener is 110 / 13 ≈ 8.46 nm.
    std::vector<Case> cases = {
        {"1931 x", SpcObserverTable(kObserverCie1931, 0), 471, 360, 830, 1},
        {"1931 z", SpcObserverTable(kObserverDefault, 2), 471, 360, 830, 1},
        {"1964 y", SpcObserverTable(kObserverCie1964, 1), 471, 360, 830, 1},
        {"Judd-Vos y", SpcObserverTable(kObserverJuddVos1978, 1), 90, 380, 825, 1},
        {"A", SpcIlluminantTable(kIlluminantA), 107, 300, 830, 100},
        {"C", SpcIlluminantTable(kIlluminantC), 93, 320, 780, 100},
        {"D50", SpcIlluminantTable(kIlluminantD50), 107, 300, 830, 100},
        {"D55", SpcIlluminantTable(kIlluminantD55), 95, 360, 830, 100},
        {"D65", SpcIlluminantTable(kIlluminantD65), 107, 300, 830, 100},
        {"D75", SpcIlluminantTable(kIlluminantD75), 95, 360, 830, 100},
        {"E", SpcIlluminantTable(kIlluminantE), 421, 360, 780, 1},
        {"F1", SpcIlluminantTable(kIlluminantF1), 107, 300, 830, 20},
        {"F12", SpcIlluminantTable(kIlluminantF12), 107, 300, 830, 20},
        {"xenon", SpcIlluminantTable(kIlluminantXenon), 95, 325, 795, 1},
        {"RX160N", SpcIlluminantTable(kIlluminantRx160n), 401, 380, 780, 1},
        {"RX160N1", SpcIlluminantTable(kIlluminantRx160n1), 34, 380, 776, 1},
        {"TCS01", SpcSampleTable(TSampleSetId::Tcs, 0), 95, 360, 830, 1},
        {"TCS15", SpcSampleTable(TSampleSetId::Tcs, 14), 95, 360, 830, 1},
        {"VS1", SpcSampleTable(TSampleSetId::Cqs, 0), 95, 360, 830, 1},
        {"VS15", SpcSampleTable(TSampleSetId::Cqs, 14), 95, 360, 830, 1},
        {"camera b", SpcSampleTable(TSampleSetId::TlciCamera, 2), 77, 380, 760, 1},
        {"patch 24", SpcSampleTable(TSampleSetId::TlciPatch, 23), 77, 380, 760, 1},
        {"CES99", SpcSampleTable(TSampleSetId::Tm30, 98), 81, 380, 780, 1},
        {"melanopic", SpcSampleTable(TSampleSetId::Melanopic, 0), 401, 380, 780, 1},
        {"cyanopic", SpcAlphaOpicTable(TAlphaOpic::Cyanopic), 401, 380, 780, 1},
        {"erythropic", SpcAlphaOpicTable(TAlphaOpic::Erythropic), 401, 380, 780, 1},
        {"V", SpcPhotopicTable(), 471, 360, 830, 1},
        {"V'", SpcScotopicTable(), 401, 380, 780, 1},
        {"brightener", SpcBrightenerStimulationTable(), 14, 300, 410, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.s, nullptr);
        EXPECT_EQ(c.s->Count, c.count);
        EXPECT_EQ(c.s->StartNm, c.start);
        EXPECT_EQ(c.s->EndNm, c.end);
        EXPECT_EQ(c.s->Scale, c.scale);
        // Span and Step are the table's own from the start: nobody needs to
        // write them into a shared table before reading it.
        EXPECT_EQ(c.s->Span, c.end - c.start);
        EXPECT_FLOAT_EQ(c.s->Step, (c.end - c.start) / (c.count - 1));
    }
    EXPECT_EQ(SpcSampleTableCount(TSampleSetId::Tcs), 15);
    EXPECT_EQ(SpcSampleTableCount(TSampleSetId::Cqs), 15);
    EXPECT_EQ(SpcSampleTableCount(TSampleSetId::TlciCamera), 3);
    EXPECT_EQ(SpcSampleTableCount(TSampleSetId::TlciPatch), 24);
    EXPECT_EQ(SpcSampleTableCount(TSampleSetId::Tm30), 99);
    EXPECT_EQ(SpcSampleTableCount(TSampleSetId::Melanopic), 1);
    // Each accessor gives null outside its range: sample index 15 or −1, set id 6, alpha-opic kind
    // 5, or observer function 3.
    EXPECT_EQ(SpcSampleTable(TSampleSetId::Tcs, 15), nullptr);
    EXPECT_EQ(SpcSampleTable(TSampleSetId::Tm30, -1), nullptr);
    EXPECT_EQ(SpcSampleTable(static_cast<TSampleSetId>(6), 0), nullptr);
    EXPECT_EQ(SpcAlphaOpicTable(static_cast<TAlphaOpic>(5)), nullptr);
    EXPECT_EQ(SpcObserverTable(kObserverCie1931, 3), nullptr);
}

TEST(StdTables, ObserverTellingValues) {
    // The 1-nm observer tables start at 360 nm, so 555 nm is index 195; y-bar of 1931 is exactly 1
    // there, and the 1964 one is not.
    EXPECT_EQ(SpcObserverTable(kObserverCie1931, 1)->Values[555 - 360], 1.0f);
    EXPECT_EQ(SpcObserverTable(kObserverCie1964, 1)->Values[555 - 360], 0.99911f);
    // z-bar of the 1931 observer is 0 from 650 nm on.
    const TSpectrum* z = SpcObserverTable(kObserverCie1931, 2);
    for (int w = 650; w <= 830; ++w) EXPECT_EQ(z->Values[w - 360], 0.0f) << w;
    EXPECT_GT(z->Values[649 - 360], 0.0f);
    // The photopic function is the very same record as the 1931 y-bar, compared by address.
    EXPECT_EQ(SpcPhotopicTable(), SpcObserverTable(kObserverCie1931, 1));

    const TCmf5nmTable& cmf = SpcCie1931Cmf5nm();
    // The 5-nm table starts at 380 nm, so row (555 − 380) / 5 = 35 holds 555 nm.
    EXPECT_EQ(cmf.Rows[(555 - 380) / 5][1], 1.0f);
    EXPECT_EQ(cmf.Rows[(395 - 380) / 5][0], 0.0076f);
    // Row 80 is 380 + 80 × 5 = 780 nm, where all three functions round to 0 at four decimals.
    for (int f = 0; f < 3; ++f) EXPECT_EQ(cmf.Rows[80][f], 0.0f);
    // Four decimals: each 5-nm value is the 1-nm table's value rounded.
    for (int i = 0; i < TCmf5nmTable::kRows; ++i)
        for (int f = 0; f < 3; ++f)
            EXPECT_NEAR(cmf.Rows[i][f], SpcObserverTable(kObserverCie1931, f)->Values[20 + 5 * i],
                        0.00005001)
                << i << " " << f;
}

// Reading the 5-nm tables through the lookups on their stored grid: the
// illuminants normalised to 560 nm read 1 there, F tables are 0 outside
// 380-780 nm, C keeps its published level.
TEST(StdTables, IlluminantTablesReadOnTheirGrid) {
    // valueAt divides by the table's scale of 100, so a table normalised to 100 at 560 nm reads 1
    // there.
    for (TIlluminantType code :
         {kIlluminantA, kIlluminantD50, kIlluminantD55, kIlluminantD65, kIlluminantD75})
        EXPECT_NEAR(valueAt(SpcIlluminantTable(code), 560), 1.0f, 1e-6) << code;
    EXPECT_NEAR(valueAt(SpcIlluminantTable(kIlluminantC), 560), 1.053f, 1e-6);
    // 562 nm lies between row 52 (300 + 52 × 5 = 560) and row 53 (565), 2/5 of the way along,
    // giving weights 0.6 and 0.4 and then division by the scale of 100.
    EXPECT_NEAR(valueAt(SpcIlluminantTable(kIlluminantD65), 562),
                (0.6f * kData_cie_d65_5nm[52][1] + 0.4f * kData_cie_d65_5nm[53][1]) / 100, 1e-6);
    for (TIlluminantType code = kIlluminantF1; code <= kIlluminantF12; ++code) {
        const TSpectrum* f = SpcIlluminantTable(code);
        // The F tables run from 300 nm: indices 0-15 are 300-375 nm and 97-106 are 785-830 nm, and
        // both ranges are padded with 0.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(f->Values[i], 0.0f);
        for (int i = 97; i < 107; ++i) EXPECT_EQ(f->Values[i], 0.0f);
        // Index 16 is 380 nm, the published row 0. The column is code − F1 + 1 because column 0
        // holds the wavelength.
        EXPECT_EQ(f->Values[16], kData_cie_f1_f12_5nm[0][code - kIlluminantF1 + 1]);
        EXPECT_EQ(f->Values[96], kData_cie_f1_f12_5nm[80][code - kIlluminantF1 + 1]);
    }
    // Codes that select another code's table, and codes without a table.
    EXPECT_EQ(SpcIlluminantTable(kIlluminantDefault), SpcIlluminantTable(kIlluminantD50));
    EXPECT_EQ(SpcIlluminantTable(kIlluminantNone), SpcIlluminantTable(kIlluminantE));
    EXPECT_EQ(SpcIlluminantTable(kIlluminantCustom), nullptr);
    EXPECT_EQ(SpcIlluminantTable(kIlluminantDaylight), nullptr);
    EXPECT_EQ(SpcIlluminantTable(kIlluminantPlanckian), nullptr);
    EXPECT_EQ(SpcIlluminantTable(27), nullptr);
    // D55 and D75 start at 360 nm of the published 300-830 nm tables.
    EXPECT_EQ(SpcIlluminantTable(kIlluminantD55)->Values[0], kData_cie_d55_5nm[12][1]);
    // Index 94 of D75 is 830 nm, the last published row, 106.
    EXPECT_EQ(SpcIlluminantTable(kIlluminantD75)->Values[94], kData_cie_d75_5nm[106][1]);
}

// The tables built from a few known points: those points hold, the highest
// value is the given one, nothing is negative.
TEST(StdTables, LeastTablesKeepTheirKnownPoints) {
    struct Point {
        float nm, value;
    };
    struct Case {
        const char* what;
        const TSpectrum* s;
        std::vector<Point> points;
        Point highest;
    };
    // The brightener's highest point is the eighth step of 110/13 nm, about 367.7 nm.
    const float brightenerPeak = 300.0f + 8.0f * 110.0f / 13.0f;
    std::vector<Case> cases = {
        {"xenon",
         SpcIlluminantTable(kIlluminantXenon),
         {{325, 0.220794f}, {560, 1.0819f}, {795, 0.309978f}},
         {415, 1.5964f}},
        {"RX160N",
         SpcIlluminantTable(kIlluminantRx160n),
         {{380, 0.0158f}, {560, 0.4077f}, {780, 0.0045f}},
         {449, 0.9981f}},
        {"RX160N1",
         SpcIlluminantTable(kIlluminantRx160n1),
         {{380, 0.0158f}, {560, 0.4077f}, {776, 0.0049f}},
         {452, 0.9401f}},
        {"brightener",
         SpcBrightenerStimulationTable(),
         {{300, 0}, {410, 0}},
         {brightenerPeak, 0.551f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rounds to the nearest grid index; RX160N1 at 560 nm gives (560 − 380) / 12 = 15.
        auto index = [&](float nm) {
            return static_cast<int>(std::lround((nm - c.s->StartNm) / c.s->Step));
        };
        for (const Point& p : c.points)
            EXPECT_NEAR(c.s->Values[index(p.nm)], p.value, 1e-6) << p.nm;
        // A strict > keeps the first index of equal maxima, so a flat top must begin at the given
        // wavelength.
        int top = 0;
        for (int i = 0; i < c.s->Count; ++i) {
            EXPECT_GE(c.s->Values[i], 0.0f);
            if (c.s->Values[i] > c.s->Values[top]) top = i;
        }
        EXPECT_EQ(top, index(c.highest.nm));
        EXPECT_NEAR(c.s->Values[top], c.highest.value, 1e-6);
    }
}

TEST(StdTables, ColourSampleTables) {
    // TCS15 (skin): zero at 360-375 and 785-830 nm, otherwise this list.
    const float skin[81] = {
        0.13f, 0.14f, 0.15f, 0.15f, 0.16f, 0.16f, 0.16f, 0.17f, 0.17f, 0.18f, 0.18f, 0.19f,
        0.20f, 0.21f, 0.22f, 0.23f, 0.24f, 0.24f, 0.25f, 0.25f, 0.26f, 0.26f, 0.27f, 0.28f,
        0.28f, 0.29f, 0.30f, 0.30f, 0.30f, 0.29f, 0.28f, 0.28f, 0.27f, 0.28f, 0.28f, 0.29f,
        0.29f, 0.29f, 0.29f, 0.28f, 0.29f, 0.31f, 0.35f, 0.40f, 0.44f, 0.47f, 0.49f, 0.51f,
        0.52f, 0.54f, 0.54f, 0.55f, 0.56f, 0.57f, 0.57f, 0.58f, 0.58f, 0.59f, 0.59f, 0.59f,
        0.60f, 0.60f, 0.61f, 0.61f, 0.61f, 0.61f, 0.62f, 0.62f, 0.62f, 0.62f, 0.62f, 0.61f,
        0.61f, 0.61f, 0.61f, 0.61f, 0.61f, 0.61f, 0.61f, 0.61f, 0.61f};
    const TSpectrum* tcs15 = SpcSampleTable(TSampleSetId::Tcs, 14);
    for (int i = 0; i < 95; ++i) {
        // Indices 4-84 are 380-780 nm, the 81 listed values; the rest are 0.
        float expected = (i >= 4 && i <= 84) ? skin[i - 4] : 0.0f;
        EXPECT_EQ(tcs15->Values[i], expected) << 360 + 5 * i;
    }
    // TCS01-14: the three decimals CIE 13.3 publishes, value for value.
    std::vector<std::vector<float>> threeDecimals = readStagedTable("cri_tcs01_14_5nm_3dp");
    ASSERT_EQ(threeDecimals.size(), 95u);
    for (int k = 0; k < 14; ++k) {
        const TSpectrum* s = SpcSampleTable(TSampleSetId::Tcs, k);
        for (int i = 0; i < 95; ++i)
            EXPECT_EQ(s->Values[i], threeDecimals[i][k + 1]) << k << " " << i;
    }
    // CQS: 360-375 nm hold the first published (380-nm) value.
    for (int k = 0; k < 15; ++k) {
        const TSpectrum* s = SpcSampleTable(TSampleSetId::Cqs, k);
        // CQS indices 0-3 are 360-375 nm and repeat the 380-nm row 0; index 94 is 830 nm,
        // published row 90 (380 + 90 × 5).
        for (int i = 0; i < 4; ++i) EXPECT_EQ(s->Values[i], kData_cqs_vs1_15_5nm[0][k + 1]);
        EXPECT_EQ(s->Values[94], kData_cqs_vs1_15_5nm[90][k + 1]);
    }
    // TLCI camera curves each sum to 1.
    for (int k = 0; k < 3; ++k) {
        const TSpectrum* s = SpcSampleTable(TSampleSetId::TlciCamera, k);
        double sum = 0;
        for (int i = 0; i < s->Count; ++i) sum += s->Values[i];
        // Summed over the table's own 77 points, not over a resampled grid.
        EXPECT_NEAR(sum, 1.0, 2e-6) << k;
    }
    // CES99 is column 99 because column 0 is the wavelength; index 80 is 780 nm.
    EXPECT_EQ(SpcSampleTable(TSampleSetId::Tm30, 98)->Values[80], kData_tm30_ces99_5nm[80][99]);
    EXPECT_EQ(SpcSampleTable(TSampleSetId::TlciPatch, 23)->Values[0],
              kData_tlci_patches_5nm[0][24]);
}

TEST(StdTables, ScotopicAndAlphaOpicFunctions) {
    const TSpectrum* vp = SpcScotopicTable();
    EXPECT_EQ(vp->Values[0], 0.000589f);
    // The scotopic function reaches exactly 1 on three neighbouring wavelengths, 506-508 nm.
    for (int w = 506; w <= 508; ++w) EXPECT_EQ(vp->Values[w - 380], 1.0f);

    // Melanopic: the published telling rows (5 significant figures).
    const TSpectrum* mel = SpcAlphaOpicTable(TAlphaOpic::Melanopic);
    const float rows[][2] = {{380, 0.0009182f}, {450, 0.553715f}, {490, 1.0f},
                             {510, 0.862888f},  {545, 0.279135f}, {570, 0.0587013f},
                             {600, 0.0050669f}};
    for (const auto& r : rows) {
        // Index is wavelength − 380. The relative tolerance of 5e-5 matches five significant
        // figures.
        float v = mel->Values[static_cast<int>(r[0] - 380)];
        EXPECT_NEAR(v, r[1], r[1] * 5e-5) << r[0];
    }
    // Every function is the published 1-nm table as it stands, peaking at 1
    // at these wavelengths.
    const struct {
        TAlphaOpic kind;
        int peakNm;
    } peaks[] = {{TAlphaOpic::Cyanopic, 448},
                 {TAlphaOpic::Melanopic, 490},
                 {TAlphaOpic::Rhodopic, 506},
                 {TAlphaOpic::Chloropic, 541},
                 {TAlphaOpic::Erythropic, 569}};
    for (const auto& p : peaks) {
        const TSpectrum* s = SpcAlphaOpicTable(p.kind);
        ASSERT_EQ(s->Count, 401);
        int top = 0;
        // Strict >, so with a flat top the peak reported is the first wavelength at 1.
        for (int i = 0; i < 401; ++i)
            if (s->Values[i] > s->Values[top]) top = i;
        EXPECT_EQ(380 + top, p.peakNm);
        EXPECT_EQ(s->Values[top], 1.0f);
    }
    // Values between the 5-nm rows are the published ones, not a line
    // between them (melanopic 401 nm, 0.013077 in the table).
    EXPECT_NEAR(mel->Values[401 - 380], 0.013077f, 1e-9f);
}

// An equal-energy spectrum gives each alpha-opic equivalent illuminance equal
// to its photopic illuminance: 0.683 x factor x sum of the function resampled
// to 1 nm over 380-780 nm, against 0.683 x the sum of V(lambda) over
// 360-800 nm (the photopic illuminance of the engine).
TEST(StdTables, AlphaOpicFactorsBalanceAnEqualEnergySpectrum) {
    double photopic = 0;
    // The 1931 y-bar from 360 nm, so index w − 360, summed over 360-800 nm as the engine's
    // photopic illuminance is.
    for (int w = 360; w <= 800; ++w) photopic += 0.683 * SpcPhotopicTable()->Values[w - 360];
    for (TAlphaOpic kind : {TAlphaOpic::Cyanopic, TAlphaOpic::Melanopic, TAlphaOpic::Rhodopic,
                            TAlphaOpic::Chloropic, TAlphaOpic::Erythropic}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TSpectrum oneNm;
        // Resampled onto a 1-nm grid over 380-780 nm before summing.
        SpcBuildSpectrum(&oneNm, SpcAlphaOpicTable(kind), 1.0f);
        ASSERT_EQ(oneNm.Count, 401);
        double sum = 0;
        for (int w = 380; w <= 780; ++w) sum += valueAt(&oneNm, static_cast<float>(w));
        // An equal-energy spectrum of 1 per nm makes the weighted sum just the function's own sum,
        // so the equivalent illuminance over the photopic one should be 1.
        double equivalent = sum * 0.683 * SpcAlphaOpicFactor(kind);
        double tolerance = kind == TAlphaOpic::Melanopic ? 5e-4 : 1e-4;
        EXPECT_NEAR(equivalent / photopic, 1.0, tolerance);
    }
    EXPECT_DOUBLE_EQ(SpcAlphaOpicFactor(TAlphaOpic::Melanopic), 1.21834119129943);
    // An alpha-opic kind outside the five gives a factor of 0 rather than failing.
    EXPECT_EQ(SpcAlphaOpicFactor(static_cast<TAlphaOpic>(7)), 0.0);
}

TEST(StdTables, SpectralLocusAndRobertsonLines) {
    const TSpectralLocus& locus = SpcSpectralLocus();
    EXPECT_EQ(locus.Count, 401);
    EXPECT_EQ(locus.FirstNm, 380);
    EXPECT_EQ(locus.LastNm, 780);
    EXPECT_NEAR(locus.X[0], 0.17411f, 5e-6);
    EXPECT_NEAR(locus.Y[0], 0.00496f, 5e-6);
    EXPECT_NEAR(locus.X[400], 0.73469f, 5e-6);
    EXPECT_NEAR(locus.Y[400], 0.26531f, 5e-6);
    // Index 401 lies past Count, and its slot holds 0.
    EXPECT_EQ(locus.X[401], 0.0f);
    EXPECT_EQ(locus.Y[401], 0.0f);
    // Each point is the chromaticity of the observer at that wavelength.
    for (int w = 380; w <= 700; w += 40) {
        float x = SpcObserverTable(kObserverCie1931, 0)->Values[w - 360];
        float y = SpcObserverTable(kObserverCie1931, 1)->Values[w - 360];
        float z = SpcObserverTable(kObserverCie1931, 2)->Values[w - 360];
        EXPECT_NEAR(locus.X[w - 380], x / (x + y + z), 1e-6) << w;
        EXPECT_NEAR(locus.Y[w - 380], y / (x + y + z), 1e-6) << w;
    }

    const TRobertsonLine* lines = SpcRobertsonLines();
    std::uint32_t mired = 0;
    for (int i = 0; i < kRobertsonLineCount; ++i) {
        EXPECT_EQ(lines[i].Mired, mired) << i;
        mired += mired < 100 ? 10 : 25;
    }
    EXPECT_EQ(lines[0].U, 0.18006f);
    EXPECT_EQ(lines[0].V, 0.26352f);
    EXPECT_EQ(lines[0].T, -0.24341f);
    EXPECT_EQ(lines[30].Mired, 600u);
    EXPECT_EQ(lines[30].U, 0.33724f);
    EXPECT_EQ(lines[30].V, 0.36051f);
    EXPECT_EQ(lines[30].T, -116.45f);
}
