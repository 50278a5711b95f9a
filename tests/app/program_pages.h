// The window's pages as the program builds them (program/main.cpp): the
// engine computes what the instruments capture, the captures reach them
// through the device API, and the page factory makes the checker, binning
// and log pages besides its own. The engine and device hooks are put back
// when it goes.
#pragma once

#include <memory>

#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "binning/bin_page.h"
#include "binning/checker_page.h"
#include "colour/compute_all.h"
#include "log/frame_log.h"
#include "log/log_report.h"
#include "pages/page_factory.h"

class TProgramPages {
public:
    TProgramPages() : saved_(EngineHooks()) {
        TEngineHooks hooks = saved_;
        hooks.ComputeAll = &SpcComputeAll;
        SetEngineHooks(hooks);
        SetDispatchDevices(&api_);
        Factory.CheckerPage = [](const TPageContext& c) -> TDevicePage* {
            return new TframeChecker(c);
        };
        Factory.BinPage = [](const TPageContext& c) -> TBinPage* { return new TframeBin(c); };
        Factory.LogReport = [this](const TPageContext& c) -> TLogReport* {
            LogReport = std::make_unique<TlogReportForm>(c.LangFile, c.Lang);
            return LogReport.get();
        };
        Factory.LogPage = [](const TPageContext& c, TLogReport* r) -> TLogPage* {
            return new TframeLog(c, r);
        };
    }
    ~TProgramPages() {
        SetDispatchDevices(nullptr);
        SetEngineHooks(saved_);
    }
    TProgramPages(const TProgramPages&) = delete;
    TProgramPages& operator=(const TProgramPages&) = delete;

    TPagesFactory Factory;
    // The log report form the factory made (it outlives the window, as in
    // the program).
    std::unique_ptr<TlogReportForm> LogReport;

private:
    TDeviceApiDispatch api_;
    TEngineHooks saved_;
};
