/*
 * Checks NormalizeColumnName, which maps each header spelling a file may hold to one canonical
 * name. A single table of spelling and name pairs drives two of the tests: each spelling must give
 * its name, and each name must give itself again. A third test feeds texts outside the table and
 * wants them back byte for byte. Several spellings share one name, as "dx" and "deltax" both give
 * "deltax". A new spelling added to the table is therefore checked both for its mapping and for
 * the stability of its target.
 */
#include "files/column_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<std::string, std::string>;

// Every known spelling and the canonical name it must give.
const std::vector<Pair> kSpellings = {
    {"Model Name", "Model"},
    {"Serial Number", "SN"},
    {"ID", "Id"},
    {"Id", "Id"},
    {"Time", "Time"},
    {"Memo", "Memo"},
    {"I-Time", "I-Time"},
    {"I-Time(us)", "I-Time"},
    {"I-Time(ms)", "I-Time"},
    {"x", "x"},
    {"y", "y"},
    {"u'", "u'"},
    {"v'", "v'"},
    {"x10", "x10"},
    {"y10", "y10"},
    {"u'10", "u'10"},
    {"v'10", "v'10"},
    {"CCT", "CCT"},
    {"CCT(K)", "CCT"},
    {"LUX", "LUX"},
    {"LUX(lx)", "LUX"},
    {"Lv", "Lv"},
    {"Lv(nits)", "Lv"},
    {"LambdaD", "LambdaD"},
    {"LambdaD(nm)", "LambdaD"},
    {"Duv", "Duv"},
    {"dx", "deltax"},
    {"deltax", "deltax"},
    {"dy", "deltay"},
    {"deltay", "deltay"},
    {"du", "deltau'"},
    {"deltau", "deltau'"},
    {"deltau'", "deltau'"},
    {"dv", "deltav'"},
    {"deltav", "deltav'"},
    {"deltav'", "deltav'"},
    {"Purity", "Purity"},
    {"Purity(%)", "Purity"},
    {"fc", "fc"},
    {"CRI", "CRI"},
    {"R1", "R1"},
    {"R2", "R2"},
    {"R3", "R3"},
    {"R4", "R4"},
    {"R5", "R5"},
    {"R6", "R6"},
    {"R7", "R7"},
    {"R8", "R8"},
    {"R9", "R9"},
    {"R10", "R10"},
    {"R11", "R11"},
    {"R12", "R12"},
    {"R13", "R13"},
    {"R14", "R14"},
    {"R15", "R15"},
    {"LambdaP", "LambdaP"},
    {"lambdaP", "LambdaP"},
    {"LambdaP(nm)", "LambdaP"},
    {"LambdaPValue", "LambdaPV"},
    {"LambdaPV", "LambdaPV"},
    {"lambdaPV", "LambdaPV"},
    {"LambdaPValue(mW/m^2)", "LambdaPV"},
    {"PPF", "PPFD"},
    {"PPFD", "PPFD"},
    {"PPFD(400~700nm)", "PPFD"},
    {"PPF-UV", "PFD-UV"},
    {"PFD-UV", "PFD-UV"},
    {"PFD-UV(380~400nm)", "PFD-UV"},
    {"PPF-B", "PFD-B"},
    {"PFD-B", "PFD-B"},
    {"PFD-B(400~500nm)", "PFD-B"},
    {"PPF-G", "PFD-G"},
    {"PFD-G", "PFD-G"},
    {"PFD-G(500~600nm)", "PFD-G"},
    {"PPF-R", "PFD-R"},
    {"PFD-R", "PFD-R"},
    {"PFD-R(600~700nm)", "PFD-R"},
    {"PPF-NIR", "PFD-FR"},
    {"PFD-IR", "PFD-FR"},
    {"PFD-FR", "PFD-FR"},
    {"PFD-FR(700~780nm)", "PFD-FR"},
    {"PFD", "PFD"},
    {"PFD(380~780nm)", "PFD"},
    {"IRR", "IRR"},
    {"IRR(W/m^2)", "IRR"},
    {"Flicker", "Pct Flicker"},
    {"PFlicker", "Pct Flicker"},
    {"Pct Flicker", "Pct Flicker"},
    {"X", "X"},
    {"Y", "Y"},
    {"Z", "Z"},
    {"TLCI", "TLCI"},
    {"CQS", "CQS"},
    {"GAI", "GAI"},
    {"SP-ratio", "S/P"},
    {"S/P", "S/P"},
    {"Rf", "Rf"},
    {"Rg", "Rg"},
    // The temporary log's melanopic column in either unit.
    {"MEL(lx)", "MEL"},
    {"MEL(nits)", "MEL"},
    {"MEL Irradiance", "MEL Irradiance"},
    {"MEL Daylight Lux", "MEL Daylight Lux"},
    {"Rhodopic Lux", "Rhodopic Lux"},
    {"Chloropic Lux", "Chloropic Lux"},
    {"Erythropic Lux", "Erythropic Lux"},
    {"Cyanopic Lux", "Cyanopic Lux"},
    {"Melanopic Lux", "Melanopic Lux"},
    {"Melanopic Ratio", "Melanopic Ratio"},
    {"PFD-B:G ratio", "PFD-B:G ratio"},
    {"PFD-R:FR ratio", "PFD-R:FR ratio"},
    {"BL%", "BL%"},
    {"PFD-custom", "PFD-custom"},
};

// Failures print the spelling, since many spellings share one canonical name.
TEST(ColumnNames, EverySpellingGivesItsCanonicalName) {
    for (const auto& [spelling, canonical] : kSpellings) {
        EXPECT_EQ(NormalizeColumnName(spelling), canonical) << spelling;
    }
}

// Texts outside the table come back as they are: no case folding, no
// trimming, no unit parsing.
TEST(ColumnNames, OtherTextsPassUnchanged) {
    // Near misses of known spellings: other letter case ("cct", "LAMBDAP"), blanks inside or
    // around ("CCT (K)", " CCT"), units not in the table, "MEL" with no unit, and the empty text.
    for (const std::string text : {"Model", "SN", "X", "cct", "CCT (K)", "", "MEL", "M/P",
                                   "BL Ratio", "380nm", "380nm(mW/m^2)", "LAMBDAP", "Lambdap",
                                   " CCT", "CCT ", "lux", "ID ", "Name", "PFD-Custom(380~780nm)"}) {
        // The quotes make leading and trailing blanks and the empty text visible in a failure
        // message.
        EXPECT_EQ(NormalizeColumnName(text), text) << '"' << text << '"';
    }
}

// A canonical name is a fixed point: passing a result through again never
// changes it, so callers may normalise stored names twice.
TEST(ColumnNames, CanonicalNamesAreFixedPoints) {
    // Names reached from other spellings must also give themselves, for example "Pct Flicker",
    // which "Flicker" and "PFlicker" map to.
    for (const auto& [spelling, canonical] : kSpellings) {
        EXPECT_EQ(NormalizeColumnName(canonical), canonical) << canonical;
    }
}

}  // namespace
