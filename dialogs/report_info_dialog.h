// The report-information dialog: the user types the texts a report prints
// (user, light source, company, address, postcode and town, test location,
// phone, memo). Bind a record, show the dialog (or call StoreInfo), then
// read the record. The edits keep their texts from one report to the next.
#pragma once

#include <QDialog>
#include <vector>

#include "app/store/qr_item_info.h"
#include "app/window/language_texts.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The report-information dialog (the texts a report prints).
class TfmReportInfomation final : public QDialog, public TReportInfoDialog {
public:
    explicit TfmReportInfomation(QWidget* owner = nullptr);

    // Keeps the record (not owned), shows its file name as caption and
    // translates the labels from the record's language file.
    void BindInfo(TQRItemInfo* info) override;
    void ApplyLanguage();
    // Writes the edits into the bound record; an empty memo of a record
    // that is no live capture becomes the file name without its folder.
    void StoreInfo();
    // OK: StoreInfo, then close. The close box stores nothing.
    void sButton1Click();
    void ShowModal() override { exec(); }

    const std::vector<TComponent>& Components() const { return components_; }

    QLabel* QRLUser;
    QLabel* QRLLit;
    QLabel* QRLCompany;
    QLabel* QRLAdr;
    QLabel* QRLPost;
    QLabel* QRLTestLoc;
    QLabel* QRLPhoneNumber;
    QLabel* QRLMemo;
    QLineEdit* edtName;
    QLineEdit* edtLS;
    QLineEdit* edtCompany;
    QLineEdit* edtAdr;
    QLineEdit* edtPostcode;
    QLineEdit* edtLocation;
    QLineEdit* edtPhoneNumber;
    QPlainTextEdit* sRichEdit1;
    QPushButton* sButton1;

private:
    TQRItemInfo* info_ = nullptr;
    std::vector<TComponent> components_;
};
