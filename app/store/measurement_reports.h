// The measurement report as the measurement view's report command uses it
// (the report library implements it). For each measurement the view fills
// a TQRItemInfo (basic names, language code and file, the chosen path as
// FileName, export kind 0, memo, live-capture flag), lets the
// report-information dialog complete it, asks the overwrite question for
// every existing file of ReportFiles and then calls ExportReport. The PDF
// flag is the view's: 1 from its PDF report entries, 0 from the others; a
// form that offers a page picture instead of the PDF writes the picture
// when it is 0, the others write PDF files either way.
#pragma once

#include <QStringList>

struct TQRItemInfo;
struct TSPTankItem;

class TMeasurementReports {
public:
    virtual ~TMeasurementReports() = default;
    // The PDF files ExportReport writes for the item and record, in the order
    // written (two for the two-page report, one for the PPFD report of the
    // model "HT300N"); their count is the item's number of report pages.
    virtual QStringList ReportFiles(const TSPTankItem& item, const TQRItemInfo& info,
                                    int pdfFlag) const = 0;
    // Writes the item's report; true when every file was written (the view
    // then says M_BIN_SAVE_DONE, else M_BIN_SAVE_FAIL).
    virtual bool ExportReport(const TSPTankItem& item, const TQRItemInfo& info, int pdfFlag) = 0;
    // Called by the view after each batch of reports.
    virtual void EndBatch() = 0;
};
