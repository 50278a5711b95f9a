#include "binning/checker_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "app/capture/measure_dispatch.h"
#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/number_check.h"
#include "app/store/quantity_text.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "binning/checker_pictures.h"
#include "colour/records.h"
#include "device/device.h"
#include "dialogs/column_settings.h"
#include "dialogs/form_texts.h"
#include "dialogs/omlex_bset.h"
#include "files/checker_result_file.h"
#include "pages/exposure_box.h"
#include "pages/page_capture.h"
#include "pages/speed_button.h"
#include "pages/tm30_page_rules.h"

namespace {

constexpr char kModule[] = "checker";
constexpr int kCheckerColumnKind = 4;
constexpr int kRowHeight = 50;
const QColor kBannerGround(59, 59, 59);

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint, TCheckerImage image) {
    return NewSpeedButton(parent, name, caption, hint, QSize(64, 64), CheckerImage(image).toImage(),
                          TSpeedButtonStyle::FlatTextUnder);
}

QLabel* heading(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Limit boxes take the look of a sunken panel while editable and of a
// group box's ground while read-only.
void setLimitBoxLook(QLineEdit* box, bool editable) {
    box->setReadOnly(!editable);
    box->setStyleSheet(editable ? QString()
                                : QStringLiteral("QLineEdit { background: palette(window); }"));
}

}  // namespace

TframeChecker::TframeChecker(const TPageContext& context,
                             std::unique_ptr<TColumnSetupDialog> columnDialog, QWidget* parent)
    : QWidget(parent), context_(context), columnDialog_(std::move(columnDialog)) {
    setObjectName(QStringLiteral("frameChecker"));
    list_.MaskOption = context_.MaskMissingOption;
    buildForm();
    if (!columnDialog_) {
        TSpLang* lang = context_.Lang;
        columnDialog_ = std::make_unique<TOmlexBSet>(nullptr, [lang](const QString& key) {
            return lang ? lang->GetMessage(key) : BuiltInEnglishMessage(key);
        });
    }
    columnDialog_->Hide();
    locked_ = true;
    unitFlag_ = 0;
    ClearDevice();  // names with unit flag 0, the millisecond list, automatic exposure
    LoadTerms();
    ready_ = true;
}

TframeChecker::~TframeChecker() = default;

