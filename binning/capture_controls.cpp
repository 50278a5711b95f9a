/*
 * Applies the capture rules' state to Qt widgets. One function disables the idle-only controls and
 * sets a busy cursor during a capture, and it shows the exposure mode. The other shows the result
 * of pressing Enter in the exposure box and any notice that goes with it.
 */
#include "binning/capture_controls.h"

#include <QComboBox>
#include <QWidget>

#include "binning/capture_page_rules.h"
#include "binning/page_notice_box.h"
#include "pages/shared/exposure_box.h"

void ShowCaptureControls(const TCaptureControls& controls, QWidget* page,
                         std::initializer_list<QWidget*> idleOnly, QAbstractButton* autoButton,
                         QAbstractButton* manualButton, QComboBox* exposureBox) {
    // Each listed widget is disabled for exactly as long as Capturing is true.
    for (QWidget* w : idleOnly) w->setEnabled(!controls.Capturing);
    if (controls.Capturing)
        page->setCursor(Qt::BusyCursor);
    else
        page->unsetCursor();
    ShowExposureMode(controls.AutoExposure, autoButton, manualButton, exposureBox);
}

bool ShowExposureEntry(const TExposureEntry& entry, QComboBox* exposureBox) {
    // The index is set before the text, because changing the index of an editable box rewrites its
    // edit text. The text written last is the one that stays.
    if (entry.BoxIndex) exposureBox->setCurrentIndex(*entry.BoxIndex);
    // A refused text gives way to the text in force, and to its entry.
    if (!entry.Accepted) exposureBox->setCurrentIndex(exposureBox->findText(entry.BoxText));
    if (!entry.BoxText.isEmpty()) exposureBox->setEditText(entry.BoxText);
    ShowPageNotice(entry.Notice);
    return entry.Accepted;
}
