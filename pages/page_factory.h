// The page factory of the program: the pages of this library, and those of
// the libraries built on it through the hooks the program sets.
#pragma once

#include <functional>

#include "app/pages.h"
#include "pages/tm30/tm30_page.h"
#include "pages/transmission/transmission_page.h"
#include "pages/view/view_page.h"

class TPagesFactory final : public TPageFactory {
public:
    TLogReport* CreateLogReport(const TPageContext& context) override {
        return LogReport ? LogReport(context) : nullptr;
    }
    TViewPage* CreateViewPage(const TPageContext& context) override;
    TLogPage* CreateLogPage(const TPageContext& context, TLogReport* report) override {
        return LogPage ? LogPage(context, report) : nullptr;
    }
    TDevicePage* CreateCheckerPage(const TPageContext& context) override {
        return CheckerPage ? CheckerPage(context) : nullptr;
    }
    TBinPage* CreateBinPage(const TPageContext& context) override {
        return BinPage ? BinPage(context) : nullptr;
    }
    TSingleDevicePage* CreateTm30Page(const TPageContext& context) override;
    TSingleDevicePage* CreateTransmitPage(const TPageContext& context) override;

    // The pages of the libraries built on this one (binning/, log/), handed
    // in by the program; an unset hook makes no page (null), which the main
    // window logs and leaves out.
    std::function<TLogReport*(const TPageContext&)> LogReport;
    std::function<TLogPage*(const TPageContext&, TLogReport*)> LogPage;
    std::function<TDevicePage*(const TPageContext&)> CheckerPage;
    std::function<TBinPage*(const TPageContext&)> BinPage;

    // Handed to the TM-30 page when it is created; what is left unset is the
    // program's own (measurement file readers and writer, the shared
    // report-information dialog).
    TTm30Services Tm30Services;
    TfrmTM30* Tm30 = nullptr;
    // Handed to the view page when it is created.
    TViewServices ViewServices;
    TfrmView* View = nullptr;
    TfrTransm* Transmit = nullptr;
};