void TframeChecker::buildForm() {
    sbtnSaveChk = speedButton(this, "sbtnSaveChk", QStringLiteral("Save\nResult"), QString(),
                              TCheckerImage::Save);
    tbtnChkAuto = speedButton(this, "tbtnChkAuto", QStringLiteral("Auto\nMode"),
                              QStringLiteral("Automatic Exposure Mode"), TCheckerImage::AutoMode);
    tbtnChkManual = speedButton(this, "tbtnChkManual", QStringLiteral("Manual\nMode"),
                                QStringLiteral("Manual Exposure Mode"), TCheckerImage::ManualMode);
    for (QToolButton* b : {tbtnChkAuto, tbtnChkManual}) b->setCheckable(true);
    cbChkExpTime = new QComboBox(this);
    cbChkExpTime->setObjectName(QStringLiteral("cbChkExpTime"));
    cbChkExpTime->setEditable(true);
    cbChkExpTime->setInsertPolicy(QComboBox::NoInsert);
    cbChkExpTime->setToolTip(QStringLiteral("Exposure Time"));
    cbChkExpTime->lineEdit()->setMaxLength(100);
    cbChkExpTime->setMinimumWidth(110);
    sbtnChkLock =
        speedButton(this, "sbtnChkLock", QStringLiteral("Term\nLock"),
                    QStringLiteral("Lock / Unlock the Term Setting"), TCheckerImage::Lock);
    ssbCHKlist = speedButton(this, "ssbCHKlist", QStringLiteral("Setting"),
                             QStringLiteral("Set the Features"), TCheckerImage::List);
    ssbCHKlist->setEnabled(false);

    // The toolbar's buttons are disabled together while a capture runs.
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("sToolbar"));
    auto* toolbar = new QHBoxLayout(toolbar_);
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->addWidget(sbtnSaveChk);
    toolbar->addWidget(NewToolbarDivider(this, "sSpeedButton10"));
    toolbar->addWidget(tbtnChkAuto);
    toolbar->addWidget(tbtnChkManual);
    toolbar->addWidget(cbChkExpTime);
    toolbar->addWidget(NewToolbarDivider(this, "sSpeedButton13"));
    toolbar->addWidget(sbtnChkLock);
    toolbar->addWidget(ssbCHKlist);
    toolbar->addStretch(1);

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(16);
    rows->addWidget(heading(this, "slbFeature", QStringLiteral("Feature")), 0, 1);
    rows->addWidget(heading(this, "slbValue", QStringLiteral("Value")), 0, 2);
    rows->addWidget(heading(this, "slbResult", QStringLiteral("Result")), 0, 3);
    rows->addWidget(heading(this, "slbMin", QStringLiteral("Min")), 0, 4);
    rows->addWidget(heading(this, "slbMax", QStringLiteral("Max")), 0, 5);
    for (int i = 0; i < kCheckerRows; ++i) {
        const int k = i + 1;
        sChk[i] = new QCheckBox(this);
        sChk[i]->setObjectName(QStringLiteral("sChk%1").arg(k));
        sChk[i]->setChecked(true);
        sChk[i]->setEnabled(false);
        sFea[i] = new QLabel(this);
        sFea[i]->setObjectName(QStringLiteral("sFea%1").arg(k));
        values_[i] = QStringLiteral("0.0000");
        sVal[i] = new QLabel(values_[i], this);
        sVal[i]->setObjectName(QStringLiteral("sVal%1").arg(k));
        sVal[i]->setAlignment(Qt::AlignCenter);
        sRes[i] = new QLabel(this);
        sRes[i]->setObjectName(QStringLiteral("sRes%1").arg(k));
        sRes[i]->setAlignment(Qt::AlignCenter);
        sMin[i] = new QLineEdit(this);
        sMin[i]->setObjectName(QStringLiteral("sMin%1").arg(k));
        sMax[i] = new QLineEdit(this);
        sMax[i]->setObjectName(QStringLiteral("sMax%1").arg(k));
        for (QLineEdit* box : {sMin[i], sMax[i]}) {
            box->setAlignment(Qt::AlignCenter);
            box->setMaximumWidth(140);
            setLimitBoxLook(box, false);
            box->installEventFilter(this);
        }
        QFont big = sFea[i]->font();
        big.setPixelSize(18);
        sFea[i]->setFont(big);
        sVal[i]->setFont(big);
        rows->addWidget(sChk[i], k, 0);
        rows->addWidget(sFea[i], k, 1);
        rows->addWidget(sVal[i], k, 2);
        rows->addWidget(sRes[i], k, 3);
        rows->addWidget(sMin[i], k, 4);
        rows->addWidget(sMax[i], k, 5);
        rows->setRowMinimumHeight(k, kRowHeight);
        setMark(i, TRowMark::None);
    }
    rows->setColumnStretch(1, 2);
    rows->setColumnStretch(2, 2);
    rows->setColumnStretch(3, 1);
    rows->setColumnStretch(4, 1);
    rows->setColumnStretch(5, 1);

    sMemoChk = new QPlainTextEdit(QStringLiteral("Memo:"), this);
    sMemoChk->setObjectName(QStringLiteral("sMemoChk"));
    sMemoChk->setToolTip(QStringLiteral("Memo something here "));
    sMemoChk->setMaximumHeight(70);
    sbtnChkCapture =
        NewSpeedButton(this, "sbtnChkCapture", QStringLiteral("Capture"), QString(), QSize(0, 0),
                       CheckerCaptureImage().toImage(), TSpeedButtonStyle::FlatTextUnder);
    auto* status = new QHBoxLayout;
    status->addWidget(sMemoChk, 1);
    status->addWidget(sbtnChkCapture);

    auto* sPanel1 = new QFrame(this);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setAutoFillBackground(true);
    QPalette ground = sPanel1->palette();
    ground.setColor(QPalette::Window, kBannerGround);
    sPanel1->setPalette(ground);
    lbChkResult = new QLabel(QStringLiteral("WAITING FOR START"), sPanel1);
    lbChkResult->setObjectName(QStringLiteral("lbChkResult"));
    lbChkResult->setAlignment(Qt::AlignCenter);
    QFont bannerFont = lbChkResult->font();
    bannerFont.setPixelSize(51);
    bannerFont.setBold(true);
    lbChkResult->setFont(bannerFont);
    lbChkResult->setStyleSheet(QStringLiteral("color: white;"));
    auto* banner = new QVBoxLayout(sPanel1);
    banner->addWidget(lbChkResult);
    sPanel1->setMinimumHeight(90);

    auto* page = new QVBoxLayout(this);
    page->addWidget(toolbar_);
    page->addLayout(rows);
    page->addLayout(status);
    page->addWidget(sPanel1, 1);

    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(sbtnChkCapture, &QToolButton::clicked, this,
            guarded([this] { sbtnChkCaptureClick(); }));
    connect(tbtnChkAuto, &QToolButton::clicked, this, guarded([this] { tbtnChkAutoClick(); }));
    connect(tbtnChkManual, &QToolButton::clicked, this, guarded([this] { tbtnChkManualClick(); }));
    connect(cbChkExpTime, &QComboBox::activated, this, guarded([this] { cbChkExpTimeCloseUp(); }));
    cbChkExpTime->lineEdit()->installEventFilter(this);
    connect(sbtnChkLock, &QToolButton::clicked, this, guarded([this] { sbtnChkLockClick(); }));
    connect(ssbCHKlist, &QToolButton::clicked, this, guarded([this] { ssbCHKlistClick(); }));
    connect(sbtnSaveChk, &QToolButton::clicked, this, guarded([this] { sbtnSaveChkClick(); }));
    for (int i = 0; i < kCheckerRows; ++i) {
        connect(sChk[i], &QCheckBox::toggled, this,
                [this, i](bool on) { RunGuarded([&] { ShowItemRow(i + 1, on); }); });
        for (QLineEdit* box : {sMin[i], sMax[i]})
            connect(box, &QLineEdit::returnPressed, this,
                    [this, box] { RunGuarded([&] { LimitBoxEnter(box); }); });
    }
}

