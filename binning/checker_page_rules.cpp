#include "binning/checker_page_rules.h"

#include "app/settings/sp_lang.h"
#include "dialogs/column_settings.h"

TCheckerPageRules::TCheckerPageRules(TPageMessages messages)
    : TCapturePageRules(std::move(messages), 0) {}

void TCheckerPageRules::TakeColumns(const TColumnRead& read) {
    // Without a settings folder the names stay as they are.
    if (read.State == TColumnRead::NoFolder) return;
    for (int i = 0; i < kCheckerRows && i < read.Names.size(); ++i)
        view_.Rows[i].Name = read.Names[i];
}

void TCheckerPageRules::TakeTerms(const std::array<TCheckerTerm, kCheckerRows>& terms) {
    for (int i = 0; i < kCheckerRows; ++i) {
        view_.Rows[i].Min = terms[i].Min;
        view_.Rows[i].Max = terms[i].Max;
        view_.Rows[i].Ticked = terms[i].Ticked;
    }
}

std::array<TCheckerTerm, kCheckerRows> TCheckerPageRules::Terms() const {
    std::array<TCheckerTerm, kCheckerRows> terms;
    for (int i = 0; i < kCheckerRows; ++i)
        terms[i] = {view_.Rows[i].Ticked, view_.Rows[i].Min, view_.Rows[i].Max};
    return terms;
}

void TCheckerPageRules::SetLimit(TLimitBox box, const QString& text) {
    (box.Max ? view_.Rows[box.Row].Max : view_.Rows[box.Row].Min) = text;
}

TCheckerRow TCheckerPageRules::Row(int row) const {
    const TCheckerRowView& r = view_.Rows[row - 1];
    return {r.Ticked, r.Value, r.Min, r.Max};
}

void TCheckerPageRules::SetLimitCaptions(const QString& minCaption, const QString& maxCaption) {
    minCaption_ = minCaption;
    maxCaption_ = maxCaption;
}

QString TCheckerPageRules::problemText(const TTermsProblem& problem,
                                       const QString& minNotBelowMax) const {
    const QString beyond = message("M_OUT_OF_RANGE") + u' ' +
                           AllowedRangeText(message("M_ALLOWED_RANGE"), QStringLiteral("-3e38"),
                                            QStringLiteral("3e38"));
    return TermsProblemText(problem, view_.Rows[problem.Row].Name, minCaption_, maxCaption_,
                            message("M_SET_NOT_A_NUMBER"), minNotBelowMax, beyond);
}

TCheckerStep TCheckerPageRules::CheckTerms() const {
    TCheckerRow rows[kCheckerRows];
    for (int k = 1; k <= kCheckerRows; ++k) rows[k - 1] = Row(k);
    const TTermsProblem problem = FirstTermsProblem(rows);
    if (problem.Kind == TTermsProblem::None) return {};
    return {
        {TPageNotice::Warning, QString(), problemText(problem, message("M_CHK_MIN_MUST_LESS_MAX"))},
        TLimitBox{problem.Row, problem.Kind == TTermsProblem::MaxNotNumber}};
}

TCheckerStep TCheckerPageRules::LeaveLimitBox(TLimitBox box) const {
    const TCheckerRowView& row = view_.Rows[box.Row];
    // A locked box is read-only: nothing typed in it to refuse. Its kept
    // limit, if unreadable, was named when it was used; holding the focus in
    // it would keep the click on Term Lock, which unlocks it, from landing.
    if (view_.Locked || IsLimitText(box.Max ? row.Max : row.Min)) return {};
    const QString& text = box.Max ? row.Max : row.Min;
    const TTermsProblem problem{box.Max ? TTermsProblem::MaxNotNumber : TTermsProblem::MinNotNumber,
                                box.Row, LimitBeyondRange(text)};
    return {{TPageNotice::Warning, QString(), problemText(problem, QString())}, box};
}

std::optional<TLimitBox> TCheckerPageRules::NextLimitBox(TLimitBox box) const {
    const TLimitBox next =
        box.Max ? TLimitBox{(box.Row + 1) % kCheckerRows, false} : TLimitBox{box.Row, true};
    // Read-only while locked, hidden in an unticked row.
    if (view_.Locked || !view_.Rows[next.Row].Ticked) return std::nullopt;
    return next;
}

