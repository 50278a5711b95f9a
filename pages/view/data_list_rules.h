// What the data list of the measurement view decides without widgets: the
// grid's font size steps and the order a click on a column title gives.
#pragma once

#include <optional>

// The order of the grid after a click on a column title.
struct TSpDataSort {
    bool Sorts = false;       // a column of the data set: sorted on it
    bool Descending = false;  // the order, and the title's mark
};

class TSpDataRules {
public:
    static constexpr int kMinFont = 8;
    static constexpr int kMaxFont = 14;
    // The grid's font one point larger (smaller), held to 8..14; none when
    // it stays as it is.
    static std::optional<int> FontUp(int size);
    static std::optional<int> FontDown(int size);
    // A click on column `column` of a data set with `fieldCount` fields
    // (`active`: open): ascending and descending in turn, one turn for the
    // whole grid; a click outside the columns sorts nothing and keeps the turn.
    TSpDataSort TitleClicked(int column, int fieldCount, bool active);

private:
    bool descendingNext_ = false;
};
