/*
 * Holds the rules behind the bin editor's buttons and grids. TBinEditorTable keeps the bin and
 * ellipse lists, the title, the decimal separator, the overlap flag and two change flags. Each
 * add, modify and remove method checks the typed texts, changes a list, and clears the edits only
 * when it succeeds. Each returns a TBinEditNotice, which BinEditNoticeText turns into message
 * text. Typed numbers are first rewritten by readAsTyped, so the checks and the stored values read
 * them alike. Row 1 of the grid helpers is the first record. Load and Save go through the bin file
 * parser and writer.
 */
#include "binning/bin_editor_rules.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/store/number_check.h"
#include "app/store/text8_decode.h"
#include "base/text8.h"
#include "bins/bin_file.h"
#include "colour/number_text.h"

namespace {

// A Key notice holds a message key that BinEditNoticeText looks up, not text to show.
TBinEditNotice key(const char* k) { return {TBinEditNotice::Key, k}; }
// Sets Changed on a copy, so success notices tell the dialog that a list changed; refusal notices
// keep it false.
TBinEditNotice changed(TBinEditNotice notice) {
    notice.Changed = true;
    return notice;
}
// A Literal notice's text is shown as it stands, without a lookup.
TBinEditNotice literal(const char* text) { return {TBinEditNotice::Literal, text}; }

// Names that reach a record here are ASCII (checked before).
std::string narrow(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each UTF-16 code unit gives one byte, so the result is as long as the input.
    for (char16_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

template <typename Record>
bool named(const Record& record, std::u16string_view name) {
    // The stored 8-bit name is decoded before comparing, so a record matches only when its whole
    // name equals the typed text.
    return Text8ToUtf16(BinName(record.Name)) == name;
}

template <typename Record>
Record* firstNamed(std::vector<Record>& list, std::u16string_view name) {
    // Takes the first match in list order. The pointer goes into the vector, so any push_back or
    // erase on the list makes it invalid.
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Record& r) { return named(r, name); });
    return it == list.end() ? nullptr : &*it;
}

// The corner values of texts that CheckBinEdits accepted.
void readCorners(const BinCornerTexts& texts, TBinPoint (&p)[4]) {
    // The texts run X1, Y1, X2, Y2 and so on, so corner i takes texts 2i and 2i+1.
    for (int i = 0; i < 4; ++i) {
        EditNumber(texts[2 * i], p[i].X);
        EditNumber(texts[2 * i + 1], p[i].Y);
    }
}

// The values of texts that CheckEllipseEdits accepted, the centre as the
// bin file keeps it.
void readEllipse(const BinEllipseTexts& texts, TBinEllipse& e) {
    EditNumber(texts.X, e.Cx);
    EditNumber(texts.Y, e.Cy);
    EditNumber(texts.A, e.A);
    EditNumber(texts.B, e.B);
    EditNumber(texts.Angle, e.Angle);
    // The centre is replaced by BinCentreAsWritten's value, and ellipseStored compares the typed
    // centre against it.
    e.Cx = BinCentreAsWritten(e.Cx);
    e.Cy = BinCentreAsWritten(e.Cy);
}

// The success notice of a stored ellipse; when the typed centre had more
// decimals than the bin file keeps, it names the centre as stored.
TBinEditNotice ellipseStored(const char* successKey, const BinEllipseTexts& typed,
                             const TBinEllipse& stored, char sep) {
    TBinEditNotice notice = changed(key(successKey));
    float x = stored.Cx;
    float y = stored.Cy;
    EditNumber(typed.X, x);
    EditNumber(typed.Y, y);
    // The typed centre is read again; only when it differs from the stored one are CentreX and
    // CentreY filled, and BinEditNoticeText then adds the M_ELPS_CENTRE_KEPT line.
    if (x != stored.Cx || y != stored.Cy) {
        FormatFixed3(notice.CentreX, stored.Cx, sep);
        FormatFixed3(notice.CentreY, stored.Cy, sep);
    }
    return notice;
}

// A typed number read as every box reads one (DecimalNumberText: "1.000"
// on a German system is 1000, "0,5" on an English one 0.5), written as the
// bin list's own reading takes it: the digits typed (KeptNumberText, never
// an exponent) with its decimal separator; a text that the two read alike,
// or that is no number, stays as typed.
void readAsTyped(std::u16string& text, char sep) {
    const QString typed = QString::fromStdU16String(text);
    const std::optional<double> v = DecimalNumberText(typed);
    if (!v) return;
    float own = 0;
    // Both readings are compared as floats. If EditNumber already gives DecimalNumberText's value,
    // the text is left untouched.
    if (EditNumber(text, own) && static_cast<double>(own) == static_cast<double>(float(*v))) return;
    QString plain = KeptNumberText(typed);
    // Every '.' in KeptNumberText's result becomes the separator; with ',' the text "0.5" becomes
    // "0,5".
    if (sep != '.') plain.replace(u'.', QLatin1Char(sep));
    text = plain.toStdU16String();
}

// An ellipse name, a CCT typed as every box reads a whole number
// (WholeNumberText: "4.000" on a German system is 4000), from 2700 to 8000,
// as its plain digits ("4000"); none for any other text.
std::optional<std::u16string> typedEllipseName(const std::u16string& name) {
    const std::optional<std::int64_t> n = WholeNumberText(QString::fromStdU16String(name));
    // For example, "4.000" read as 4000 is in range and gives "4000", while 2699 or 9000 give
    // none.
    if (!n || *n < 2700 || *n > 8000) return std::nullopt;
    return QString::number(*n).toStdU16String();
}

// The notice for an ellipse name typedEllipseName does not take: a whole
// number outside 2700..8000 is told its range, any other text that it must be
// a whole number.
TBinEditNotice ellipseNameRefusal(const std::u16string& name) {
    const bool whole = WholeNumberText(QString::fromStdU16String(name)).has_value();
    // Sends kEllipseNameOutOfRange for a whole number and an empty text otherwise;
    // BinEditNoticeText picks the message by this text.
    return {TBinEditNotice::EllipseName, whole ? kEllipseNameOutOfRange : ""};
}

void readAsTyped(BinCornerTexts& corners, char sep) {
    for (std::u16string& t : corners) readAsTyped(t, sep);
}

void readAsTyped(BinEllipseTexts& texts, char sep) {
    // Only the five number fields are rewritten; the name is left as it is.
    for (std::u16string* t : {&texts.X, &texts.Y, &texts.A, &texts.B, &texts.Angle})
        readAsTyped(*t, sep);
}

void clearBinEdits(TBinEditTexts& edits) {
    edits.Name.clear();
    for (std::u16string& t : edits.Corners) t.clear();
}

// Resets every field, the name included.
void clearEllipseEdits(BinEllipseTexts& edits) { edits = BinEllipseTexts{}; }

// Callers pass only codes other than kEllipseEditsGood; any code not named here gets the angle
// message.
const char* ellipseResultKey(int r) {
    switch (r) {
        case kEllipseEditsSameCentre:
            return "M_ELPS_POINT_MOD_OVERLAP";
        case kEllipseEditsBadNumber:
            return "M_ELPS_DATA_NO_FLOAT";
        case kEllipseEditsCentreRange:
            return "M_ELPS_XY_DATA_ERROR";
        case kEllipseEditsAxisRange:
            return "M_ELPS_AB_DATA_ERROR";
        default:
            return "M_ELPS_ANGLE_DATA_ERROR";
    }
}

// Corner checks of an add (modify false) or a modify.
const char* binResultKey(int r, bool modify) {
    switch (r) {
        case kBinEditsOverlap:
            return modify ? "M_BIN_POINT_MOD_OVERLAP" : "M_BIN_POINT_OVERLAP";
        case kBinEditsBadNumber:
            return modify ? "M_BIN_DATA_MOD_NO_FLOAT" : "M_BIN_DATA_NO_FLOAT";
        case kBinEditsNotConvex:
            return "M_BIN_POINT_NOT_CONVEX";
        default:
            return nullptr;
    }
}

TBinEditNotice toggleMark(std::uint8_t& mark) {
    // Flips the mark between 0 and 1 and returns a None notice, so nothing is shown.
    mark ^= 1;
    return {};
}

template <typename Record>
TBinEditNotice releaseOnGrid(std::vector<Record>& list, int row, int column) {
    // A row past kBinEditMarkableRows is refused in any column, before the range test. Otherwise
    // only column 1 and rows 1..size count, and row 1 is list[0].
    if (row > kBinEditMarkableRows) return literal(kTooMuchPoints);
    if (column != 1 || row < 1 || row > static_cast<int>(list.size())) return {};
    return toggleMark(list[static_cast<std::size_t>(row - 1)].DeleteMark);
}

template <typename Record>
int eraseMarked(std::vector<Record>& list) {
    const auto n = list.size();
    // Returns how many were removed: with 3 of 10 marked, 7 stay and the result is 3.
    std::erase_if(list, [](const Record& r) { return r.DeleteMark != 0; });
    return static_cast<int>(n - list.size());
}

}  // namespace

