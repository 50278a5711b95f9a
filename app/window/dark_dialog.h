// The small dialog shown while a dark calibration runs; it then reports
// the outcome and waits for Close.
#pragma once

#include <QDialog>
#include <functional>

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
    TMessageText messageText_;
};
