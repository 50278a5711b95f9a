// The column-setup dialog: the user picks and orders the quantities of a
// page's fixed value columns (its decisions are TColumnSetupRules'). The choice is read from and
// committed to the page's section of the settings file (dialogs/column_settings.h); nothing travels
// in memory. Calling order on every page: SetupKind(k), SetDeviceItems(k, ...), ShowModal(),
// TakeCommitFlag().
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "app/dialogs.h"
#include "app/settings/edition.h"
#include "dialogs/column_setup_rules.h"
#include "dialogs/dialog_messages.h"

class QListWidget;
class QTabWidget;
class QToolButton;
struct TDevice;

// The quantity tables the source lists offer.
const QStringList& BasicQuantityNames();  // 49 names; " X" and " Y" carry a leading blank
const QStringList& PfdQuantityNames();    // 10 names
const QStringList& HclQuantityNames();    // 8 names
// The models with PFD quantities (compared with the model name exactly).
bool HasPfdQuantities(const QByteArray& model);

// Row texts ("  " + name) of the three source lists.
struct TColumnSourceRows {
    QStringList Basic, Pfd, Hcl;
};
// The source lists for a kind: `model` null without an instrument. `unitFlag`
// shows the illuminance entry as "LUX" (true) or "Lv"; `withHcl` false
// leaves the HCL list empty (the edition without it).
TColumnSourceRows ColumnSourceRows(std::uint32_t kind, bool unitFlag, const QByteArray* model,
                                   bool withHcl);

// The button pictures, drawn here: right, left, up, down, cancel, commit
// (32 x 32); `zarel` draws them in that edition's look.
QList<QPixmap> ColumnSetupImages(bool zarel);

// The column-setup dialog: which quantities the data list and files show.
class TOmlexBSet final : public QDialog, public TColumnSetupDialog {
public:
    // Without a message function the main window's look-up (app/dialogs.h)
    // is used.
    explicit TOmlexBSet(QWidget* owner = nullptr, TMessageText messageText = {},
                        int edition = kBuildEdition);

    void Hide() override { hide(); }
    // Stores the kind, sets the caption from the kind's caption key, loads
    // the chosen list from the settings file and sizes it.
    void SetupKind(std::uint32_t kind) override;
    // Stores the kind and rebuilds the source lists for the first connected
    // instrument (null: none); only its model name is read. The PFD-model
    // flag is accepted and changes nothing.
    void SetDeviceItems(std::uint32_t kind, bool unitFlag, const QByteArray* modelName,
                        bool pfdModel) override;
    int ShowModal() override;
    // The commit flag, cleared by the call.
    bool TakeCommitFlag() override;

    std::uint32_t Kind() const { return kind_; }
    // The source list clicked last: 0 Basic, 1 PPFD, 2 HCL.
    int ActiveSourceList() const { return activeSource_; }
    // The selected row of a source list / of the chosen list, or -1 while
    // the list has never been clicked in the program's life.
    int SourceRowIndex(int list) const;
    int ChosenRowIndex() const;

    // Event handlers (also what the buttons and lists call).
    void ssbRightClick();
    void ssbUpClick();
    void ssbDownClick();
    void tbCommitClick();
    void tbCancelClick();
    void slbBSClick();
    void slbPPFDClick();
    void slbHCLClick();
    void slbBasicClick();

    QTabWidget* pgBasicset;
    QWidget* tbsBS;
    QWidget* tbsPPFD;
    QWidget* tbsHCL;  // null in the edition without it
    QListWidget* slbBS;
    QListWidget* slbPPFD;
    QListWidget* slbHCL;  // null in the edition without it
    QListWidget* slbBasic;
    QToolButton* ssbRight;
    QToolButton* ssbLeft;
    QToolButton* ssbUp;
    QToolButton* ssbDown;
    QToolButton* tbCommit;
    QToolButton* tbCancel;

protected:
    void reject() override;

private:
    QListWidget* sourceList(int list) const;
    QString message(const char* key) const;
    void loadColumns();
    void fitChosenList();
    // Shows the rules' chosen rows in the list's items, the selection kept.
    void showChosenRows();
    // Shows a move's refusal, or selects its row.
    void apply(const TColumnSetupMove& move);

    TMessageText messageText_;
    TColumnSetupRules rules_;
    std::uint32_t kind_ = 0;
    int activeSource_ = 0;
    bool committed_ = false;
};

// Clears the two program-wide click flags of the column setup (tests only).
void ResetColumnSetupClicksForTest();
