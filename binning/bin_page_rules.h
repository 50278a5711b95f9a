// What the binning page decides without widgets: whether a file holds a bin
// table, the names it saves under, the texts of its value labels and
// classification result, and (TBinPageRules) what its buttons, menus and
// boxes do, with the state the page shows (TBinPageView).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "binning/capture_page_rules.h"

struct TBinTankItem;
struct TColumnRead;
struct TLineRefusal;

// Whether the bytes are a bin table text: some line (ended by CR LF, LF or
// CR) is the ellipse header (IsBinHeaderLine). A title or bin name that
// begins with "CCT" does not stop the search.
bool IsBinTableText(std::string_view bytes);

// The path with its extension changed to ".xls" and "BIN_" put in front of
// its file name ("d/a.txt" -> "d/BIN_a.xls", "BIN_a.xls" -> "BIN_BIN_a.xls").
QString InsertBinPrefix(const QString& path);
// The path with its extension changed to `extension` (".jpg"); a path whose
// file name has no extension gets it appended.
QString ChangeFileExtension(const QString& path, const QString& extension);

// One value row of the page: the caption of its name label (with "LUX" and
// "Lv" swapped to follow the unit flag) and its value label's text ("N/A"
// for a quantity the model lacks, else the value and its unit).
struct TBinValueRow {
    QString Caption;
    QString Value;
};
TBinValueRow BinValueRow(const QString& caption, bool unitFlag, const TBinTankItem* item,
                         char decimalSeparator);

// The result label: "BIN: " and the names, or the no-bin text.
QString BinResultText(const QString& names, const QString& noBinText);

// What the binning page shows; the widget copies it into its controls.
// (The capture controls are the rules' Controls().)
struct TBinPageView {
    // The ellipse view: the step box, its label and the SDCM group shown.
    bool EllipseView = false;
    // The CIE 1976 diagram shown instead of the CIE 1931 one.
    bool Cie1976 = false;
    // The five value rows: quantity names and value texts.
    std::array<QString, 5> Names = {QStringLiteral("CCT"), QStringLiteral("x"), QStringLiteral("y"),
                                    QStringLiteral("u'"), QStringLiteral("v'")};
    std::array<QString, 5> Values = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                     QStringLiteral("0"), QStringLiteral("0")};
    // The classification result, the MacAdam step and the table's title.
    QString Result = QStringLiteral("None");
    QString Sdcm = QStringLiteral("0");
    QString TableTitle = QStringLiteral("No BIN File");
};

// What the diagrams take from the editor once it closed.
struct TBinEditorClosed {
    bool CopyBins = false;
    bool CopyEllipses = false;
};

// The binning page's state and decisions: events in, a view state and the
// boxes to show out.
class TBinPageRules : public TCapturePageRules {
public:
    explicit TBinPageRules(TPageMessages messages);

    const TBinPageView& View() const { return view_; }

    // Enter in the exposure box with its text, as TCapturePageRules takes
    // it; an accepted time also leaves no entry of the box selected.
    TExposureEntry EnterExposure(const QString& typed, const QString& inForce);
    // The capture button with the exposure box's time: refused while one
    // runs (silently), without an instrument, or with a manual time out of
    // range; else the capture is running.
    TCaptureStart CaptureClicked(int boxExposure);

    // A new item classified: the bin names found (empty: none) and the
    // MacAdam step text (none: outside every ellipse); its values shown.
    void Classified(const TBinTankItem& item, const QString& binNames,
                    const std::optional<QString>& step, char decimalSeparator);
    // The value rows of the item with the current names.
    void ShowValues(const TBinTankItem& item, char decimalSeparator);
    // The item left the list: it is no longer the one shown.
    void ItemTakenOut(const TBinTankItem* item);
    const TBinTankItem* LastShown() const { return lastShown_; }

    // The column names read from the settings file; the problem text to
    // show once when the file cannot be read (empty: none).
    QString TakeColumns(const TColumnRead& read);

    // The BIN/Ellipse switch, the MacAdam step drawn (1 to 11, chosen as
    // the entry of that number) and the diagram choice.
    void ToggleEllipseView();
    void SelectEllipseStep(int step) { ellipseStep_ = step; }
    int EllipseStep() const { return ellipseStep_; }
    void SelectDiagram(bool cie1976) { view_.Cie1976 = cie1976; }

    // The stored table the editor loads before it first opens (empty:
    // none); asked each time until the data folder is known.
    QString EditorPreloadPath(const QString& dataFolder);
    // The editor closed on a panel with a change kind (1 bins, 2 ellipses)
    // and its title.
    TBinEditorClosed EditorClosed(bool ellipses, int changeKind, const QString& title);
    // A bin table file taken, with its title.
    void TableLoaded(const QString& title) { view_.TableTitle = title; }

    // Boxes of the file menus.
    TPageNotice TableRefused() const;
    // A bin table refused at a line: the line and what is wrong.
    TPageNotice TableLineRefused(const TLineRefusal& refusal) const;
    TPageNotice MeasurementFileRefused() const;
    // Saving a table needs bins or ellipses.
    TPageNotice SaveTableRefusal(bool hasBins) const;
    TPageNotice SavedNotice(const QString& path, bool ok) const;
    TPageNotice OverwriteQuestion(const QString& path) const;

private:
    // The message of a refused file, and why when the import gave a reason.
    QString fileRefusalText(const char* key) const;

    TBinPageView view_;
    bool editorPreloaded_ = false;
    int ellipseStep_ = 3;
    // The item whose values are shown (the list's one item).
    const TBinTankItem* lastShown_ = nullptr;
};
