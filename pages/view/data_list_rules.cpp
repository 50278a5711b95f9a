/*
 * Steps the grid's font one point within 8..14, and gives each title click inside the open data
 * set's columns the next of ascending and descending.
 */
#include "pages/view/data_list_rules.h"

std::optional<int> TSpDataRules::FontUp(int size) {
    if (size <= kMaxFont - 1) return size + 1;
    return std::nullopt;
}

std::optional<int> TSpDataRules::FontDown(int size) {
    if (size >= kMinFont + 1) return size - 1;
    return std::nullopt;
}

TSpDataSort TSpDataRules::TitleClicked(int column, int fieldCount, bool active) {
    if (!active || column < 0 || column >= fieldCount) return {};
    const TSpDataSort sort{.Sorts = true, .Descending = descendingNext_};
    descendingNext_ = !descendingNext_;
    return sort;
}
