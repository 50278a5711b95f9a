// The main window on simulated instruments as the tests build it: no start
// picture and no settling pause after a dark calibration.
#pragma once

#include <memory>

#include "app/window/main_window.h"
#include "support/sim_instruments.h"

inline std::unique_ptr<TForm1> MakeSimWindow(TSimInstruments& sim, TPageFactory& pages,
                                             TDialogFactory& dialogs, int edition) {
    TMainWindowSetup setup;
    setup.Edition = edition;
    setup.Library = &sim.library;
    setup.Control = &sim.control;
    setup.Pages = &pages;
    setup.Dialogs = &dialogs;
    setup.SplashMs = 0;
    auto form = std::make_unique<TForm1>(setup);
    form->DarkSettleMs = 0;
    return form;
}
