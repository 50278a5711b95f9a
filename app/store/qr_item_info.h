// The report information: what a report command hands to the
// report-information dialog and the report forms. A new record has empty
// texts, no language file, export kind 0 and the live-capture flag clear.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class IniFile;

struct TQRItemInfo {
    std::array<QString, 5>
        BasicNames;    // the five quantities of the view's basic panel ("CCT", "LambdaP" ...)
    QString LangCode;  // language section of the language file ("ENG", ...)
    QString FileName;  // the report path chosen by the user, without page suffix
    QString LightSource;
    QString UserName;
    QString Memo;
    QString Company;
    QString Address;
    QString PostcodeTown;
    QString TestLocation;
    QString Phone;
    QString ExtraText;                 // read by no report
    const IniFile* LangIni = nullptr;  // the language file, not owned
    std::uint8_t ExportKind = 0;       // 0 page-picture route, non-zero the PDF-filter route
    // Non-zero for a live capture: the report-information dialog then leaves
    // an empty memo empty; zero puts the report's file name into it.
    std::int32_t LiveCapture = 0;
};

// The report-information dialog as the report commands use it (the dialog
// library implements it): BindInfo keeps the record, sets the caption to its
// file name and translates the labels; ShowModal returns when the dialog
// closed, the record then holds what OK stored; StoreInfo stores the texts
// typed last into the record without showing the dialog (a run's further
// reports).
class TReportInfoDialog {
public:
    virtual ~TReportInfoDialog() = default;
    virtual void BindInfo(TQRItemInfo* info) = 0;
    virtual void ShowModal() = 0;
    virtual void StoreInfo() {}
};
