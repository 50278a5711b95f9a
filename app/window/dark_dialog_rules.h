// What the dark-calibration dialog shows at each step of a run, without
// widgets: its title, which of its four messages (in process, success,
// failed, ready for the next run) and whether Close shows.
#pragma once

#include <QString>
#include <optional>

enum class TDarkStep {
    Started,    // the dialog is shown for a run
    Succeeded,  // the calibration ended well
    Failed,     // it failed or timed out
    Closed,     // the user closed the dialog
};

struct TDarkDialogView {
    QString TitleKey;                // empty: the title stays
    QString LabelKey;                // the message shown
    std::optional<bool> CloseShown;  // empty: Close stays as it is
    bool Hide = false;               // the dialog goes away
};

TDarkDialogView DarkDialogViewFor(TDarkStep step);
