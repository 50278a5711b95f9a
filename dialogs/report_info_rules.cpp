/*
 * Copies typed report texts into a record, filling in a blank memo, and turns a translated caption
 * into a label without a trailing colon.
 */
#include "dialogs/report_info_rules.h"

#include <QFileInfo>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"

void StoreReportInfo(const TReportInfoEntry& entry, TQRItemInfo& info) {
    info.UserName = entry.UserName;
    info.LightSource = entry.LightSource;
    info.Company = entry.Company;
    info.Address = entry.Address;
    info.PostcodeTown = entry.PostcodeTown;
    info.TestLocation = entry.TestLocation;
    info.Phone = entry.Phone;
    if (!entry.MemoAsOffered) info.Memo = entry.Memo;
    // For example, with the memo blank and LiveCapture 0, "/data/run1.sp" becomes "run1.sp".
    if (IsBlankMemo(info.Memo) && info.LiveCapture == 0)
        info.Memo = QFileInfo(info.FileName).fileName();
}

QString ReportInfoLabel(const QString& caption) {
    QString label = caption.trimmed();
    // The loop also strips repeated colons: "Memo : :" becomes "Memo".
    while (label.endsWith(u':') || label.endsWith(QChar(0xFF1A)))
        label = label.chopped(1).trimmed();
    return label;
}
