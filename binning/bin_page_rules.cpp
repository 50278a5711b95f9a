/*
 * Turns binning-page events and file names into view state and message boxes, without touching
 * widgets. TBinPageRules keeps a TBinPageView that the page copies into its controls; Classified
 * and ShowValues fill the result, step and value rows, and ItemTakenOut must be called before a
 * shown item is freed, because lastShown_ holds only its address. The free functions supply the
 * file checks, the save names and the row texts that these methods use.
 */
#include "binning/bin_page_rules.h"

#include <string>

#include "app/store/quantity_text.h"
#include "base/cell_text.h"
#include "bins/bin_file.h"
#include "dialogs/column_settings.h"
#include "files/reader_steps.h"
#include "files/text_codec.h"
#include "files/workbook_import.h"

// Lines are split the same way throughout: lone CR counts as a line end only when LoneCrEndsLines
// finds it so in these bytes. Empty input gives false.
bool IsBinTableText(std::string_view bytes) {
    const bool loneCr = LoneCrEndsLines(bytes);
    std::size_t pos = 0;
    while (pos < bytes.size())
        if (IsBinHeaderLine(NextTextLine(bytes, pos, loneCr))) return true;
    return false;
}

QString ChangeFileExtension(const QString& path, const QString& extension) {
    // A dot before the last slash belongs to a folder name: for "d.x/a", slash is 3 and dot is 1,
    // so ".jpg" is appended to give "d.x/a.jpg". With neither character present, both are -1 and
    // the extension is also appended.
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot > slash ? path.left(dot) : path) + extension;
}

QString InsertBinPrefix(const QString& path) {
    QString out = ChangeFileExtension(path, QStringLiteral(".xls"));
    // With no slash, lastIndexOf gives -1, so the prefix goes at index 0.
    out.insert(out.lastIndexOf(u'/') + 1, QStringLiteral("BIN_"));
    return out;
}

TBinValueRow BinValueRow(const QString& caption, bool unitFlag, const TBinTankItem* item,
                         char decimalSeparator) {
    TBinValueRow row;
    row.Caption = caption;
    // The swap follows the flag both ways, so a caption saved as "LUX" turns back into "Lv" once
    // the flag is cleared.
    if (caption == u"LUX" && !unitFlag) row.Caption = QStringLiteral("Lv");
    if (caption == u"Lv" && unitFlag) row.Caption = QStringLiteral("LUX");
    std::string text;
    BinItemQuantityText(row.Caption, item, text, decimalSeparator);
    const QString value = QString::fromStdString(text);
    // A value text of "-999" becomes "N/A" with no unit; any other text gets the unit of the
    // possibly swapped caption.
    row.Value = value == u"-999" ? QStringLiteral("N/A") : value + QuantityUnitText(row.Caption);
    return row;
}

QString BinResultText(const QString& names, const QString& noBinText) {
    return names.isEmpty() ? noBinText : QStringLiteral("BIN: ") + names;
}

TBinPageRules::TBinPageRules(TPageMessages messages)
    : TCapturePageRules(std::move(messages), kAutoExposurePlaceholder) {}

TExposureEntry TBinPageRules::EnterExposure(const QString& typed, const QString& inForce) {
    TExposureEntry entry = TCapturePageRules::EnterExposure(typed, inForce);
    // The box's selected entry is dropped so that the typed time, not a list entry, is what the
    // box holds.
    if (entry.Accepted) entry.BoxIndex = -1;
    return entry;
}

TCaptureStart TBinPageRules::CaptureClicked(int boxExposure) {
    // A second click during a capture returns an empty start, with no notice, before the device
    // check is made.
    if (Capturing()) return {};
    if (!HasDevice()) {
        TCaptureStart refused;
        refused.Notice = WarningNotice("M_DEV_CONNECT_FIRST");
        return refused;
    }
    return StartCapture(boxExposure);
}

void TBinPageRules::Classified(const TBinTankItem& item, const QString& binNames,
                               const std::optional<QString>& step, char decimalSeparator) {
    view_.Result = BinResultText(binNames, message("M_BIN_GET_NOTHING"));
    // No step means the item is outside every ellipse, and the SDCM label shows "0".
    view_.Sdcm = step ? *step : QStringLiteral("0");
    ShowValues(item, decimalSeparator);
}

