// The report information record: what the user typed into the
// report-information dialog, with the file name and the language of the
// report. Every report command makes one, the dialog fills it, the report
// pages read it.
#pragma once

#include <array>
#include <cstdint>

#include <QString>

class IniFile;

struct TQRItemInfo {
    std::array<QString, 5> QuantityNames;  // the basic-values panel's five quantities (view page)
    QString LanguageCode;                  // section of the language file for the labels
    QString FileName;                      // the chosen file name; base of the PDF names
    QString LightSource;
    QString UserName;
    QString Memo;
    QString Company;
    QString Address;
    QString PostcodeTown;
    QString TestLocation;
    QString PhoneNumber;
    QString FurtherText;                   // no report shows it
    IniFile* LangFile = nullptr;           // not owned
    std::uint8_t ExportKind = 0;           // 0: page-image route; else the print reports' PDF filter
    std::int32_t KeepEmptyMemo = 0;        // nonzero: the dialog leaves an empty memo empty
};

// The report-information dialog as the report commands use it (the dialog
// library implements it): BindInfo keeps the record, sets the caption to its
// file name and translates the labels; ShowModal returns when the dialog
// closed, the record then holds what OK stored.
class TReportInfoDialog {
public:
    virtual ~TReportInfoDialog() = default;
    virtual void BindInfo(TQRItemInfo* info) = 0;
    virtual void ShowModal() = 0;
};
