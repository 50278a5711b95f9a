// The sub-model table: names and angle lists of the multi-position variants
// by the kind that the instrument reports.
#pragma once

#include <QString>
#include <vector>

struct TSubModelKind {
    const char* Name;         // null: the model name is kept (kinds 0, 9 and above)
    std::vector<int> Angles;  // angle per position 1, 2, 3, ...; empty: no angles
};

// The entry of a kind; kinds outside 1..8 give an entry without name or angles.
const TSubModelKind& SubModelKindEntry(int kind);
// Angle node text of a position: "Angle ID: <id> (<angle>°)"; empty when the
// kind has no angles or the position is not in its list.
QString SubModelAngleNodeText(int kind, int position);
