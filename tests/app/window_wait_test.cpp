// The window thread while it waits for work on a worker: it sleeps until
// an event, a tick or the end of the work, and wakes no more often than the
// wait's own ticks and the wait window's slow busy step need.
#include "app/window/window_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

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

// Steps run on a worker and their results are taken on the window thread in
// order, never more than the read-ahead in between; a Cancel pressed
// meanwhile ends the run after the step being done, and every step done
// is taken all the same (none lost, none taken twice).
TEST(WindowWait, StepsAreTakenInOrderOnTheWindowThreadAndACancelKeepsWhatWasDone) {
    EnsureApplication();
    struct Case {
        const char* Name;
        int Count;
        int CancelAfterTaken;  // -1: no Cancel
    };
    const Case cases[] = {
        {"whole run", 40, -1},
        {"cancelled", 400, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWaitDialog wait(nullptr);
        std::vector<std::atomic<bool>> done(static_cast<std::size_t>(c.Count));
        std::vector<int> taken;
        bool workerOnWindowThread = false;
        int mostAhead = 0;
        TWindowSteps steps;
        steps.Count = c.Count;
        steps.ReadAhead = 8;
        steps.TickMs = 5;
        steps.Step = [&](int i) {
            if (QThread::currentThread() == qApp->thread()) workerOnWindowThread = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            done[static_cast<std::size_t>(i)] = true;
        };
        steps.Take = [&](int first, int last) {
            mostAhead = std::max(mostAhead, last - first);
            // One at a time: the rest waits for the next tick.
            EXPECT_TRUE(done[static_cast<std::size_t>(first)].load());
            taken.push_back(first);
            if (c.CancelAfterTaken >= 0 && static_cast<int>(taken.size()) == c.CancelAfterTaken)
                wait.btnCancel->button(QDialogButtonBox::Cancel)->click();
            return 1;
        };
        steps.Text = [](int k, int n) { return QStringLiteral("%1 / %2").arg(k).arg(n); };
        const int result = RunStepsOffWindowThread(steps, &wait);
        EXPECT_FALSE(workerOnWindowThread);
        EXPECT_LE(mostAhead, steps.ReadAhead);
        std::vector<int> order(taken.size());
        std::iota(order.begin(), order.end(), 0);
        EXPECT_EQ(taken, order);
        EXPECT_EQ(result, static_cast<int>(taken.size()));
        const auto doneCount = std::count_if(done.begin(), done.end(),
                                             [](const std::atomic<bool>& d) { return d.load(); });
        EXPECT_EQ(doneCount, result);
        if (c.CancelAfterTaken < 0) {
            EXPECT_EQ(result, c.Count);
            EXPECT_EQ(wait.lblText->text(), QStringLiteral("40 / 40"));
        } else {
            EXPECT_GE(result, c.CancelAfterTaken);
            EXPECT_LE(result, c.CancelAfterTaken + steps.ReadAhead + 1);
            EXPECT_TRUE(wait.CancelAsked());
        }
        EXPECT_FALSE(wait.isVisible());
    }
}

// What a take leaves to do (the panes' drawing of its rows) runs after it,
// never inside it, a share per turn while it asks for another; the next take
// waits for the last share, and the run ends only once the last take has
// settled.
TEST(WindowWait, StepsSettleAfterTheirTakesAndBeforeTheRunEnds) {
    EnsureApplication();
    std::vector<char> log;
    int share = 0;
    TWindowSteps steps;
    steps.Count = 12;
    steps.TickMs = 1;
    steps.ReadAhead = 2;
    steps.Step = [](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    steps.Take = [&](int, int) {
        log.push_back('T');
        return 1;
    };
    steps.Settle = [&] {
        // Three shares a round: a, b, then c ends it.
        log.push_back(static_cast<char>('a' + share));
        share = (share + 1) % 3;
        return share != 0;
    };
    EXPECT_EQ(RunStepsOffWindowThread(steps, nullptr), steps.Count);
    // Each take, then its whole round, the last before the run returned.
    std::string expected;
    for (int i = 0; i < steps.Count; ++i) expected += "Tabc";
    EXPECT_EQ(std::string(log.begin(), log.end()), expected);
}

}  // namespace
