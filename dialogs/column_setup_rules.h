// What the column-setup dialog decides, without widgets: the chosen names
// in their numbered rows, placing a source name into a row, moving a name
// up or down, and what the commit writes. The widget shows the rows and
// the selection and shows each refusal's message.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The outcome of an arrow button.
struct TColumnSetupMove {
    QString RefusalKey;  // the "M_..." message of a refusal, empty when done
    int SelectRow = -1;  // the chosen row to select afterwards, -1 to leave it
};

class TColumnSetupRules {
public:
    // The row text of a chosen name: " 1. CCT".
    static QString ChosenRowText(int row, const QString& name);
    // The chosen list's height for a kind (its arrows sit under it); 0 keeps
    // the list as it is.
    static int ChosenListHeight(std::uint32_t kind);

    // The row of a list that a button takes: its selected current row, once
    // the user has clicked that list (in the program's life); else -1.
    static int CountedRow(bool listClicked, bool currentSelected, int currentRow) {
        return listClicked && currentSelected ? currentRow : -1;
    }

    // The chosen names as loaded from the settings file.
    void SetChosen(const QStringList& names) { chosen_ = names; }
    const QStringList& Chosen() const { return chosen_; }
    QStringList ChosenRows() const;
    // The three source lists' row texts (0 Basic, 1 PPFD, 2 HCL).
    void SetSources(const QStringList& basic, const QStringList& pfd, const QStringList& hcl);

    // The right arrow: the source row's name into the chosen row (each -1
    // when its list has no selection that counts). Refused without either
    // row or when the name is already chosen; else the next row is selected.
    TColumnSetupMove Place(int sourceList, int sourceRow, int chosenRow);
    // The up and down arrows swap the names of two neighbouring rows (each
    // cut to the longest name written); refused without a row or at the end.
    TColumnSetupMove MoveUp(int chosenRow);
    TColumnSetupMove MoveDown(int chosenRow);
    // The names a commit writes to COLUMN1..n: as many as the kind has rows
    // and the list holds, each cut to the longest name written.
    QStringList NamesToCommit(int rowCount) const;

private:
    void swapNames(int a, int b);
    QStringList chosen_;
    QStringList sources_[3];
};
