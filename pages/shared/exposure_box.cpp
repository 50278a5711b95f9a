/*
 * Fills an exposure combo box from a list, reads the exposure time chosen in it, and shows
 * automatic or manual mode on buttons and box.
 */
#include "pages/shared/exposure_box.h"

#include <QAbstractButton>
#include <QComboBox>

void FillExposureBox(QComboBox* box, const TExposureList& list) {
    box->clear();
    box->addItems(list.Items);
    box->setCurrentIndex(list.Selected);
}

int ExposureBoxTime(bool autoMode, const QComboBox* box, bool longExposure) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    // -1 when the shown text, a typed one say, matches no entry exactly.
    const int index = box->findText(box->currentText(), Qt::MatchExactly);
    return ChosenExposureTime(autoMode, index, items, box->currentText(), longExposure);
}

void ShowExposureMode(bool automatic, QAbstractButton* autoButton, QAbstractButton* manualButton,
                      QComboBox* box) {
    autoButton->setChecked(automatic);
    manualButton->setChecked(!automatic);
    box->setEnabled(!automatic);
}
