// Shows a page's notice in the program's boxes.
#pragma once

class QObject;
class QString;
class TCapturePageRules;
struct TMeasureResult;
struct TPageNotice;

// Shows the box; true only when a question was answered with OK.
bool ShowPageNotice(const TPageNotice& notice);
// After a capture of `serial` whose record saturated: the page's question
// about it, whose answer nothing reads, waits its turn in the queue of
// boxes (with `page` as its context) as the capture's other boxes do.
void QueueSaturationNotice(QObject* page, const TCapturePageRules& rules,
                           const TMeasureResult* result, const QString& serial);