bool TframeChecker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the window counts as leaving the
        // box (not another window or a box coming up).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int i = 0; i < kCheckerRows; ++i) {
                if (watched == sMin[i] || watched == sMax[i]) {
                    auto* box = static_cast<QLineEdit*>(watched);
                    RunGuarded([&] { LimitBoxExit(box); });
                    break;
                }
            }
        }
    } else if (event->type() == QEvent::KeyPress && watched == cbChkExpTime->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([&] { cbChkExpTimeEnter(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString TframeChecker::message(const char* key) const {
    const QString k = QLatin1String(key);
    return context_.Lang ? context_.Lang->GetMessage(k) : BuiltInEnglishMessage(k);
}

char TframeChecker::decimalSeparator() const { return DecimalSeparatorOf(QLocale()); }

void TframeChecker::focusInto(QWidget* widget) {
    focusTarget_ = widget;
    widget->setFocus(Qt::OtherFocusReason);
}

// ---- Device, columns and terms ------------------------------------------

void TframeChecker::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) {
    device_ = device;
    unitFlag_ = illuminance;
    pfdModel_ = special;
    LoadColumns(unitFlag_);
    FillExposureList();
}

void TframeChecker::ClearDevice() { SetDevice(nullptr, unitFlag_, 0); }

void TframeChecker::LoadColumns(std::uint8_t unitFlag) {
    const TColumnKind* kind = FindColumnKind(kCheckerColumnKind);
    if (!kind) return;
    const TColumnRead read = ReadColumnSection(kind->Section, kind->Defaults, &unitFlag);
    // Without a settings folder the names stay as they are.
    if (read.State == TColumnRead::NoFolder) return;
    for (int i = 0; i < kCheckerRows && i < read.Names.size(); ++i) {
        names_[i] = read.Names[i];
        sFea[i]->setText(names_[i]);
    }
}

void TframeChecker::LoadTerms() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return;
    const IniFile file(path);
    const QString section = QLatin1String(kCheckerSection);
    const TCheckerTerm defaults;
    TCheckerTerm terms[kCheckerRows];
    for (int k = 1; k <= kCheckerRows; ++k) {
        TCheckerTerm& t = terms[k - 1];
        t.Ticked = file.readString(section, TermStateKey(k), QStringLiteral("1")) == u"1";
        // A limit that is not a number is shown as it stands: it is never
        // used, and a capture is refused naming its row until it is mended.
        t.Min = file.readString(section, TermMinKey(k), defaults.Min);
        t.Max = file.readString(section, TermMaxKey(k), defaults.Max);
        for (const auto& [key, text] : {std::pair{TermMinKey(k), t.Min}, {TermMaxKey(k), t.Max}})
            if (!IsLimitText(text))
                LogWarning(kModule, QStringLiteral("the limit %1 in %2 is not a number: %3")
                                        .arg(key, LogQuoted(path), LogQuoted(text)));
    }
    for (int i = 0; i < kCheckerRows; ++i) {
        sMin[i]->setText(terms[i].Min);
        sMax[i]->setText(terms[i].Max);
        sChk[i]->setChecked(terms[i].Ticked);
        ShowItemRow(i + 1, terms[i].Ticked);
    }
}

bool TframeChecker::SaveTerms() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return false;
    IniFile file(path);
    const QString section = QLatin1String(kCheckerSection);
    bool ok = true;
    for (int k = 1; k <= kCheckerRows; ++k)
        ok = file.writeString(
                 section, TermStateKey(k),
                 sChk[k - 1]->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) &&
             ok;
    for (int k = 1; k <= kCheckerRows; ++k)
        ok = file.writeString(section, TermMinKey(k), sMin[k - 1]->text()) && ok;
    for (int k = 1; k <= kCheckerRows; ++k)
        ok = file.writeString(section, TermMaxKey(k), sMax[k - 1]->text()) && ok;
    ok = file.updateFile() && ok;
    if (!ok)
        LogWarning(kModule,
                   QStringLiteral("the terms could not be written to %1").arg(LogQuoted(path)));
    return ok;
}

TCheckerRow TframeChecker::Row(int row) const {
    const int i = row - 1;
    return {sChk[i]->isChecked(), values_[i], sMin[i]->text(), sMax[i]->text()};
}

QString TframeChecker::rowCaption(const char* headingName, const char* fallback) const {
    const auto* heading = findChild<QLabel*>(QLatin1String(headingName));
    return heading ? heading->text() : QLatin1String(fallback);
}

bool TframeChecker::TermsValid(QString* problemText) {
    TCheckerRow rows[kCheckerRows];
    for (int k = 1; k <= kCheckerRows; ++k) rows[k - 1] = Row(k);
    const TTermsProblem problem = FirstTermsProblem(rows);
    if (problem.Kind == TTermsProblem::None) return true;
    const int i = problem.Row;
    focusInto(problem.Kind == TTermsProblem::MaxNotNumber ? sMax[i] : sMin[i]);
    if (problemText)
        *problemText = TermsProblemText(problem, names_[i], rowCaption("slbMin", "Min"),
                                        rowCaption("slbMax", "Max"), message("M_SET_NOT_A_NUMBER"),
                                        message("M_CHK_MIN_MUST_LESS_MAX"));
    return false;
}

void TframeChecker::setLockedLook(bool locked) {
    ssbCHKlist->setEnabled(!locked);
    sbtnChkLock->setIcon(CheckerImage(locked ? TCheckerImage::Lock : TCheckerImage::Unlock));
    for (int i = 0; i < kCheckerRows; ++i) {
        setLimitBoxLook(sMin[i], !locked);
        setLimitBoxLook(sMax[i], !locked);
        sChk[i]->setEnabled(!locked);
    }
}

void TframeChecker::sbtnChkLockClick() {
    if (!locked_) {
        QString problem;
        if (!TermsValid(&problem)) {
            MessageBoxes().ShowWarning(problem);
            return;
        }
        SaveTerms();
        locked_ = true;
        setLockedLook(true);
        if (device_) Evaluate();
        return;
    }
    locked_ = false;
    setLockedLook(false);
}

void TframeChecker::ShowItemRow(int row, bool ticked) {
    const int i = row - 1;
    sMin[i]->setVisible(ticked);
    sMax[i]->setVisible(ticked);
    sRes[i]->setVisible(ticked);
}

void TframeChecker::LimitBoxExit(QLineEdit* box) {
    if (IsLimitText(box->text())) return;
    for (int i = 0; i < kCheckerRows; ++i) {
        if (box != sMin[i] && box != sMax[i]) continue;
        const TTermsProblem problem{
            box == sMin[i] ? TTermsProblem::MinNotNumber : TTermsProblem::MaxNotNumber, i};
        MessageBoxes().ShowWarning(TermsProblemText(problem, names_[i], rowCaption("slbMin", "Min"),
                                                    rowCaption("slbMax", "Max"),
                                                    message("M_SET_NOT_A_NUMBER"), QString()));
        break;
    }
    focusInto(box);
}

void TframeChecker::LimitBoxEnter(QLineEdit* box) {
    QLineEdit* target = nullptr;
    for (int i = 0; i < kCheckerRows; ++i) {
        if (box == sMin[i]) target = sMax[i];
        if (box == sMax[i]) target = sMin[(i + 1) % kCheckerRows];
    }
    if (target && !target->isReadOnly() && !target->isHidden()) focusInto(target);
}

void TframeChecker::ssbCHKlistClick() {
    if (!device_) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        return;
    }
    columnDialog_->SetupKind(kCheckerColumnKind);
    columnDialog_->SetDeviceItems(kCheckerColumnKind, unitFlag_ != 0, device_, pfdModel_ != 0);
    columnDialog_->ShowModal();
    if (columnDialog_->TakeCommitFlag()) LoadColumns(unitFlag_);
    if (lastItem_) ShowValues(lastItem_);
    Evaluate();
}