TBinEditNotice TBinEditorTable::AddBin(TBinEditTexts& edits) {
    // The name is checked in this order: empty, already used, then ASCII.
    if (IsEmptyName(edits.Name)) return key("M_BIN_USE_EMPTY_NAME");
    if (!IsNewBinName(edits.Name, Bins)) return key("M_BIN_USE_REPEAT_NAME");
    if (!IsAsciiText(edits.Name)) return literal(kEnglishOnly);
    // Done before CheckBinEdits, so the corner texts stay rewritten even when the check refuses
    // and the boxes keep the name.
    readAsTyped(edits.Corners, DecimalSeparator);
    if (const char* k = binResultKey(
            CheckBinEdits(edits.Corners, kCheckAdd, edits.Name, Bins, OverlapAllowed), false))
        return key(k);
    // Corners are reordered only after the check passes, and then read into floats.
    NormalizeCornerOrder(edits.Corners, DecimalSeparator);
    TBinQuad bin;
    // The name is ASCII here, so narrow keeps every character.
    SetBinName(bin.Name, narrow(edits.Name));
    readCorners(edits.Corners, bin.P);
    Bins.push_back(bin);
    clearBinEdits(edits);
    BinsChanged = true;
    return changed(key("M_BIN_ADD_POINT_SUCCESS"));
}

