/*
 * Builds the report-information dialog (seven label and edit rows, a memo edit and an OK button)
 * and writes its texts into a bound record. BindInfo keeps the record pointer, captions the window
 * with its file name and translates the labels. ShowModal loads the record's memo into the memo
 * edit and remembers it, so StoreInfo can tell StoreReportInfo whether the memo was left as
 * offered. Without a bound record, ApplyLanguage and StoreInfo return at once and ShowModal offers
 * an empty memo. The seven edits are never cleared, so their texts carry over from one bound
 * record to the next.
 */
#include "dialogs/report_info_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/store/qr_item_info.h"
#include "app/window/memo_edit.h"
#include "dialogs/form_texts.h"
#include "dialogs/report_info_rules.h"

TfmReportInfomation::TfmReportInfomation(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("fmReportInfomation"));
    setFixedSize(474, 364);
    QFont font(QStringLiteral("Droid Sans Fallback"));
    font.setPixelSize(13);
    setFont(font);

    // One row ties a label's name and caption and an edit's name to the members they are stored
    // in, so the loop creates and stores each pair through a single entry.
    struct Row {
        const char* label;
        const char* caption;
        const char* edit;
        QLabel** labelOut;
        QLineEdit** editOut;
    };
    const Row rows[] = {
        {"QRLUser", "User name", "edtName", &QRLUser, &edtName},
        {"QRLLit", "Light source", "edtLS", &QRLLit, &edtLS},
        {"QRLCompany", "company", "edtCompany", &QRLCompany, &edtCompany},
        {"QRLAdr", "address", "edtAdr", &QRLAdr, &edtAdr},
        {"QRLPost", "Postcode/town", "edtPostcode", &QRLPost, &edtPostcode},
        {"QRLTestLoc", "test location", "edtLocation", &QRLTestLoc, &edtLocation},
        {"QRLPhoneNumber", "phone number", "edtPhoneNumber", &QRLPhoneNumber, &edtPhoneNumber},
    };
    // Rows step down by 30 px: the first at 10, the seventh at 190. After the loop y is 220, which
    // places the memo label at 220 and the memo edit at 245 to 334.
    int y = 10;
    for (const Row& r : rows) {
        auto* l = new QLabel(QString::fromLatin1(r.caption), this);
        l->setObjectName(QString::fromLatin1(r.label));
        l->setGeometry(5, y, 160, 25);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(r.edit));
        e->setGeometry(165, y, 300, 25);
        *r.labelOut = l;
        *r.editOut = e;
        y += 30;
    }
    QRLMemo = new QLabel(QStringLiteral("memo"), this);
    QRLMemo->setObjectName(QStringLiteral("QRLMemo"));
    QRLMemo->setGeometry(5, y, 160, 25);
    sRichEdit1 = new QPlainTextEdit(this);
    sRichEdit1->setObjectName(QStringLiteral("sRichEdit1"));
    // The memo lies right under its label and clear of the OK button.
    sRichEdit1->setGeometry(5, y + 25, 465, 89);
    QFont memoFont(QStringLiteral("Carlito"));
    memoFont.setPixelSize(13);
    sRichEdit1->setFont(memoFont);
    LetTabLeaveMemo(sRichEdit1);
    sButton1 = new QPushButton(QStringLiteral("OK"), this);
    sButton1->setObjectName(QStringLiteral("sButton1"));
    // x is (474 - 75) / 2 = 199, which centres the button; y is 364 - 25 - 3 = 336, so the button
    // ends 3 px above the dialog's bottom and 2 px below the memo.
    sButton1->setGeometry((474 - 75) / 2, 364 - 25 - 3, 75, 25);

    // Tab order: the memo first, then the edits from top to bottom, then OK.
    QWidget* order[] = {sRichEdit1,  edtName,     edtLS,          edtCompany, edtAdr,
                        edtPostcode, edtLocation, edtPhoneNumber, sButton1};
    // Each call links two neighbours, so the nine widgets need eight calls; stopping at i + 1
    // keeps order[i + 1] inside the array.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // Each translatable widget is paired with the class name ApplyFormTexts receives for it.
    for (QLabel* l :
         {QRLUser, QRLLit, QRLCompany, QRLAdr, QRLPost, QRLTestLoc, QRLPhoneNumber, QRLMemo})
        components_.push_back({l, QStringLiteral("TsLabel")});
    for (QLineEdit* e :
         {edtName, edtLS, edtCompany, edtAdr, edtPostcode, edtLocation, edtPhoneNumber})
        components_.push_back({e, QStringLiteral("TsEdit")});
    components_.push_back({sRichEdit1, QStringLiteral("TsRichEdit")});
    components_.push_back({sButton1, QStringLiteral("TsButton")});

    connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });
    // The dialog is built hidden; it appears only through ShowModal's exec.
    hide();
}

// A null record clears the caption, and ApplyLanguage then returns early, leaving the labels as
// they were.
void TfmReportInfomation::BindInfo(TQRItemInfo* info) {
    info_ = info;
    setWindowTitle(info ? info->FileName : QString());
    ApplyLanguage();
}

void TfmReportInfomation::ApplyLanguage() {
    if (!info_) return;
    ApplyFormTexts(ReportInfoTexts(), this, components_, info_->LangIni, info_->LangCode);
    // After translation each label is passed through ReportInfoLabel, so a caption such as "User
    // name :" is shown as "User name".
    for (QLabel* l :
         {QRLUser, QRLLit, QRLCompany, QRLAdr, QRLPost, QRLTestLoc, QRLPhoneNumber, QRLMemo})
        l->setText(ReportInfoLabel(l->text()));
}

void TfmReportInfomation::ShowModal() {
    // The remembered text is what StoreInfo later compares the edit against.
    offeredMemo_ = info_ ? info_->Memo : QString();
    sRichEdit1->setPlainText(offeredMemo_);
    exec();
}

void TfmReportInfomation::StoreInfo() {
    if (!info_) return;
    // The memo offered and left as it was is no memo for every report: each
    // record keeps its own. Emptied, it is empty for each.
    const QString memo = sRichEdit1->toPlainText();
    // The last field is true only when the memo edit still holds exactly the text ShowModal
    // offered.
    StoreReportInfo(
        {edtName->text(), edtLS->text(), edtCompany->text(), edtAdr->text(), edtPostcode->text(),
         edtLocation->text(), edtPhoneNumber->text(), memo, memo == offeredMemo_},
        *info_);
}

// Only this path stores; accept closes the exec started by ShowModal.
void TfmReportInfomation::sButton1Click() {
    StoreInfo();
    accept();
}
