// The window thread while it waits for work on a worker: it sleeps until
// an event, a tick or the end of the work, and wakes no more often than the
// wait's own ticks and the wait window's slow busy step need.
#include "app/window/window_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QProgressBar>
#include <chrono>
#include <thread>

#include "support/gui_fixture.h"

namespace {

// Counts the timer events and the repaints the window thread serves.
class TWakeCounter final : public QObject {
public:
    TWakeCounter() { qApp->installEventFilter(this); }
    ~TWakeCounter() override { qApp->removeEventFilter(this); }
    int Timers = 0;
    int Repaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer) ++Timers;
        if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Paint) ++Repaints;
        return false;
    }
};

TEST(WindowWait, AWaitWithItsWindowWakesTheWindowThreadOnlyForItsTicks) {
    EnsureApplication();
    static constexpr int kWaitMs = 1000;
    constexpr int kTickMs = 100;
    TWaitDialog wait(nullptr);
    wait.SetText(QStringLiteral("Capturing ..."));
    int ticks = 0;
    int barValues = 0;
    int lastValue = wait.pbWait->value();
    const TWakeCounter counter;
    RunOffWindowThread([] { std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs)); },
                       {.Progress = &wait,
                        .ShowAfterMs = 0,
                        .Tick =
                            [&] {
                                ++ticks;
                                if (wait.pbWait->value() != lastValue) ++barValues;
                                lastValue = wait.pbWait->value();
                            },
                        .TickMs = kTickMs});
    // The wait showed that it is busy: its bar moved.
    EXPECT_GT(barValues, 0);
    // Ten ticks of the caller and a few steps of the bar in the second,
    // with what they repaint: a style's own busy animation (some sixty
    // frames a second) would wake the thread several times as often.
    EXPECT_LE(counter.Timers, 3 * ticks + 10) << "ticks " << ticks;
    EXPECT_LE(counter.Repaints, 6 * ticks + 20) << "ticks " << ticks;
}

}  // namespace
