// The data-logging page's files: the temporary log file of a run, Load,
// Delete, the text saves and the PDF report.
#include <QFile>

#include "log/frame_log.h"

void TframeLog::tbtnLoadLogClick() {}
void TframeLog::tbtnDeleteLogClick() {}
void TframeLog::SaveLog(int /*kind*/) {}
void TframeLog::miLogGetSpecSaveClick() {}
void TframeLog::miLogSaveReportClick() {}
bool TframeLog::OpenTemporaryFile() { return true; }
void TframeLog::AppendTemporaryLine(const TLogTankItem* /*item*/) {}
void TframeLog::CloseTemporaryFile() { tempFile_.reset(); }
