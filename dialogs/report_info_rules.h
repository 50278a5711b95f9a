// What the report-information dialog decides, without widgets: the typed
// texts stored into the report's record, an empty memo filled in.
#pragma once

#include <QString>

struct TQRItemInfo;

// The dialog's edits as typed.
struct TReportInfoEntry {
    QString UserName, LightSource, Company, Address, PostcodeTown, TestLocation, Phone, Memo;
};

// Writes the texts into the record. An empty memo keeps the record's own
// (the measurement's, as its row shows it); a record left without one that
// is no live capture takes the file name without its folder.
void StoreReportInfo(const TReportInfoEntry& entry, TQRItemInfo& info);