TBinEditNotice TBinEditorTable::ModifyBin(TBinEditTexts& edits) {
    if (!IsAsciiText(edits.Name)) return literal(kEnglishOnly);
    // (The order test that could refuse here with M_BIN_USE_CCW_ADD_DATA
    // always passes: a crossed order is repaired below.)
    if (IsNewBinName(edits.Name, Bins)) return key("M_BIN_DEL_NO_NAME");
    readAsTyped(edits.Corners, DecimalSeparator);
    if (const char* k = binResultKey(
            CheckBinEdits(edits.Corners, kCheckModify, edits.Name, Bins, OverlapAllowed), true))
        return key(k);
    NormalizeCornerOrder(edits.Corners, DecimalSeparator);
    TBinQuad* bin = firstNamed(Bins, edits.Name);
    // Only the corners change; the record keeps its name.
    readCorners(edits.Corners, bin->P);
    // Clearing the mark keeps a bin that was just modified out of the next delete.
    bin->DeleteMark = 0;
    clearBinEdits(edits);
    BinsChanged = true;
    return changed(key("M_BIN_MOD_POINT_SUCCESS"));
}

TBinEditNotice TBinEditorTable::RemoveMarkedBins(TBinEditTexts& edits) {
    // Removal goes by delete marks, but the name box must still name a stored bin. BinsChanged is
    // set even when no bin was marked.
    if (IsNewBinName(edits.Name, Bins)) return key("M_BIN_DEL_NO_NAME");
    const int removed = eraseMarked(Bins);
    clearBinEdits(edits);
    BinsChanged = true;
    return changed(removed > 0 ? key("M_BIN_DEL_POINT_SUCCESS") : TBinEditNotice{});
}

TBinEditNotice TBinEditorTable::AddEllipse(BinEllipseTexts& edits) {
    if (IsEmptyEllipseName(edits.Name)) return key("M_ELPS_USE_EMPTY_NAME");
    const std::optional<std::u16string> plain = typedEllipseName(edits.Name);
    // "4.000" names the ellipse "4000" does.
    if (!IsNewEllipseName(plain.value_or(edits.Name), Ellipses))
        return key("M_ELPS_USE_REPEAT_NAME");
    // A name typed as "4.000" is stored as "4000".
    if (plain) edits.Name = *plain;
    readAsTyped(edits, DecimalSeparator);
    const int r = CheckEllipseEdits(edits, Ellipses);
    // CheckEllipseEdits runs first, but a name refusal wins over its result: a bad name with bad
    // numbers gets only the name notice.
    if (!plain) return ellipseNameRefusal(edits.Name);
    if (r != kEllipseEditsGood) return key(ellipseResultKey(r));
    TBinEllipse e;
    SetBinName(e.Name, narrow(edits.Name));
    readEllipse(edits, e);
    Ellipses.push_back(e);
    TBinEditNotice notice = ellipseStored("M_ELPS_ADD_POINT_SUCCESS", edits, e, DecimalSeparator);
    clearEllipseEdits(edits);
    EllipsesChanged = true;
    return notice;
}

