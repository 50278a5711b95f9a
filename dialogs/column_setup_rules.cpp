/*
 * Holds the column-setup dialog's chosen names and its three source lists, and applies the arrow
 * buttons to them without widgets. Place, MoveUp and MoveDown check their rows first and return a
 * refusal key with chosen_ untouched; otherwise they change chosen_ and name the row to select
 * next. The moves never change how many names chosen_ holds; NamesToCommit cuts it to the kind's
 * row count.
 */
#include "dialogs/column_setup_rules.h"

#include <algorithm>

#include "dialogs/column_settings.h"

QString TColumnSetupRules::ChosenRowText(int row, const QString& name) {
    return QStringLiteral(" %1. ").arg(row + 1) + name;
}

int TColumnSetupRules::ChosenListHeight(std::uint32_t kind) {
    if (kind == 1 || kind == 2 || kind == 8) return 177;
    if (kind == 4) return 260;
    return 0;
}

QStringList TColumnSetupRules::ChosenRows() const {
    QStringList rows;
    for (int i = 0; i < chosen_.size(); ++i) rows << ChosenRowText(i, chosen_[i]);
    return rows;
}

void TColumnSetupRules::SetSources(const QStringList& basic, const QStringList& pfd,
                                   const QStringList& hcl) {
    sources_[0] = basic;
    sources_[1] = pfd;
    sources_[2] = hcl;
}

TColumnSetupMove TColumnSetupRules::Place(int sourceList, int sourceRow, int chosenRow) {
    // An out-of-range list number is clamped to list 0 or 2 rather than refused.
    const QStringList& source = sources_[std::clamp(sourceList, 0, 2)];
    if (sourceRow < 0 || sourceRow >= source.size())
        return {QStringLiteral("M_SETUP_CHICK_LEFT_WINDOW")};
    if (chosenRow < 0 || chosenRow >= chosen_.size())
        return {QStringLiteral("M_SETUP_CHICK_RIGHT_WINDOW")};
    const QString name = source[sourceRow].trimmed();
    // Names are compared after trimming, so putting a name back into the row that already holds it
    // is refused too.
    if (chosen_.contains(name)) return {QStringLiteral("M_SETUP_ITEM_ALREADY_EXIST")};
    chosen_[chosenRow] = name;
    // After the last row there is no next one, so -1 leaves the selection where it is.
    return {QString(), chosenRow < chosen_.size() - 1 ? chosenRow + 1 : -1};
}

void TColumnSetupRules::swapNames(int a, int b) {
    // Both names are cut to kMaxColumnNameLength as they swap, so a move also shortens an
    // over-long name.
    const QString nameA = chosen_[a].left(kMaxColumnNameLength);
    chosen_[a] = chosen_[b].left(kMaxColumnNameLength);
    chosen_[b] = nameA;
}

TColumnSetupMove TColumnSetupRules::MoveUp(int chosenRow) {
    if (chosenRow < 0 || chosenRow >= chosen_.size())
        return {QStringLiteral("M_SETUP_CHICK_RIGHT_WINDOW")};
    if (chosenRow == 0) return {QStringLiteral("M_SETUP_ITEM_ALREADY_FISRT")};
    swapNames(chosenRow - 1, chosenRow);
    return {QString(), chosenRow - 1};
}

TColumnSetupMove TColumnSetupRules::MoveDown(int chosenRow) {
    if (chosenRow < 0 || chosenRow >= chosen_.size())
        return {QStringLiteral("M_SETUP_CHICK_RIGHT_WINDOW")};
    if (chosenRow == chosen_.size() - 1) return {QStringLiteral("M_SETUP_ITEM_ALREADY_LAST")};
    swapNames(chosenRow, chosenRow + 1);
    return {QString(), chosenRow + 1};
}

QStringList TColumnSetupRules::NamesToCommit(int rowCount) const {
    QStringList names;
    // A rowCount above the list's size gives only the list's names; zero or less gives none.
    for (int i = 0; i < std::min<int>(rowCount, chosen_.size()); ++i)
        names << chosen_[i].left(kMaxColumnNameLength);
    return names;
}
