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
    // Writes the edits into the bound record. The memo as it was offered
    // leaves each record its own memo, any other (an emptied one too) is
    // the record's; a record left without one that is no live capture
    // takes the file name without its folder.
    void StoreInfo() override;
    // OK: StoreInfo, then close. The close box stores nothing.
    void sButton1Click();
    // Offers the bound record's memo (the measurement's) in the memo edit,
    // then shows the dialog until it closes.
    void ShowModal() override;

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
    QString offeredMemo_;  // the memo the edit was shown with
    std::vector<TComponent> components_;
};
