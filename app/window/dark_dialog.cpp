/*
 * Builds the fixed-size dark-calibration dialog in code and moves it through the views that
 * DarkDialogViewFor returns. A show requested by the program starts a run, SetDispMode reports the
 * outcome, and Close hides the dialog again. Every text passes through the message lookup given to
 * the constructor, and apply resolves each key only when that key's view is shown.
 */
#include "app/window/dark_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TfmDark::TfmDark(TMessageText messageText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      messageText_(std::move(messageText)) {
    setObjectName(QStringLiteral("fmDark"));
    setWindowTitle(QStringLiteral("Warning"));
    setFixedSize(314, 103);
    setStyleSheet(
        QStringLiteral("QDialog { background-color: #3b3b3b; } QLabel { color: white; }"));
    slbCaption = new QLabel(QStringLiteral("Dark Calibration In Process ..."), this);
    slbCaption->setObjectName(QStringLiteral("slbCaption"));
    slbCaption->setAlignment(Qt::AlignCenter);
    slbCaption->setGeometry(17, 20, 280, 24);
    sbtnCommit = new QPushButton(QStringLiteral("Close"), this);
    sbtnCommit->setObjectName(QStringLiteral("sbtnCommit"));
    sbtnCommit->setGeometry(117, 62, 80, 28);
    // Close stays hidden until a Succeeded or Failed view shows it.
    sbtnCommit->hide();
    connect(sbtnCommit, &QPushButton::clicked, this, [this] { sbtnCommitClick(); });
}

void TfmDark::FormShow() { apply(DarkDialogViewFor(TDarkStep::Started)); }

void TfmDark::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events sent by the window system are skipped, so only a show the program asks for
    // resets the title and label to the in-process text.
    if (!event->spontaneous()) FormShow();
}

void TfmDark::SetDispMode(bool success) {
    apply(DarkDialogViewFor(success ? TDarkStep::Succeeded : TDarkStep::Failed));
}

void TfmDark::sbtnCommitClick() {
    apply(DarkDialogViewFor(TDarkStep::Closed));
    setResult(QDialog::Accepted);
}

void TfmDark::apply(const TDarkDialogView& view) {
    if (view.Hide) hide();
    if (!view.TitleKey.isEmpty()) setWindowTitle(messageText_(view.TitleKey));
    slbCaption->setText(messageText_(view.LabelKey));
    // An empty CloseShown leaves the button alone, so Started keeps the hidden state that Closed
    // or the constructor left.
    if (view.CloseShown) sbtnCommit->setVisible(*view.CloseShown);
}