void TBinPageRules::ShowValues(const TBinTankItem& item, char decimalSeparator) {
    lastShown_ = &item;
    for (std::size_t k = 0; k < view_.Names.size(); ++k) {
        const TBinValueRow row =
            BinValueRow(view_.Names[k], UnitFlag() != 0, &item, decimalSeparator);
        // The swapped caption is written back, so later calls start from it.
        view_.Names[k] = row.Caption;
        view_.Values[k] = row.Value;
    }
}

void TBinPageRules::ItemTakenOut(const TBinTankItem* item) {
    if (item && lastShown_ == item) lastShown_ = nullptr;
}

QString TBinPageRules::TakeColumns(const TColumnRead& read) {
    if (read.State == TColumnRead::NoFolder) return {};
    if (read.State == TColumnRead::Unreadable) return message("M_CAN_OPEN_INI_FILE");
    // Only min(5, read count) names are replaced; slots past a short list keep their earlier
    // names.
    for (qsizetype k = 0; k < qsizetype(view_.Names.size()) && k < read.Names.size(); ++k)
        view_.Names[static_cast<std::size_t>(k)] = read.Names[k];
    return {};
}

void TBinPageRules::ToggleEllipseView() { view_.EllipseView = !view_.EllipseView; }

QString TBinPageRules::EditorPreloadPath(const QString& dataFolder) {
    // The flag is set only once a folder is known, so an empty folder leaves the preload to be
    // offered on a later call.
    if (editorPreloaded_ || dataFolder.isEmpty()) return {};
    editorPreloaded_ = true;
    return dataFolder + QStringLiteral("/LoadBIN.xls");
}

TBinEditorClosed TBinPageRules::EditorClosed(bool ellipses, int changeKind, const QString& title) {
    view_.TableTitle = title;
    // Any other pairing of panel and change kind copies nothing.
    return {!ellipses && changeKind == 1, ellipses && changeKind == 2};
}

QString TBinPageRules::fileRefusalText(const char* key) const {
    // A workbook past the import's limit says so after the page's message.
    const char* why = WorkbookRefusalKey(key);
    QString text = message(key);
    // WorkbookRefusalKey hands back the same key when it has no further reason, so in that case no
    // second line is added.
    if (std::string_view(why) != key) text += u'\n' + message(why);
    return text;
}

TPageNotice TBinPageRules::TableRefused() const {
    return {TPageNotice::Error, QString(), fileRefusalText("M_CK_CAN_NOT_OPEN_EXCEL")};
}

TPageNotice TBinPageRules::TableLineRefused(const TLineRefusal& refusal) const {
    return {TPageNotice::Warning, message("M_WARNING"),
            LineRefusalText(message(refusal.Key.c_str()), refusal)};
}

TPageNotice TBinPageRules::MeasurementFileRefused() const {
    // The point on show and its labels stay; the line the reader refused
    // and why follow the page's message.
    QString text = fileRefusalText("M_LOG_LOAD_WRONG_FILE");
    const QString why = ReadRefusalText([this](const char* key) { return message(key); });
    // A null text means the reader gave no reason, and the message stays a single line.
    if (!why.isNull()) text += u'\n' + why;
    return {TPageNotice::Warning, message("M_WARNING"), text};
}

TPageNotice TBinPageRules::SaveTableRefusal(bool hasBins) const {
    if (hasBins) return {};
    return WarningNotice("M_BIN_NO_BIN_SAVE");
}

TPageNotice TBinPageRules::SavedNotice(const QString& path, bool ok) const {
    return {ok ? TPageNotice::Information : TPageNotice::Error, QString(),
            path + QStringLiteral(" ") + message(ok ? "M_BIN_SAVE_DONE" : "M_BIN_SAVE_FAIL")};
}

TPageNotice TBinPageRules::OverwriteQuestion(const QString& path) const {
    return {TPageNotice::Question, message("M_WARNING"),
            message("M_BIN_SAVE_OVERWRITE") + path + QStringLiteral("?")};
}
