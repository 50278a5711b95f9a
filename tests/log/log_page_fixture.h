// The data-logging page under test: one QApplication, recorded boxes and
// dialogs, a settings folder of its own and quick scheduler times.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "app/capture/capture_scheduler.h"
#include "log/frame_log.h"
#include "support/recording_services.h"

inline void EnsureLogApplication() {
    static int argc = 1;
    static char name[] = "test_log";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Short waits of the scheduler: a first capture 50 ms after Start and
// quick stop polls.
inline TCaptureTiming QuickLogTiming() {
    TCaptureTiming t;
    t.FirstTickMs = 50;
    t.ControllerWaitMs = 100;
    t.WorkerWaitMs = 100;
    t.StopPollMs = 20;
    t.CaptureWaitMs = 20000;
    return t;
}

class LogPageFixture {
protected:
    LogPageFixture() {
        EnsureLogApplication();
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        context.MaskMissingOption = &mask;
        timing = QuickLogTiming();
    }
    ~LogPageFixture() {
        page.reset();
        qunsetenv("LUMORA_CONFIG_DIR");
    }
    TframeLog& Page() {
        if (!page) {
            TLogPageServices s;
            s.Timing = &timing;
            s.Hooks = hooks.Capture || hooks.IndexOf || hooks.Clock ? &hooks : nullptr;
            s.Now = [this] { return now; };
            s.EndCheckDelayMs = endDelayMs;
            page = std::make_unique<TframeLog>(context, nullptr, s);
        }
        return *page;
    }

    QTemporaryDir config;
    TRecordedServices rec;
    std::uint8_t mask = 0;
    TPageContext context;
    TCaptureTiming timing;
    TCaptureHooks hooks;
    int endDelayMs = 500;
    QDateTime now{QDate(2026, 12, 14), QTime(22, 30, 0)};
    std::unique_ptr<TframeLog> page;
};
