// The main window on simulated instruments as the tests build it: no start
// picture and no settling pause after a dark calibration.
#pragma once

#include <QCheckBox>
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

// The instruments on the bus listed by the window and connected all, as the
// user connects them: "select all device", then Connect. False when the
// hot-plug thread made no pass.
inline bool ConnectEveryListed(TForm1& form) {
    if (!TSimInstruments::TwoPasses()) return false;
    form.TimerDevRefreshTimer();
    form.MultiCheck->setChecked(true);
    form.MultiCheckClick();
    form.btnConnectClick();
    return true;
}
