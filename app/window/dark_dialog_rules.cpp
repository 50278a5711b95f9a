#include "app/window/dark_dialog_rules.h"

TDarkDialogView DarkDialogViewFor(TDarkStep step) {
    TDarkDialogView view;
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
