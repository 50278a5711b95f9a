// What the dark-calibration dialog shows at each step of a run, without
// widgets: its title, which of its four messages (in process, success,
// failed, ready for the next run) and whether Close shows.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

// One instrument's end of a dark calibration: its outcome byte
// (DarkCalibrateDevices) and the name the box shows for it.
struct TDarkEnd {
    std::uint8_t Outcome = 0;
    QString Name;
};
// The box after a failed dark calibration: a paragraph per reason (its
// calibration data could not be read, it takes a firmware update, no end in
// time, failed), each naming
// its instruments; empty when every instrument ended well.
QString DarkFailureText(const std::vector<TDarkEnd>& ends,
                        const std::function<QString(const QString& key)>& message);