TBinEditNotice TBinEditorTable::ModifyEllipse(BinEllipseTexts& edits) {
    const std::u16string typed = edits.Name;
    const std::optional<std::u16string> plain = typedEllipseName(typed);
    // True when the name as typed is already stored, such as a name read from a file. Otherwise
    // the plain form must be stored.
    const bool typedStored = !IsNewEllipseName(typed, Ellipses);
    if (!typedStored && (!plain || IsNewEllipseName(*plain, Ellipses)))
        return key("M_ELPS_NAME_NONEXIST_NAME");
    // The ellipse is itself by the name it is stored under.
    if (plain && !typedStored) edits.Name = *plain;
    readAsTyped(edits, DecimalSeparator);
    const int r = CheckEllipseEdits(edits, Ellipses);
    // A stored name that is not a whole number from 2700 to 8000 is still refused.
    if (!plain) return ellipseNameRefusal(typed);
    edits.Name = *plain;
    if (r != kEllipseEditsGood) return key(ellipseResultKey(r));
    // The ellipse of the plain name; one read from a file under a name with
    // leading zeros is found by the name as typed.
    TBinEllipse* e = firstNamed(Ellipses, *plain);
    if (!e) e = firstNamed(Ellipses, typed);
    // readEllipse sets only the numbers, so the record keeps the name it was stored under.
    readEllipse(edits, *e);
    e->DeleteMark = 0;
    TBinEditNotice notice = ellipseStored("M_ELPS_MOD_POINT_SUCCESS", edits, *e, DecimalSeparator);
    clearEllipseEdits(edits);
    EllipsesChanged = true;
    return notice;
}

TBinEditNotice TBinEditorTable::RemoveMarkedEllipses(BinEllipseTexts& edits) {
    if (IsNewEllipseName(edits.Name, Ellipses)) return key("M_ELPS_DEL_NO_NAME");
    const int removed = eraseMarked(Ellipses);
    clearEllipseEdits(edits);
    EllipsesChanged = true;
    return changed(removed > 0 ? key("M_ELPS_DEL_POINT_SUCCESS") : TBinEditNotice{});
}

TBinEditNotice TBinEditorTable::ReleaseOnBinGrid(int row, int column) {
    return releaseOnGrid(Bins, row, column);
}

TBinEditNotice TBinEditorTable::ReleaseOnEllipseGrid(int row, int column) {
    return releaseOnGrid(Ellipses, row, column);
}

bool TBinEditorTable::Load(const std::filesystem::path& path) {
    // Emptied first: a file that cannot be read returns here with both lists empty and the title
    // unchanged.
    Bins.clear();
    Ellipses.clear();
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    BinTable table;
    BinReadLimits limits;
    limits.MaxTitle = kEditorTitleLength;
    // The parse result is kept, and the title and lists are taken even when it is false, so a
    // partly read table stays.
    const bool ok = ParseBinTable(bytes.data(), bytes.size(), table, limits);
    // The decoded title is cut to kBinEditTitleLength.
    Title = std::u16string(CutText16(Text8ToUtf16(table.Title), kBinEditTitleLength));
    Bins = std::move(table.Bins);
    Ellipses = std::move(table.Ellipses);
    return ok;
}

bool TBinEditorTable::Save(const std::filesystem::path& path, std::span<const TBinQuad> bins,
                           std::span<const TBinEllipse> ellipses) const {
    // The title goes to the writer as UTF-8. The lists passed in need not be Bins and Ellipses.
    return WriteBinFile(path, Utf16Text(Title).toStdString(), bins, ellipses, DecimalSeparator);
}

std::optional<TBinEditTexts> TBinEditorTable::BinRowEdits(int row) const {
    // Row 0 is the grid header, so rows 1..size map to records 0..size-1. Any other row gives
    // none.
    if (row < 1 || row > static_cast<int>(Bins.size())) return std::nullopt;
    const TBinQuad& bin = Bins[static_cast<std::size_t>(row - 1)];
    TBinEditTexts edits;
    edits.Name = Text8ToUtf16(BinName(bin.Name));
    const auto texts = BinRowTexts(bin, DecimalSeparator);
    for (std::size_t i = 0; i < texts.size(); ++i) edits.Corners[i] = Text8ToUtf16(texts[i]);
    return edits;
}

