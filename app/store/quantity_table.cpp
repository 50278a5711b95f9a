/*
 * Finds a quantity's row by its exact name, using a hash index built once, at the first call, over
 * the whole table.
 */
#include "app/store/quantity_table.h"

#include <unordered_map>

const TQuantityRow* FindQuantity(std::string_view name) {
    static const std::unordered_map<std::string_view, const TQuantityRow*> index = [] {
        std::unordered_map<std::string_view, const TQuantityRow*> h;
        // The keys view the table's static names, so they stay valid; emplace keeps the first row
        // if a name repeats.
        for (const TQuantityRow& row : kQuantityTable) h.emplace(row.Name, &row);
        return h;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}