TCheckerLock TCheckerPageRules::LockClicked() {
    TCheckerLock lock;
    if (view_.Locked) {
        view_.Locked = false;
        return lock;
    }
    lock.Refusal = CheckTerms();
    if (lock.Refusal.Notice.Kind != TPageNotice::None) return lock;
    view_.Locked = true;
    lock.SaveTerms = true;
    lock.Evaluate = HasDevice();
    return lock;
}

std::optional<TCheckerStep> TCheckerPageRules::CaptureRefusal() const {
    if (Capturing()) return TCheckerStep{};
    if (!view_.Locked) return TCheckerStep{WarningNotice("M_CHK_CLICK_TERM_LOCK"), std::nullopt};
    if (!HasDevice()) return TCheckerStep{WarningNotice("M_DEV_CONNECT_FIRST"), std::nullopt};
    // Terms read from the file are locked without a check: a limit that is
    // not a number, or a range that is empty, is never used.
    const TCheckerStep terms = CheckTerms();
    if (terms.Notice.Kind != TPageNotice::None) return terms;
    return std::nullopt;
}

TCaptureStart TCheckerPageRules::StartCapture(int boxExposure) {
    const TCaptureStart start = TCapturePageRules::StartCapture(boxExposure);
    // Saving waits for the check from now on.
    if (start.Start) pending_ = true;
    return start;
}

TPageNotice TCheckerPageRules::CaptureFailed(TCaptureRefusal refusal, const QString& serial) {
    // Nothing is shown, checked or sounded; the last check stands.
    pending_ = false;
    return TCapturePageRules::CaptureFailed(refusal, serial);
}

void TCheckerPageRules::ShowValues(const TSPTankItem* item, char decimalSeparator) {
    for (TCheckerRowView& row : view_.Rows)
        row.Value = ShownValueText(row.Name, item, decimalSeparator);
}

std::optional<bool> TCheckerPageRules::Evaluate(const TSPTankItem* lastItem,
                                                char decimalSeparator) {
    bool failed = false;
    // Nothing measured yet: no row and no verdict is judged.
    const bool measured = lastItem != nullptr;
    for (int i = 0; i < kCheckerRows; ++i) {
        TCheckerRowView& row = view_.Rows[i];
        if (measured && row.Ticked) {
            const bool pass = RowPasses(Row(i + 1));
            row.Mark = pass ? TRowMark::Tick : TRowMark::Cross;
            failed = failed || !pass;
        }
        if (row.Value != u"N/A")
            row.Value = EvaluatedValueText(row.Name, lastItem, decimalSeparator);
    }
    if (!measured) return std::nullopt;
    return !failed;
}

TPageNotice TCheckerPageRules::ColumnListRefusal() const {
    if (HasDevice()) return {};
    return WarningNotice("M_DEV_CONNECT_FIRST");
}

TPageNotice TCheckerPageRules::SaveRefusal() const {
    if (!pending_) return {};
    return WarningNotice("M_DEV_WAIT_FOR_RESULT_TO_SAVE");
}

TCheckerResult TCheckerPageRules::ResultFile(const QString& memo) const {
    TCheckerResult file;
    for (const TCheckerRowView& row : view_.Rows) {
        if (!row.Ticked) continue;
        // Numbers in the one form every system reads ("1200", "0.5"), not as
        // shown with this system's digit groups and decimal separator.
        file.Rows.push_back({row.Name, LimitTextForFile(row.Value), LimitTextForFile(row.Min),
                             LimitTextForFile(row.Max), row.Mark == TRowMark::Tick});
    }
    file.Memo = memo;
    return file;
}

TPageNotice TCheckerPageRules::SavedNotice(bool ok) const {
    if (!ok) return {TPageNotice::Error, QString(), message("M_BIN_SAVE_FAIL")};
    return {TPageNotice::Information, QString(), message("M_BIN_SAVE_DONE")};
}

TVerdictBeeps VerdictBeeps(bool pass, bool passSound, bool failSound) {
    if (pass) return passSound ? TVerdictBeeps{1, 300} : TVerdictBeeps{};
    return failSound ? TVerdictBeeps{3, 100} : TVerdictBeeps{};
}
