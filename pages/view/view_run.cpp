#include "pages/view/view_run.h"

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"

void PrepareReportInfo(TQRItemInfo& info, const TSPTankItem& item, const QString& path,
                       const QString& langCode, const QString& fallbackCode,
                       const IniFile* langFile) {
    info.LangCode = langCode.isEmpty() ? fallbackCode : langCode;
    info.FileName = path;
    // A loaded record's blank stands for no memo: the report then takes its
    // file name (the report-information dialog's rule).
    const QString memo = FieldText(item.Memo);
    info.Memo = IsBlankMemo(memo) ? QString() : memo;
    info.LiveCapture = item.Live;
    info.LangIni = langFile;
    info.ExportKind = 0;
    info.ExtraText.clear();
}

TViewRun::TViewRun(TViewRunKind kind, const QString& chosen, int count)
    : kind_(kind), chosen_(chosen), count_(count) {}

QString TViewRun::NextPath(const char* idText) const {
    if (kind_ == TViewRunKind::Reports) return ReportRunFileName(chosen_, count_, place_);
    return RunFileName(chosen_, count_, tried_, idText);
}

void TViewRun::Skipped() { ++place_; }

void TViewRun::Done(bool ok, const QString& path) {
    Planned();
    Finished(ok, path);
}

void TViewRun::Planned() {
    ++place_;
    ++tried_;
}

void TViewRun::Finished(bool ok, const QString& path) {
    if (ok) {
        ++written_;
    } else {
        failed_ << path;
    }
}

TViewRunOutcome TViewRun::Outcome() const {
    return TViewListRules::Outcome(written_, static_cast<int>(failed_.size()));
}
