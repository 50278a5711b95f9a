// The small dialog shown while a dark calibration runs; it then reports
// the outcome and waits for Close.
#pragma once

#include <QDialog>
#include <functional>

#include "app/window/dark_dialog_rules.h"

class QLabel;
class QPushButton;

class TfmDark : public QDialog {
public:
    using TMessageText = std::function<QString(const QString& key)>;
    explicit TfmDark(TMessageText messageText, QWidget* parent = nullptr);

    // Caption and label of a new run (also run by the show event).
    void FormShow();
    // The outcome: shows Close and the success or failure text.
    void SetDispMode(bool success);
    // Close: hides the dialog and resets the label for the next run.
    void sbtnCommitClick();

    QLabel* slbCaption;
    QPushButton* sbtnCommit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows a step's view (the order keeps the dialog's earlier sequence:
    // hidden first, Close shown before its text and hidden after it).
    void apply(const TDarkDialogView& view);
    TMessageText messageText_;
};
