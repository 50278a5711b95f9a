/*
 * Runs the body, and turns any exception that escapes it into a log entry and an error box.
 */
#include "app/window/run_guarded.h"

#include <QString>
#include <exception>

#include "app/settings/app_log.h"
#include "app/window/message_boxes.h"

int RunGuarded(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        LogError("start",
                 QStringLiteral("start-up failed: %1").arg(QString::fromLocal8Bit(e.what())));
        MessageBoxes().ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        LogError("start", QStringLiteral("start-up failed"));
        // Anything not derived from std::exception carries no message, so the log gets a fixed
        // text and the box an empty one.
        MessageBoxes().ShowError(QString());
    }
    return 0;
}
