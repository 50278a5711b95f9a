// The exposure box of the capturing pages: an editable combo box holding
// the entries of an exposure list ("100 ms", "1000 us").
#pragma once

#include "pages/shared/exposure_range.h"

class QAbstractButton;
class QComboBox;

// Replaces the entries by the list's and selects its entry.
void FillExposureBox(QComboBox* box, const TExposureList& list);
// The exposure to capture with (ChosenExposureTime): a text that is no entry
// of the list counts as typed, read in the instrument's unit (microseconds
// for a long-exposure instrument).
int ExposureBoxTime(bool autoMode, const QComboBox* box, bool longExposure);
// Shows an exposure mode on a page's controls: the mode's button down, the
// other up, the box open to choices in manual mode only.
void ShowExposureMode(bool automatic, QAbstractButton* autoButton, QAbstractButton* manualButton,
                      QComboBox* box);
