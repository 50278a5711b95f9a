// Long work off the window thread. RunOffWindowThread runs the work on a
// thread of its own and, until it has ended, the window thread goes on
// serving its events in a local loop: the windows repaint, timers run and
// the window that shows the wait is updated. Input to every other window is
// held back meanwhile (a box opened during the wait still takes it), and the
// windows cannot be closed, so nothing the work uses changes under it. The
// thread is joined before the call returns.
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QTimer;

// How long a wait runs before the wait window of a short job is shown.
constexpr int kWaitShowAfterMs = 250;

struct TWindowWait {
    // The window that shows the wait (may be null); it keeps its input.
    QWidget* Progress = nullptr;
    // Shown by the wait once the work has run this long (window time, ms);
    // below 0: the caller shows it (or nothing is shown).
    int ShowAfterMs = -1;
    // Runs on the window thread every TickMs while the work runs (the
    // progress window reads the work's state here).
    std::function<void()> Tick = {};
    int TickMs = 100;
};

// Runs work on a worker thread and returns once it has ended and its thread
// is joined. Something the work throws is thrown again here.
void RunOffWindowThread(const std::function<void()>& work, const TWindowWait& wait = {});
// True while a RunOffWindowThread call waits (window thread only).
bool WindowThreadWaiting();

class TWaitDialog;

// Work of many steps (one a file) off the window thread, each step's result
// taken on the window thread as it comes: rows appear as their files are
// read, a row is marked saved once its file is written.
struct TWindowSteps {
    int Count = 0;
    // On the worker: step i (0, 1, ... in order). Its result is kept where
    // the window thread's Take finds it; nothing else is touched.
    std::function<void(int step)> Step;
    // On the window thread: takes the results of steps first..last-1 (all
    // done) and returns how many it took, from `first` on (at least one; a
    // take that keeps to a time budget leaves the others for the next tick).
    std::function<int(int first, int last)> Take;
    // The progress window's text after `taken` of Count steps (none: the
    // text stays).
    std::function<QString(int taken, int count)> Text;
    // On the window thread, in a turn of the window's own after a take
    // (none: nothing): what the take leaves to do, such as drawing what its
    // rows changed, so that the window waits for neither the take and it at
    // once. Called again at the next turn while it returns true. The run
    // ends once the last take has settled.
    std::function<bool()> Settle;
    // The worker waits while this many steps are done and not yet taken.
    int ReadAhead = 64;
    int TickMs = 50;
};
// Runs the steps on a worker while the window thread serves its events
// (RunOffWindowThread) and takes their results every tick; `progress` (none
// allowed) shows how far the run is, with a Cancel button, once it has run
// kWaitShowAfterMs. A Cancel, or the program's end (ProgramEnding: a
// termination), ends the run after the step being done; the steps done are
// taken all the same. Returns the steps taken.
int RunStepsOffWindowThread(const TWindowSteps& steps, TWaitDialog* progress);

// The progress window of a wait: a text, a bar (busy, or a percentage) and
// one line per instrument with its state. Neither its close button nor
// Escape closes it: it goes when the wait is over; once it shows a Cancel
// (ShowCancel), both press the Cancel. The busy bar
// moves a step every kBusyStepMs: the style's own busy animation repaints
// some sixty times a second, which would keep the window thread busy for
// the whole of a wait.
class TWaitDialog : public QDialog {
public:
    explicit TWaitDialog(QWidget* parent);

    void SetText(const QString& text);
    void SetLines(const QStringList& lines);
    // Below 0: a busy bar.
    void SetPercent(int percent);
    // A Cancel button (the system's own text) under the bar; CancelAsked is
    // true once it was pressed, until the next ShowCancel.
    void ShowCancel();
    bool CancelAsked() const { return cancelAsked_; }

    QLabel* lblText;
    QProgressBar* pbWait;
    QLabel* lblLines;
    QDialogButtonBox* btnCancel;

    static constexpr int kBusyStepMs = 250;
    static constexpr int kBusySteps = 20;  // the bar's steps from empty to full

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The busy bar steps only while the window shows.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pressCancel();

    QTimer* busyStep_;
    bool busy_ = false;
    bool cancelAsked_ = false;
};
