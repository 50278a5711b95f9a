/*
 * Maps the sub-model kind an instrument reports to a name and a list of angles, and formats the
 * angle text of one position from that list.
 */
#include "app/instruments/sub_model.h"

const TSubModelKind& SubModelKindEntry(int kind) {
    static const TSubModelKind kinds[] = {
        {nullptr, {}},
        {"KX-2774", {0, 30, 45, 60}},
        {"KX-2764", {0, 30, 45, 60}},
        {"KX-2773", {0, 60, -60}},
        {"PWL-2760", {}},
        {"KX-2770B", {}},
        {"KX-2764-5", {0, 15, 30, 45, 60}},
        {"KX-2764-6", {0, 15, 30, 45, 60, 75}},
        {"KX-2764-5", {0, 30, 45, 60, 75}},
    };
    // Entry 0 is the empty one and stands in for any kind outside 1..8, so 0, 9 and -1 all give no
    // name and no angles.
    if (kind < 1 || kind > 8) return kinds[0];
    return kinds[kind];
}

// Kind 3 has the angles {0, 60, -60}, so position 3 gives "Angle ID: 3 (-60°)". Position 4 of kind
// 3, or any position of kind 4 (no angles), gives an empty text.
QString SubModelAngleNodeText(int kind, int position) {
    const TSubModelKind& entry = SubModelKindEntry(kind);
    if (entry.Angles.empty() || position < 1 || position > static_cast<int>(entry.Angles.size()))
        return QString();
    // The instrument's texts carry the degree sign of its code page; shown
    // here as the same character.
    return QStringLiteral("Angle ID: %1 (%2\u00B0)").arg(position).arg(entry.Angles[position - 1]);
}
