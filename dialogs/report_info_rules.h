// What the report-information dialog decides, without widgets: the typed
// texts stored into the report's record, an empty memo filled in.
#pragma once

#include <QString>

struct TQRItemInfo;

// The dialog's edits as typed. MemoAsOffered: the memo edit holds the text
// it was shown with (or, never shown, its last text).
struct TReportInfoEntry {
    QString UserName, LightSource, Company, Address, PostcodeTown, TestLocation, Phone, Memo;
    bool MemoAsOffered = false;
};

// Writes the texts into the record. A memo left as offered keeps the
// record's own (the measurement's, as its row shows it); any other memo,
// an emptied one too, is the record's. A record then without a memo (blanks
// only) that is no live capture takes the file name without its folder.
void StoreReportInfo(const TReportInfoEntry& entry, TQRItemInfo& info);

// A label beside one of the dialog's fields, by one rule in every language:
// the caption without a closing colon (the language file gives some
// captions one, " :" or a full-width one, for the printed report).
QString ReportInfoLabel(const QString& caption);