// ---- Exposure -------------------------------------------------------------

void TframeChecker::FillExposureList() {
    // The millisecond list ends at 1000 ms whatever the unit flag.
    FillExposureBox(cbChkExpTime, Tm30ExposureList(true, device_ && device_->LongExposure != 0));
    SetExposureMode(true);
}

void TframeChecker::SetExposureMode(bool automatic) {
    autoExposure_ = automatic;
    ShowExposureMode(automatic, tbtnChkAuto, tbtnChkManual, cbChkExpTime);
}

int TframeChecker::GetExposure() const { return ExposureBoxTime(autoExposure_, cbChkExpTime); }

void TframeChecker::cbChkExpTimeCloseUp() { exposure_ = GetExposure(); }

void TframeChecker::cbChkExpTimeEnter() {
    const bool longExposure = device_ && device_->LongExposure != 0;
    const int typed = Tm30ExposureTime(false, -1, {}, cbChkExpTime->currentText());
    if (!Tm30ExposureAccepted(typed, unitFlag_ != 0, longExposure)) {
        if (longExposure) {
            cbChkExpTime->setCurrentIndex(7);
        } else {
            cbChkExpTime->setCurrentIndex(-1);
            cbChkExpTime->setEditText(QStringLiteral("100 ms"));
        }
        MessageBoxes().ShowWarning(WrongExposureText(message("M_VIEW_WRONG_EXPORE_TIME"),
                                                     message("M_ALLOWED_RANGE"), unitFlag_ != 0,
                                                     longExposure));
        return;
    }
    cbChkExpTime->setEditText(QStringLiteral("%1 %2").arg(typed).arg(
        longExposure ? QStringLiteral("us") : QStringLiteral("ms")));
    exposure_ = typed;
}

