/*
 * Turns each dialog step into the message keys and visibility changes it needs. It also groups the
 * instruments of a failed dark calibration into one paragraph per reason for the failure box. The
 * views hold only keys, and the failure text resolves its headings through the caller's lookup, so
 * none of this needs a widget.
 */
#include "app/window/dark_dialog_rules.h"

#include <QStringList>

#include "app/capture/capture_tasks.h"

TDarkDialogView DarkDialogViewFor(TDarkStep step) {
    TDarkDialogView view;
    // Only Closed hides the dialog and only Started sets a title. Succeeded and Failed differ only
    // in their label.
    switch (step) {
        case TDarkStep::Started:
            view.TitleKey = QStringLiteral("M_DARK_FORM_CAPTION");
            view.LabelKey = QStringLiteral("M_DARK_DARK_IN_PROCESS");
            break;
        case TDarkStep::Succeeded:
            view.LabelKey = QStringLiteral("M_DARK_DARK_SUCCESS");
            view.CloseShown = true;
            break;
        case TDarkStep::Failed:
            view.LabelKey = QStringLiteral("M_DARK_DARK_FAILED");
            view.CloseShown = true;
            break;
        case TDarkStep::Closed:
            // The label reads as ready for the next run.
            view.LabelKey = QStringLiteral("M_DARK_DARK_PROCESS");
            view.CloseShown = false;
            view.Hide = true;
            break;
    }
    return view;
}

QString DarkFailureText(const std::vector<TDarkEnd>& ends,
                        const std::function<QString(const QString& key)>& message) {
    QStringList noCalibration, updating, silent, failed;
    for (const TDarkEnd& end : ends) {
        // Finished ends are left out. Any outcome byte other than the three named ones counts as a
        // plain failure.
        if (end.Outcome == kCaptureDone) continue;
        if (end.Outcome == kCaptureNoCalibration)
            noCalibration << end.Name;
        else if (end.Outcome == kCaptureUpdating)
            updating << end.Name;
        else if (end.Outcome == kCaptureNoAnswer)
            silent << end.Name;
        else
            failed << end.Name;
    }
    // Paragraphs keep a fixed order whatever the order of the ends. For A (no calibration), B (no
    // answer) and C (no calibration), the text is the no-calibration message, a newline, "A, C", a
    // blank line, then the no-answer message, a newline and "B". Empty groups add nothing, so when
    // every end is done the result is an empty string.
    QStringList paragraphs;
    const auto add = [&](const char* key, const QStringList& names) {
        if (!names.isEmpty())
            paragraphs << message(QString::fromLatin1(key)) + QStringLiteral("\n") +
                              names.join(QStringLiteral(", "));
    };
    add("M_DARK_NO_CALIBRATION", noCalibration);
    add("M_CAPTURE_UPDATING", updating);
    add("M_DARK_NO_ANSWER", silent);
    add("M_DARK_DEVICE_FAILED", failed);
    return paragraphs.join(QStringLiteral("\n\n"));
}
