// The exposure box of the capturing pages: an editable combo box holding
// the entries of an exposure list ("100 ms", "1000 us").
#pragma once

#include "pages/tm30_page_rules.h"

class QComboBox;

// Replaces the entries by the list's and selects its entry.
void FillExposureBox(QComboBox* box, const TExposureList& list);
// The exposure to capture with (Tm30ExposureTime): a text that is no entry
// of the list counts as typed.
int ExposureBoxTime(bool autoMode, const QComboBox* box);