// ---- Capture and check ----------------------------------------------------

void TframeChecker::sbtnChkCaptureClick() {
    if (capture_.Running()) return;
    if (!locked_) {
        MessageBoxes().ShowWarning(message("M_CHK_CLICK_TERM_LOCK"));
        return;
    }
    if (!device_) {
        MessageBoxes().ShowWarning(message("M_DEV_CONNECT_FIRST"));
        return;
    }
    // Terms read from the file are locked without a check: a limit that is
    // not a number, or a range that is empty, is never used.
    QString problem;
    if (!TermsValid(&problem)) {
        MessageBoxes().ShowWarning(problem);
        return;
    }
    CaptureAndCheck();
}

namespace {

// A text field of the device record (terminated within its size).
template <std::size_t N>
QString deviceText(const char (&field)[N]) {
    return QString::fromLatin1(field, static_cast<qsizetype>(qstrnlen(field, N)));
}

}  // namespace

bool TframeChecker::CaptureAndCheck() {
    if (!ready_ || !device_ || capture_.Running()) return false;
    exposure_ = GetExposure();
    const bool longExposure = device_->LongExposure != 0;
    // A typed time is checked here, before anything reaches the instrument.
    if (!autoExposure_ && !Tm30ExposureAccepted(exposure_, unitFlag_ != 0, longExposure)) {
        MessageBoxes().ShowWarning(WrongExposureText(message("M_VIEW_WRONG_EXPORE_TIME"),
                                                     message("M_ALLOWED_RANGE"), unitFlag_ != 0,
                                                     longExposure));
        return false;
    }
    const QString serial = deviceText(device_->Serial);
    const QString model = deviceText(device_->ModelName);
    // An instrument that has gone since the last device refresh fails.
    const TPageCaptureRequest request{
        .Device = device_,
        .Exposure = {ExposureModeOf(autoExposure_), exposure_},
        .Averaging = context_.AveragingCount ? *context_.AveragingCount : 1};
    // Saving waits for the check from now on.
    capturePending_ = true;
    showCapturing(true);
    const bool started = capture_.Start(request, [this, serial, model](TMeasureResult* r, bool ok) {
        RunGuarded([&] { captureDone(r, ok, serial, model); });
    });
    if (!started) captureDone(nullptr, false, serial, model);
    return started;
}

