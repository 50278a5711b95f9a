// The pass/fail checker page's state and decisions without widgets: the
// instrument and exposure, the terms (ticks and limits) and their lock, the
// capture and its check, the verdict and its beeps, the result file. Events
// go in; a view state (TCheckerPageView) and the boxes to show come out.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "binning/capture_page_rules.h"
#include "binning/checker_rules.h"
#include "files/checker_result_file.h"

struct TColumnRead;
struct TSPTankItem;

// One row of the page: its tick, quantity name, value label, limit boxes
// and result mark.
struct TCheckerRowView {
    bool Ticked = true;
    QString Name;
    QString Value;  // empty before the first capture
    QString Min;
    QString Max;
    TRowMark Mark = TRowMark::None;
};

// (The capture controls are the rules' Controls().)
struct TCheckerPageView {
    // Locked terms: limit boxes read-only, tick boxes and the column button
    // disabled. An unticked row hides its limit boxes and mark.
    bool Locked = true;
    std::array<TCheckerRowView, kCheckerRows> Rows;
};

// A limit box: its row (0-based) and whether it holds the maximum.
struct TLimitBox {
    int Row = 0;
    bool Max = false;
    bool operator==(const TLimitBox&) const = default;
};

// What a step decided: the box to show (kind None: none) and the limit box
// that takes the input focus first (none: the focus stays).
struct TCheckerStep {
    TPageNotice Notice;
    std::optional<TLimitBox> Focus;
};

// The lock button: what it refused, or whether the terms are to be saved
// and checked against the last measurement.
struct TCheckerLock {
    TCheckerStep Refusal;
    bool SaveTerms = false;
    bool Evaluate = false;
};

// The beeps of a verdict: Count beeps of Millis each (none: Count 0).
struct TVerdictBeeps {
    int Count = 0;
    int Millis = 0;
};

class TCheckerPageRules : public TCapturePageRules {
public:
    explicit TCheckerPageRules(TPageMessages messages);

    const TCheckerPageView& View() const { return view_; }

    // The quantity names (the settings folder unknown: they stay).
    void TakeColumns(const TColumnRead& read);
    // The terms as read from the settings file, and as it saves them.
    void TakeTerms(const std::array<TCheckerTerm, kCheckerRows>& terms);
    std::array<TCheckerTerm, kCheckerRows> Terms() const;
    // What the tick and limit boxes hold (row 0-based).
    void SetTicked(int row, bool ticked) { view_.Rows[row].Ticked = ticked; }
    void SetLimit(TLimitBox box, const QString& text);
    // A row as the checks and the result file read it (row from 1).
    TCheckerRow Row(int row) const;

    // The captions of the limit columns, as the headings show them.
    void SetLimitCaptions(const QString& minCaption, const QString& maxCaption);
    // The first fault that keeps the terms from being locked or used: its
    // message and the box at fault (no notice: none).
    TCheckerStep CheckTerms() const;
    // Leaving a limit box of unlocked terms: a text that is no number is
    // refused, and the focus goes back into the box.
    TCheckerStep LeaveLimitBox(TLimitBox box) const;
    // Enter in a limit box: the next one (min, max, next row's min), when
    // it is editable and shown.
    std::optional<TLimitBox> NextLimitBox(TLimitBox box) const;
    TCheckerLock LockClicked();
    bool Locked() const { return view_.Locked; }

    // Why the capture button starts nothing (none: it may): a capture runs
    // (nothing shown), the terms are unlocked, no instrument, terms at fault.
    std::optional<TCheckerStep> CaptureRefusal() const;
    // A capture as TCapturePageRules starts it; saving waits for its check.
    TCaptureStart StartCapture(int boxExposure);
    // A failed capture: nothing is checked, saving may go on.
    TPageNotice CaptureFailed(TCaptureRefusal refusal = TCaptureRefusal::None,
                              const QString& serial = QString());
    // The check of a measurement is done: saving may go on.
    void CheckDone() { pending_ = false; }
    bool Pending() const { return pending_; }

    // The value labels of an item (none: as without a measurement).
    void ShowValues(const TSPTankItem* item, char decimalSeparator);
    // Marks every ticked row against the last item and gives the verdict
    // (none until something was measured); true on pass.
    std::optional<bool> Evaluate(const TSPTankItem* lastItem, char decimalSeparator);

    // The column button needs an instrument.
    TPageNotice ColumnListRefusal() const;
    // Saving waits for a pending check.
    TPageNotice SaveRefusal() const;
    // The ticked rows as shown, and the memo.
    TCheckerResult ResultFile(const QString& memo) const;
    TPageNotice SavedNotice(bool ok) const;

private:
    QString problemText(const TTermsProblem& problem, const QString& minNotBelowMax) const;

    TCheckerPageView view_;
    bool pending_ = false;
    QString minCaption_ = QStringLiteral("Min");
    QString maxCaption_ = QStringLiteral("Max");
};

// The beeps of a verdict with the sound settings: one of 300 ms on pass,
// three of 100 ms on fail.
TVerdictBeeps VerdictBeeps(bool pass, bool passSound, bool failSound);
