// The capture controls of the binning and checker pages as their rules
// decide them (TCaptureControls, TExposureEntry).
#pragma once

#include <initializer_list>

class QAbstractButton;
class QComboBox;
class QWidget;
struct TCaptureControls;
struct TExposureEntry;

// The controls that start other work are disabled while a capture runs and
// the page's cursor is busy; the exposure buttons and box follow the mode.
void ShowCaptureControls(const TCaptureControls& controls, QWidget* page,
                         std::initializer_list<QWidget*> idleOnly, QAbstractButton* autoButton,
                         QAbstractButton* manualButton, QComboBox* exposureBox);
// The exposure box after Enter: its entry and text, then the refusal;
// whether the typed time was taken.
bool ShowExposureEntry(const TExposureEntry& entry, QComboBox* exposureBox);
