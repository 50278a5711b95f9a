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

// The progress window of a wait: a text, a bar (busy, or a percentage) and
// one line per instrument with its state. It has no close button and
// Escape does not close it: it goes when the wait is over. The busy bar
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

    QLabel* lblText;
    QProgressBar* pbWait;
    QLabel* lblLines;

    static constexpr int kBusyStepMs = 250;
    static constexpr int kBusySteps = 20;  // the bar's steps from empty to full

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The busy bar steps only while the window shows.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* busyStep_;
    bool busy_ = false;
};