void TframeChecker::showCapturing(bool running) {
    toolbar_->setEnabled(!running);
    sbtnChkCapture->setEnabled(!running);
    if (running)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TframeChecker::captureDone(TMeasureResult* result, bool measured, const QString& serial,
                                const QString& model) {
    showCapturing(false);
    if (!result || !measured) {
        // Nothing is shown, checked or sounded; the last check stands.
        capturePending_ = false;
        LogWarning(kModule, QStringLiteral("capture of %1 failed").arg(LogQuoted(serial)));
        MessageBoxes().ShowError(message("M_CAPTURE_FAILED"));
        return;
    }
    TSPTankItem* item = list_.AddMeasurement(result, model, serial);
    if (item) {
        // Only the last item is read: the earlier one is released.
        if (lastItem_) list_.RemoveByName(FieldText(lastItem_->Name));
        ShowValues(item);
        lastItem_ = item;
        PlayVerdictSound(Evaluate());
    }
    capturePending_ = false;
    if (IsSaturated(result)) {
        MessageBoxes().AskOkCancel(message("M_WARNING"), OverExposureText(serial));
    }
}

void TframeChecker::ShowValues(const TSPTankItem* item) {
    const char separator = decimalSeparator();
    for (int i = 0; i < kCheckerRows; ++i) showValue(i, ShownValueText(names_[i], item, separator));
}

void TframeChecker::showValue(int index, const QString& text) {
    values_[index] = text;
    sVal[index]->setText(text);
}

void TframeChecker::setMark(int index, TRowMark mark) {
    marks_[index] = mark;
    if (mark == TRowMark::None) {
        sRes[index]->setPixmap(QPixmap());
        return;
    }
    sRes[index]->setPixmap(
        CheckerImage(mark == TRowMark::Tick ? TCheckerImage::Check : TCheckerImage::Cancel));
}

bool TframeChecker::Evaluate() {
    bool failed = false;
    const char separator = decimalSeparator();
    // Nothing measured yet: no row and no verdict is judged.
    const bool measured = lastItem_ != nullptr;
    for (int i = 0; i < kCheckerRows; ++i) {
        if (measured && sChk[i]->isChecked()) {
            const bool pass = RowPasses(Row(i + 1));
            setMark(i, pass ? TRowMark::Tick : TRowMark::Cross);
            failed = failed || !pass;
        }
        if (values_[i] != u"N/A") showValue(i, EvaluatedValueText(names_[i], lastItem_, separator));
    }
    if (!measured) return false;
    showVerdict(!failed);
    return !failed;
}

void TframeChecker::showVerdict(bool pass) {
    lbChkResult->setText(pass ? QStringLiteral("P A S S") : QStringLiteral("F A I L"));
    lbChkResult->setStyleSheet(pass ? QStringLiteral("color: rgb(0, 255, 0);")
                                    : QStringLiteral("color: rgb(255, 0, 0);"));
}

void TframeChecker::PlayVerdictSound(bool pass) {
    if (pass) {
        if (context_.PassSound && *context_.PassSound) Sounds().Beep(kBeepFrequencyHz, 300);
        return;
    }
    if (context_.FailSound && *context_.FailSound) {
        for (int n = 0; n < 3; ++n) Sounds().Beep(kBeepFrequencyHz, 100);
    }
}

// ---- Result file ----------------------------------------------------------

void TframeChecker::sbtnSaveChkClick() {
    if (capturePending_) {
        MessageBoxes().ShowWarning(message("M_DEV_WAIT_FOR_RESULT_TO_SAVE"));
        return;
    }
    const QString chosen = FileDialogs().SaveFile(QStringLiteral("Txt files (*.txt)|*.txt;"));
    if (chosen.isEmpty()) return;
    TCheckerResult file;
    for (int i = 0; i < kCheckerRows; ++i) {
        if (!sChk[i]->isChecked()) continue;
        file.Rows.push_back(
            {names_[i], values_[i], sMin[i]->text(), sMax[i]->text(), marks_[i] == TRowMark::Tick});
    }
    file.Memo = sMemoChk->toPlainText();
    const QString path = CheckerResultPath(chosen);
    if (!WriteCheckerResultFile(path, file)) {
        LogWarning(kModule,
                   QStringLiteral("the result file %1 could not be written").arg(LogQuoted(path)));
        MessageBoxes().ShowError(message("M_BIN_SAVE_FAIL"));
        return;
    }
    MessageBoxes().ShowMessage(message("M_BIN_SAVE_DONE"));
}

// ---- Texts ----------------------------------------------------------------

void TframeChecker::ApplyLanguage(const QString& code) {
    std::vector<TComponent> components;
    const auto add = [&](QObject* object, const char* className) {
        components.push_back({object, QLatin1String(className)});
    };
    add(sbtnSaveChk, "TsSpeedButton");
    add(tbtnChkAuto, "TsSpeedButton");
    add(tbtnChkManual, "TsSpeedButton");
    add(cbChkExpTime, "TsComboBox");
    add(sbtnChkLock, "TsSpeedButton");
    add(ssbCHKlist, "TsSpeedButton");
    for (const char* name : {"slbFeature", "slbValue", "slbResult", "slbMin", "slbMax"})
        add(findChild<QLabel*>(QLatin1String(name)), "TsLabel");
    for (int i = 0; i < kCheckerRows; ++i) {
        add(sChk[i], "TsCheckBox");
        add(sFea[i], "TsLabel");
        add(sVal[i], "TsLabel");
    }
    add(lbChkResult, "TLabel");
    add(sMemoChk, "TsMemo");
    add(sbtnChkCapture, "TsSpeedButton");
    ApplyFormTexts(CheckerPageTexts(), this, components, context_.LangFile, code);
}
