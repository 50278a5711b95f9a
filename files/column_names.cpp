#include "files/column_names.h"

#include <array>
#include <unordered_map>

#include "app/store/quantity_table.h"

namespace {

struct Variant {
    std::string_view text;
    std::string_view canonical;
};

// The spellings of the list columns. Every other known spelling is a
// quantity's (the file columns of the table of quantities). "Model", "SN",
// "Id", "Time" and "Memo" themselves pass through unchanged.
constexpr std::array kListVariants{
    Variant{"Model Name", "Model"},
    Variant{"Serial Number", "SN"},
    Variant{"ID", "Id"},
};

}  // namespace

std::string NormalizeColumnName(std::string_view name) {
    for (const Variant& v : kListVariants) {
        if (v.text == name) return std::string(v.canonical);
    }
    static const std::unordered_map<std::string_view, std::string_view> quantitySpellings = [] {
        std::unordered_map<std::string_view, std::string_view> m;
        for (const TQuantityRow& row : kQuantityTable)
            for (const char* spelling : row.FileColumns)
                if (spelling) m.emplace(spelling, row.Name);
        return m;
    }();
    const auto it = quantitySpellings.find(name);
    return std::string(it == quantitySpellings.end() ? name : it->second);
}
