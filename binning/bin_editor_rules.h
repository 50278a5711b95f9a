// What the bin editor's buttons do to its two lists, without widgets: each
// operation takes the texts of the edits, runs the checks of
// bins/bin_edit_rules.h, changes the lists only when every check passes,
// rewrites or empties the edit texts as the dialog shows them afterwards,
// and says which message the dialog shows.
#pragma once

#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binning/page_notice.h"
#include "bins/bin_edit_rules.h"
#include "bins/bin_records.h"

// Longest texts the edits take: what a bin file keeps of a name and a title.
inline constexpr int kBinEditNameLength = 32;
inline constexpr int kBinEditTitleLength = 34;
// Data rows beyond this one cannot be ticked.
inline constexpr int kBinEditMarkableRows = 30;

// The Text of an EllipseName notice for a whole number outside 2700..8000.
inline constexpr char kEllipseNameOutOfRange[] = "range";

// The message a handler shows, and whether it changed a list.
struct TBinEditNotice {
    enum Kind {
        None,          // nothing shown
        Key,           // the text of message key Text
        Literal,       // Text as it stands, in every language
        EllipseName,   // M_CHK_INPUT_NUMBERS "(" lbElpsName.Caption " 2700~8000)"; with
                       // Text kEllipseNameOutOfRange (a whole number outside the
                       // range) M_OUT_OF_RANGE in place of M_CHK_INPUT_NUMBERS
        TitleMissing,  // M_CHK_INPUT_TITLE "(" lbBinEdtTitle.Caption ")"
    };
    Kind kind = None;
    const char* Text = "";
    bool Changed = false;  // the list changed: its grid is rebuilt
    // After an ellipse was stored whose typed centre had more decimals than
    // the bin file keeps: the centre as stored ("0.448"), shown after the
    // key's text (M_ELPS_CENTRE_KEPT); empty otherwise.
    std::string CentreX{};
    std::string CentreY{};

    bool operator==(const TBinEditNotice& other) const {
        return kind == other.kind && std::string_view(Text) == other.Text;
    }
};

inline constexpr char kTooMuchPoints[] = "Too much Points!";

// The bin panel's name and corner edits.
struct TBinEditTexts {
    std::u16string Name;
    BinCornerTexts Corners;
};

class TBinEditorTable {
public:
    std::vector<TBinQuad> Bins;
    std::vector<TBinEllipse> Ellipses;
    bool OverlapAllowed = false;
    bool BinsChanged = false;
    bool EllipsesChanged = false;
    // Separator of the corner texts that a repaired order writes back.
    char DecimalSeparator = '.';
    // The title as its edit holds it (at most kBinEditTitleLength).
    std::u16string Title;

    // Replaces both lists and the title by the file's table (the title cut
    // to what its edit holds); a file that cannot be opened empties both
    // lists and keeps the title. False when the file cannot be opened or
    // not all of it is a table (what was read stays).
    bool Load(const std::filesystem::path& path);
    // Writes the title and the given lists as a bin file.
    bool Save(const std::filesystem::path& path, std::span<const TBinQuad> bins,
              std::span<const TBinEllipse> ellipses) const;

    // Bin panel. Add and Modify put crossed corners into an uncrossed order
    // before storing them; on success the name and corner texts are emptied.
    TBinEditNotice AddBin(TBinEditTexts& edits);
    TBinEditNotice ModifyBin(TBinEditTexts& edits);
    // Removes every ticked bin once a bin of the edit's name exists; counts
    // as a change even when none was ticked.
    TBinEditNotice RemoveMarkedBins(TBinEditTexts& edits);

    // Ellipse panel; on success every ellipse text is emptied. The centre
    // is stored rounded to the three decimals the bin file keeps
    // (BinCentreAsWritten), so that the grid, the diagrams and a saved file
    // hold one value; the success notice then names the centre as stored.
    TBinEditNotice AddEllipse(BinEllipseTexts& edits);
    TBinEditNotice ModifyEllipse(BinEllipseTexts& edits);
    TBinEditNotice RemoveMarkedEllipses(BinEllipseTexts& edits);

    // A mouse button released over grid cell (row, column), row 0 being the
    // header row: data rows 1 to 30 toggle their delete mark in column 1;
    // rows after 30 are refused with "Too much Points!".
    TBinEditNotice ReleaseOnBinGrid(int row, int column);
    TBinEditNotice ReleaseOnEllipseGrid(int row, int column);

    // The edit texts that a click on a data row (from 1; 0 is the header
    // row) fills in, as the row's grid cells show them; none beyond the
    // list.
    std::optional<TBinEditTexts> BinRowEdits(int row) const;
    std::optional<BinEllipseTexts> EllipseRowEdits(int row) const;

    // 1 (clearing the flag) when the bins changed, else 2 (clearing it) when
    // the ellipses changed, else 0.
    int TakeChangeKind();
};

// Whether grid cell (row, column) of a grid with `rows` data rows is a mark
// cell that a release ticks or unticks.
bool IsMarkCell(int row, int column, std::size_t rows);

// The text of a notice: the message of its key, its literal text, or the
// message with the caption of the edit it names (the caption's own key);
// a stored centre that was rounded follows on a line of its own.
QString BinEditNoticeText(const TBinEditNotice& notice,
                          const std::function<QString(const QString& key)>& messages);

// Whether the bin panel may close with this title: it needs a character
// other than spaces and TABs, and only characters below 128.
TBinEditNotice CheckBinTitle(std::u16string_view title);

// Grid texts of a row with the decimal separator: the eight corners
// "0.0000"; an ellipse's x and y "0.0000", a and b "0.00000", angle "0.00".
std::array<std::string, 8> BinRowTexts(const TBinQuad& bin, char decimalSeparator);
std::array<std::string, 5> EllipseRowTexts(const TBinEllipse& ellipse, char decimalSeparator);
