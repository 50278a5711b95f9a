// The bin editor: a modal dialog in which the user builds a bin table, a
// title, quadrangle bins and ellipses, on two panels of which one is shown at
// a time. The binning page owns one, opens it, reads back what changed, and
// saves or loads bin files through it. What the buttons do is in
// binning/bin_editor_rules.h; this is the widget around it.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>
#include <span>
#include <vector>

#include "app/settings/edition.h"
#include "app/window/language_texts.h"
#include "binning/bin_editor_rules.h"
#include "dialogs/dialog_messages.h"

class IniFile;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The five button images (24 x 24) of an edition's look: 0 add, 1 and 2
// unused here, 3 modify, 4 remove.
QList<QPixmap> BinEditorButtonImages(bool zarel);
// The picture beside a panel's editor group: quadrangle bins along the
// Planckian locus (ellipses false) or stepped ellipses.
QPixmap BinEditorPanelPicture(bool ellipses, bool zarel, QSize size);

// The bin editor dialog: quadrangle and ellipse bins of a bin table.
class TBinEdt final : public QDialog {
public:
    // messageText: texts of message keys (default: the main window's in its
    // current language); langFile: the form texts (the bin page hands in the
    // main window's language file; null: the built-in texts).
    explicit TBinEdt(QWidget* owner = nullptr, TMessageText messageText = {},
                     const IniFile* langFile = nullptr, int edition = kBuildEdition);
    ~TBinEdt() override;

    // Stored; applied each time the dialog is shown.
    void SetLanguage(const QString& code) { languageCode_ = code; }
    const QString& LanguageCode() const { return languageCode_; }
    // false: the bin panel, true: the ellipse panel.
    void ShowPanel(bool ellipses);
    // Shows the dialog modally; always ends with QDialog::Accepted.
    int ShowModal();
    // 1 bins changed, 2 ellipses changed (each taken once), else 0.
    int TakeChangeKind() { return table_.TakeChangeKind(); }

    // Replaces the title box text and both lists by the file's table and
    // rebuilds the grids; a file that cannot be opened empties both lists and
    // keeps the title. False when the file cannot be opened or not all of it
    // is a table (what was read stays).
    bool LoadBinFile(const QString& path);
    // Writes the title box text and the given lists as a bin file.
    bool SaveBinFile(const QString& path, std::span<const TBinQuad> bins,
                     std::span<const TBinEllipse> ellipses);
    bool SaveBinFile(const QString& path) { return SaveBinFile(path, Bins(), Ellipses()); }

    // What the page reads after the dialog closed.
    const QString& TitleResult() const { return titleResult_; }
    const std::vector<TBinQuad>& Bins() const { return table_.Bins; }
    const std::vector<TBinEllipse>& Ellipses() const { return table_.Ellipses; }
    bool OverlapAllowed() const { return table_.OverlapAllowed; }

    // Decimal separator of the grid texts and repaired corner texts (the
    // locale's by default).
    void SetDecimalSeparator(char separator);
    char DecimalSeparator() const { return table_.DecimalSeparator; }

    // The form texts of the stored language (done when the dialog is shown).
    void FormShow();
    const std::vector<TComponent>& Components() const { return components_; }

    // Handlers (what the buttons, the check box and the grids call). Grid
    // rows count the header as row 0, as the grids show them.
    void tbBinEdtAddClick();
    void tbBinEdtModifyClick();
    void tbBinEdtDeleteClick();
    void tbElpsEdtAddClick();
    void tbElpsEdtModifyClick();
    void tbElpsEdtDeleteClick();
    void sChkBinEdtOverlapClick();
    void sgBinTlbClick(int row);
    void sgElpsTlbClick(int row);
    void sgBinTlbMouseUp(int row, int column);
    void sgElpsTlbMouseUp(int row, int column);
    void tbBinEdtCloseClick();
    void tbElpsEdtCloseClick();

    // Every way of closing (the close buttons too) ends here: the title box
    // text becomes the title result and the run ends with Accepted.
    void reject() override;

    void RefreshBinGrid();
    void RefreshEllipseGrid();
    void ClearBinEdits();
    void ClearEllipseEdits();

    QWidget* sPnBIN;
    QWidget* sPnElps;
    QGroupBox* gbBinEdt;
    QLabel* lbBinEdtTitle;
    QLineEdit* edtTitle;
    QLabel* lbBinEdtPtName;
    QLineEdit* edtName;
    std::array<QLabel*, 4> lbBinEdtPt;  // lbBinEdtPt1 .. lbBinEdtPt4
    std::array<QLabel*, 4> lbX;         // lbX1 .. lbX4
    std::array<QLabel*, 4> lbY;         // lbY1 .. lbY4
    // edtP1X, edtP1Y, edtP2X ... edtP4Y, edtTitle, edtName
    std::array<QLineEdit*, 10> Edits;
    QPushButton* tbBinEdtAdd;
    QPushButton* tbBinEdtModify;
    QPushButton* tbBinEdtDelete;
    QCheckBox* sChkBinEdtOverlap;
    QTableWidget* sgBinTlb;
    QPushButton* tbBinEdtClose;
    QLabel* sImage1;
    QLabel* sImage3;

    QGroupBox* gbElpsEdt;
    QLabel* lbElpsName;
    QLabel* lbElpsX;
    QLabel* lbElpsY;
    QLabel* lbElpsA;
    QLabel* lbElpsB;
    QLabel* lbElpsAngle;
    QLineEdit* edtElpsName;
    QLineEdit* edtElpsX;
    QLineEdit* edtElpsY;
    QLineEdit* edtElpsA;
    QLineEdit* edtElpsB;
    QLineEdit* edtElpsAngle;
    QPushButton* tbElpsEdtAdd;
    QPushButton* tbElpsEdtModify;
    QPushButton* tbElpsEdtDelete;
    QTableWidget* sgElpsTlb;
    QPushButton* tbElpsEdtClose;
    QLabel* sImage2;
    QLabel* sImage4;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One builder per panel, then the pictures, the text order and the
    // signals.
    void buildBinPanel(const QRect& client);
    void buildEllipsePanel(const QRect& client);
    void showEditionPictures(bool zarel);
    void listComponents();
    void connectControls();
    void showNotice(const TBinEditNotice& notice);
    void binAction(TBinEditNotice (TBinEditorTable::*action)(TBinEditTexts&));
    void ellipseAction(TBinEditNotice (TBinEditorTable::*action)(BinEllipseTexts&));
    TBinEditTexts binEdits() const;
    void setBinEdits(const TBinEditTexts& edits);
    BinEllipseTexts ellipseEdits() const;
    void setEllipseEdits(const BinEllipseTexts& edits);
    void setMarkCell(QTableWidget* grid, int tableRow, bool marked);
    void closeDialog();

    TBinEditorTable table_;
    TMessageText messageText_;
    const IniFile* langFile_;
    QString languageCode_ = QStringLiteral("ENG");
    QString titleResult_;
    std::vector<TComponent> components_;
    bool refilling_ = false;  // a grid is being filled again
};