std::optional<BinEllipseTexts> TBinEditorTable::EllipseRowEdits(int row) const {
    if (row < 1 || row > static_cast<int>(Ellipses.size())) return std::nullopt;
    const TBinEllipse& e = Ellipses[static_cast<std::size_t>(row - 1)];
    const auto texts = EllipseRowTexts(e, DecimalSeparator);
    // The fields come in the order name, X, Y, A, B, Angle, matching EllipseRowTexts.
    return BinEllipseTexts{Text8ToUtf16(BinName(e.Name)), Text8ToUtf16(texts[0]),
                           Text8ToUtf16(texts[1]),        Text8ToUtf16(texts[2]),
                           Text8ToUtf16(texts[3]),        Text8ToUtf16(texts[4])};
}

int TBinEditorTable::TakeChangeKind() {
    // One kind per call, bins first: after both changed, calls return 1, then 2, then 0.
    if (BinsChanged) {
        BinsChanged = false;
        return 1;
    }
    if (EllipsesChanged) {
        EllipsesChanged = false;
        return 2;
    }
    return 0;
}

bool IsMarkCell(int row, int column, std::size_t rows) {
    // Capped by the markable limit and by the row count: with 5 records, only rows 1..5 in column
    // 1 are mark cells.
    return column == 1 && row >= 1 &&
           row <= std::min<int>(kBinEditMarkableRows, static_cast<int>(rows));
}

QString BinEditNoticeText(const TBinEditNotice& notice,
                          const std::function<QString(const QString& key)>& messages) {
    switch (notice.kind) {
        case TBinEditNotice::None:
            return {};
        case TBinEditNotice::Key: {
            const QString text = messages(QString::fromLatin1(notice.Text));
            // An empty CentreX means the centre was stored as typed, so no second line is added.
            if (notice.CentreX.empty()) return text;
            return text + QLatin1Char('\n') +
                   messages(QStringLiteral("M_ELPS_CENTRE_KEPT"))
                       .arg(QString::fromStdString(notice.CentreX),
                            QString::fromStdString(notice.CentreY));
        }
        case TBinEditNotice::Literal:
            return QString::fromLatin1(notice.Text);
        case TBinEditNotice::EllipseName:
            // A whole number outside the range is told so, not that it must
            // be a whole number.
            return messages(std::string_view(notice.Text) == kEllipseNameOutOfRange
                                ? QStringLiteral("M_OUT_OF_RANGE")
                                : QStringLiteral("M_CHK_INPUT_NUMBERS")) +
                   QStringLiteral("(") + messages(QStringLiteral("lbElpsName.Caption")) +
                   QStringLiteral(" 2700~8000)");
        case TBinEditNotice::TitleMissing:
            return messages(QStringLiteral("M_CHK_INPUT_TITLE")) + QStringLiteral("(") +
                   messages(QStringLiteral("lbBinEdtTitle.Caption")) + QStringLiteral(")");
    }
    return {};
}

TBinEditNotice CheckBinTitle(std::u16string_view title) {
    // Checked before ASCII, so a title with no visible text gets TitleMissing whatever its
    // characters.
    if (!HasVisibleText(narrow(title))) return {TBinEditNotice::TitleMissing, ""};
    if (!IsAsciiText(title)) return literal(kEnglishOnly);
    return {};
}

std::array<std::string, 8> BinRowTexts(const TBinQuad& bin, char decimalSeparator) {
    std::array<std::string, 8> out;
    for (int i = 0; i < 4; ++i) {
        // Corners are shown with four decimals.
        FormatFixed4(out[2 * i], bin.P[i].X, decimalSeparator);
        FormatFixed4(out[2 * i + 1], bin.P[i].Y, decimalSeparator);
    }
    return out;
}

std::array<std::string, 5> EllipseRowTexts(const TBinEllipse& e, char decimalSeparator) {
    std::array<std::string, 5> out;
    FormatFixed4(out[0], e.Cx, decimalSeparator);
    FormatFixed4(out[1], e.Cy, decimalSeparator);
    // Axes get five decimals and the angle two, while the centre gets four.
    FormatFixed5(out[2], e.A, decimalSeparator);
    FormatFixed5(out[3], e.B, decimalSeparator);
    FormatFixed2(out[4], e.Angle, decimalSeparator);
    return out;
}
