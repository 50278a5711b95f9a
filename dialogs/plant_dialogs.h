// The plant-light dialogs of the measurement view: the choice of a plant
// pigment curve for the spectrum chart, and the wavelength band of
// "PFD-custom". Their texts are fixed, not taken from the language file.
#pragma once

#include <QDialog>

#include "app/settings/pfd_band.h"
#include "dialogs/dialog_messages.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct TSPTankItem;

class TPlantSet final : public QDialog {
public:
    explicit TPlantSet(QWidget* owner = nullptr);
    int ShowModal() { return exec(); }
    // The chosen curve: 0 "Chlorophyll A" .. 4 "Phytochrome A - far red",
    // -1 for none. The close box leaves it as it was.
    int SelectedCurve = -1;

    void StoreSelection();
    void btokClick();     // StoreSelection, close
    void btcloseClick();  // none, close

    QGroupBox* radgPlant;
    QButtonGroup* plantItems;  // ids 0..4 in the order of the items
    QToolButton* btok;
    QToolButton* btclose;
};

// The PFD-custom band. The band itself is the program's (PfdBandInForce() of
// app/settings/pfd_band.h), read by every capture and load.
class TPPFDSET final : public QDialog {
public:
    // Placed with its top-left corner at the centre of `mainWindow` (the
    // main window's frame, which the program hands in; not moved when null).
    explicit TPPFDSET(QWidget* owner = nullptr, QRect mainWindow = {}, TMessageText messages = {});
    int ShowModal() { return exec(); }

    // Both ends of the band in force, read together.
    static TPfdBand Band();
    // Sets the band (the measurement view's default).
    static void SetBand(int startNm, int endNm);

    // The measurement the OK button applies the band to (not owned).
    TSPTankItem* TargetItem = nullptr;
    // Set when a band was applied and the view has not recomputed its list.
    bool RangeChanged = false;

    // Checks the typed band against the item's spectrum; applies it to the
    // item's result and to the program (closing the dialog) or refuses it
    // with the range allowed, or with "the start must be below the end";
    // texts that are no whole numbers are refused with a message. A refused
    // band changes nothing, and the dialog stays open with the typed texts
    // for a correction. Enter in either edit is OK.
    void ApplyRange(TSPTankItem* item);
    void btppfrangeokClick() { ApplyRange(TargetItem); }
    void btppfrangerngClick() { done(1); }

    QLineEdit* edppfstart;
    QLineEdit* edppfend;
    QLabel* Label1;
    QToolButton* btppfrangeok;
    QToolButton* btppfrangerng;

private:
    TMessageText messages_;
};
