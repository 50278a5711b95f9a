/*
 * Maps a page notice's kind onto the program's message boxes, and queues the saturation question
 * after a capture.
 */
#include "binning/page_notice_box.h"

#include "app/capture/measure_dispatch.h"
#include "app/window/message_boxes.h"
#include "binning/capture_page_rules.h"
#include "binning/page_notice.h"

bool ShowPageNotice(const TPageNotice& notice) {
    switch (notice.Kind) {
        case TPageNotice::None:
            return false;
        case TPageNotice::Question:
            // Only Question returns the answer; every other kind shows its box and returns false,
            // and None shows nothing.
            return MessageBoxes().AskOkCancel(notice.Title, notice.Text) == TMessageBoxes::Ok;
        case TPageNotice::Information:
            MessageBoxes().ShowBox(TMessageBoxes::Information, notice.Title, notice.Text);
            return false;
        case TPageNotice::Warning:
            MessageBoxes().ShowBox(TMessageBoxes::Warning, notice.Title, notice.Text);
            return false;
        case TPageNotice::Error:
            MessageBoxes().ShowBox(TMessageBoxes::Error, notice.Title, notice.Text);
            return false;
    }
    return false;
}

void QueueSaturationNotice(QObject* page, const TCapturePageRules& rules,
                           const TMeasureResult* result, const QString& serial) {
    // The notice is built now and captured by value, so the queued box needs neither rules nor
    // serial later.
    if (IsSaturated(result))
        QueueBox(page, [notice = rules.SaturationNotice(serial)] { ShowPageNotice(notice); });
}
