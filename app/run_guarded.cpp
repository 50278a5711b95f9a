/*
 * Runs a start-up body so that any exception ends in a logged error and a message box rather than
 * escaping to the caller.
 */
#include "app/run_guarded.h"

#include <exception>

#include <QString>

#include "app/app_log.h"
#include "app/message_boxes.h"

int RunGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        LogError("start", QStringLiteral("start-up failed: %1").arg(QString::fromLocal8Bit(e.what())));
        MessageBoxes().ShowMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError("start", QStringLiteral("start-up failed"));
        MessageBoxes().ShowMessage(QString());
    }
    // Returns 0 whether or not the body threw, so the return value does not show a failed
    // start-up.
    return 0;
}
