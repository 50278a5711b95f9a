/*
 * Builds the checker page: a toolbar for exposure, term lock, column setup and saving; rows of
 * quantity, value, verdict mark and min/max limit; a memo with a capture button; and a verdict
 * banner. The widgets hold no decisions. Each handler asks rules_ what to do, then showView
 * redraws everything from rules_.View(). A capture runs from sbtnChkCaptureClick through
 * CaptureAndCheck and the asynchronous capture_ to captureDone. That path adds the entry to list_,
 * shows its values, evaluates the limits and shows the verdict with beeps. Terms are read from the
 * settings file at construction and written back when the lock asks for it.
 */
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
#include "app/window/memo_edit.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "binning/capture_controls.h"
#include "binning/checker_pictures.h"
#include "binning/page_notice_box.h"
#include "colour/records.h"
#include "device/device.h"
#include "dialogs/column_settings.h"
#include "dialogs/form_texts.h"
#include "dialogs/omlex_bset.h"
#include "draw/legible_colour.h"
#include "files/checker_result_file.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/exposure_box.h"
#include "pages/shared/page_capture.h"
#include "pages/shared/speed_button.h"

namespace {

constexpr char kModule[] = "checker";
// The column-settings kind used both to read this page's columns and to set up the column dialog.
constexpr int kCheckerColumnKind = 4;
// Minimum height in pixels of each item row.
constexpr int kRowHeight = 50;
const QColor kBannerGround(59, 59, 59);
// The verdicts' colours, lime and red, each at a shade that reads as text on
// the banner's dark grey.
const QColor kPassInk = LegibleOn(QColor(0, 255, 0), kBannerGround, kTextContrast);
const QColor kFailInk = LegibleOn(QColor(255, 0, 0), kBannerGround, kTextContrast);

// A flat button with its caption under a 32-pixel picture in a 64×64 frame. `partner` picks the
// edition's picture set.
QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                         const QString& hint, TCheckerImage image, bool partner) {
    return NewSpeedButton(parent, name, caption, hint, QSize(64, 64),
                          CheckerImage(image, 32, partner).toImage(),
                          TSpeedButtonStyle::FlatTextUnder);
}

// The object name lets rowCaption and ApplyLanguage find the heading again later.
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
    // An empty style sheet restores the normal sunken look of the edit.
    box->setStyleSheet(editable ? QString()
                                : QStringLiteral("QLineEdit { background: palette(window); }"));
}

// A label or box text changes only when it differs (a box being typed in
// keeps its cursor).
template <typename T>
void setTextIfOther(T* widget, const QString& text) {
    if (widget->text() != text) widget->setText(text);
}

}  // namespace

TframeChecker::TframeChecker(const TPageContext& context,
                             std::unique_ptr<TColumnSetupDialog> columnDialog, QWidget* parent)
    : QWidget(parent),
      context_(context),
      look_(EditionLookFor(context.Edition)),
      rules_([this](const QString& key) { return message(key); }),
      columnDialog_(std::move(columnDialog)) {
    setObjectName(QStringLiteral("frameChecker"));
    // The list reads the owner's masking byte through this pointer, so a later change to the
    // option reaches every later entry.
    list_.MaskOption = context_.MaskMissingOption;
    // The widgets must exist before ClearDevice and LoadTerms, because both end in showView.
    buildForm();
    if (!columnDialog_) {
        TSpLang* lang = context_.Lang;
        // The language pointer is copied at construction time, and the built-in English texts
        // stand in when there is none.
        columnDialog_ = std::make_unique<TOmlexBSet>(nullptr, [lang](const QString& key) {
            return lang ? lang->GetMessage(key) : BuiltInEnglishMessage(key);
        });
    }
    columnDialog_->Hide();
    // rules_.UnitFlag() is still 0 here, so the columns are read with unit flag 0.
    ClearDevice();  // names with unit flag 0, the millisecond list, automatic exposure
    LoadTerms();
    // Set last, so that CaptureAndCheck refuses to start anything while the page is still being
    // built.
    ready_ = true;
}

TframeChecker::~TframeChecker() = default;

void TframeChecker::buildForm() {
    auto* page = new QVBoxLayout(this);
    page->addWidget(buildToolbar());
    page->addLayout(buildRows());
    page->addLayout(buildStatusBar());
    // The banner takes stretch 1, so it fills whatever height the rows and status bar leave.
    page->addWidget(buildBanner(), 1);
    // Connections come last because they need every widget built above.
    connectControls();
}

QWidget* TframeChecker::buildToolbar() {
    sbtnSaveChk = speedButton(this, "sbtnSaveChk", QStringLiteral("Save\nResult"), QString(),
                              TCheckerImage::Save, look_.PartnerPictures);
    tbtnChkAuto = speedButton(this, "tbtnChkAuto", QStringLiteral("Auto\nMode"),
                              QStringLiteral("Automatic Exposure Mode"), TCheckerImage::AutoMode,
                              look_.PartnerPictures);
    tbtnChkManual = speedButton(this, "tbtnChkManual", QStringLiteral("Manual\nMode"),
                                QStringLiteral("Manual Exposure Mode"), TCheckerImage::ManualMode,
                                look_.PartnerPictures);
    // Checkable, so the pair can show which exposure mode is in force.
    for (QToolButton* b : {tbtnChkAuto, tbtnChkManual}) b->setCheckable(true);
    cbChkExpTime = new QComboBox(this);
    cbChkExpTime->setObjectName(QStringLiteral("cbChkExpTime"));
    MakeTypedNumberBox(cbChkExpTime);
    cbChkExpTime->setInsertPolicy(QComboBox::NoInsert);
    cbChkExpTime->setToolTip(QStringLiteral("Exposure Time"));
    cbChkExpTime->lineEdit()->setMaxLength(100);
    cbChkExpTime->setMinimumWidth(110);
    sbtnChkLock = speedButton(this, "sbtnChkLock", QStringLiteral("Term\nLock"),
                              QStringLiteral("Lock / Unlock the Term Setting"), TCheckerImage::Lock,
                              look_.PartnerPictures);
    ssbCHKlist =
        speedButton(this, "ssbCHKlist", QStringLiteral("Setting"),
                    QStringLiteral("Set the Features"), TCheckerImage::List, look_.PartnerPictures);
    // Starts disabled. showView enables it only when the lock state it last drew changes to
    // unlocked.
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

    return toolbar_;
}

QGridLayout* TframeChecker::buildRows() {
    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(16);
    rows->addWidget(heading(this, "slbFeature", QStringLiteral("Feature")), 0, 1);
    rows->addWidget(heading(this, "slbValue", QStringLiteral("Value")), 0, 2);
    rows->addWidget(heading(this, "slbResult", QStringLiteral("Result")), 0, 3);
    rows->addWidget(heading(this, "slbMin", QStringLiteral("Min")), 0, 4);
    rows->addWidget(heading(this, "slbMax", QStringLiteral("Max")), 0, 5);
    // Row 0 holds the headings. Item i sits in grid row i + 1, and its widgets are named from 1
    // (sChk1, sMin1, and so on).
    for (int i = 0; i < kCheckerRows; ++i) {
        const int k = i + 1;
        sChk[i] = new QCheckBox(this);
        sChk[i]->setObjectName(QStringLiteral("sChk%1").arg(k));
        sChk[i]->setChecked(true);
        // Ticks start ticked and disabled, and showView then sets them from the rules.
        sChk[i]->setEnabled(false);
        sFea[i] = new QLabel(this);
        sFea[i]->setObjectName(QStringLiteral("sFea%1").arg(k));
        sVal[i] = new QLabel(this);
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
            // Limit boxes start read-only, matching a locked look until showView first draws the
            // lock state.
            setLimitBoxLook(box, false);
            // The page watches focus-out on each limit box to check the box's value when it is
            // left.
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
    }
    // The spare width is split 2:2:1:1:1. For example, 280 spare pixels give 80 and 80 to feature
    // and value and 40 to each of result, min and max.
    rows->setColumnStretch(1, 2);
    rows->setColumnStretch(2, 2);
    rows->setColumnStretch(3, 1);
    rows->setColumnStretch(4, 1);
    rows->setColumnStretch(5, 1);

    return rows;
}

QHBoxLayout* TframeChecker::buildStatusBar() {
    sMemoChk = new QPlainTextEdit(QStringLiteral("Memo:"), this);
    sMemoChk->setObjectName(QStringLiteral("sMemoChk"));
    sMemoChk->setToolTip(QStringLiteral("Memo something here "));
    sMemoChk->setMaximumHeight(70);
    LetTabLeaveMemo(sMemoChk);
    sbtnChkCapture = NewSpeedButton(
        this, "sbtnChkCapture", QStringLiteral("Capture"), QString(), QSize(0, 0),
        CheckerCaptureImage(look_.PartnerPictures).toImage(), TSpeedButtonStyle::FlatTextUnder);
    auto* status = new QHBoxLayout;
    status->addWidget(sMemoChk, 1);
    status->addWidget(sbtnChkCapture);

    return status;
}

QWidget* TframeChecker::buildBanner() {
    auto* sPanel1 = new QFrame(this);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    // Without auto-fill the palette's Window colour would not be painted behind the label.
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
    // showVerdict later replaces this style with the verdict's colour.
    lbChkResult->setStyleSheet(QStringLiteral("color: white;"));
    auto* banner = new QVBoxLayout(sPanel1);
    banner->addWidget(lbChkResult);
    sPanel1->setMinimumHeight(90);

    return sPanel1;
}

void TframeChecker::connectControls() {
    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(sbtnChkCapture, &QToolButton::clicked, this,
            guarded([this] { sbtnChkCaptureClick(); }));
    connect(tbtnChkAuto, &QToolButton::clicked, this, guarded([this] { tbtnChkAutoClick(); }));
    connect(tbtnChkManual, &QToolButton::clicked, this, guarded([this] { tbtnChkManualClick(); }));
    connect(cbChkExpTime, &QComboBox::activated, this, guarded([this] { cbChkExpTimeCloseUp(); }));
    // Enter in the exposure box goes through OnEnterKey rather than a signal, and it is also
    // guarded.
    OnEnterKey(cbChkExpTime, [this] { RunGuarded([this] { cbChkExpTimeEnter(); }); });
    connect(sbtnChkLock, &QToolButton::clicked, this, guarded([this] { sbtnChkLockClick(); }));
    connect(ssbCHKlist, &QToolButton::clicked, this, guarded([this] { ssbCHKlistClick(); }));
    connect(sbtnSaveChk, &QToolButton::clicked, this, guarded([this] { sbtnSaveChkClick(); }));
    for (int i = 0; i < kCheckerRows; ++i) {
        // A tick the page itself shows is no change.
        connect(sChk[i], &QCheckBox::toggled, this, [this, i](bool on) {
            // showView's setChecked also emits toggled. Comparing with the rules' view stops that
            // from coming back as a user change. ShowItemRow takes 1-based rows.
            if (rules_.View().Rows[i].Ticked != on) RunGuarded([&] { ShowItemRow(i + 1, on); });
        });
        for (QLineEdit* box : {sMin[i], sMax[i]}) {
            // Return moves the focus to the next limit box that the rules name.
            connect(box, &QLineEdit::returnPressed, this,
                    [this, box] { RunGuarded([&] { LimitBoxEnter(box); }); });
            // The terms follow every change of a limit box's text.
            const TLimitBox limit{i, box == sMax[i]};
            connect(box, &QLineEdit::textChanged, this,
                    [this, limit](const QString& text) { rules_.SetLimit(limit, text); });
        }
    }
}

bool TframeChecker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only a move of the focus inside the window counts as leaving the
        // box (not another window or a box coming up).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int i = 0; i < kCheckerRows; ++i) {
                // Only the page's own limit boxes are checked, and at most one matches.
                if (watched == sMin[i] || watched == sMax[i]) {
                    auto* box = static_cast<QLineEdit*>(watched);
                    RunGuarded([&] { LimitBoxExit(box); });
                    break;
                }
            }
        }
    }
    // The base filter's answer is returned, so the box still gets its own focus-out.
    return QWidget::eventFilter(watched, event);
}

QString TframeChecker::message(const QString& key) const {
    // Without a language object the built-in English message for the key is used.
    return context_.Lang ? context_.Lang->GetMessage(key) : BuiltInEnglishMessage(key);
}

// The separator comes from the current default QLocale and is passed to the rules for value texts.
char TframeChecker::decimalSeparator() const { return DecimalSeparatorOf(QLocale()); }

void TframeChecker::focusInto(QWidget* widget) {
    focusTarget_ = widget;
    // OtherFocusReason is not among the reasons that eventFilter ignores, so moving the focus away
    // from another limit box counts as leaving that box.
    widget->setFocus(Qt::OtherFocusReason);
}

QLineEdit* TframeChecker::limitBox(TLimitBox box) const {
    return box.Max ? sMax[box.Row] : sMin[box.Row];
}

std::optional<TLimitBox> TframeChecker::limitOf(const QLineEdit* box) const {
    for (int i = 0; i < kCheckerRows; ++i) {
        if (box == sMin[i]) return TLimitBox{i, false};
        if (box == sMax[i]) return TLimitBox{i, true};
    }
    // nullopt for any widget that is not a limit box of this page.
    return std::nullopt;
}

bool TframeChecker::showStep(const TCheckerStep& step) {
    if (step.Focus) focusInto(limitBox(*step.Focus));
    ShowPageNotice(step.Notice);
    // The step went through only when it carried no notice.
    return step.Notice.Kind == TPageNotice::None;
}

void TframeChecker::showView() {
    const TCheckerPageView& view = rules_.View();
    // The toolbar and the capture button are disabled together while a capture runs.
    ShowCaptureControls(rules_.Controls(), this, {toolbar_, sbtnChkCapture}, tbtnChkAuto,
                        tbtnChkManual, cbChkExpTime);
    // Lock-dependent looks and picture reloads are redone only when the lock state differs from
    // the one last drawn.
    if (view.Locked != shownLocked_) {
        shownLocked_ = view.Locked;
        ssbCHKlist->setEnabled(!view.Locked);
        sbtnChkLock->setIcon(CheckerImage(view.Locked ? TCheckerImage::Lock : TCheckerImage::Unlock,
                                          32, look_.PartnerPictures));
        for (int i = 0; i < kCheckerRows; ++i) {
            setLimitBoxLook(sMin[i], !view.Locked);
            setLimitBoxLook(sMax[i], !view.Locked);
            sChk[i]->setEnabled(!view.Locked);
        }
    }
    for (int i = 0; i < kCheckerRows; ++i) {
        const TCheckerRowView& row = view.Rows[i];
        sChk[i]->setChecked(row.Ticked);
        setTextIfOther(sFea[i], row.Name);
        setTextIfOther(sVal[i], row.Value);
        setTextIfOther(sMin[i], row.Min);
        setTextIfOther(sMax[i], row.Max);
        // An unticked row hides its limits and its mark but keeps its name and value.
        sMin[i]->setVisible(row.Ticked);
        sMax[i]->setVisible(row.Ticked);
        sRes[i]->setVisible(row.Ticked);
        // The mark's picture is reloaded only when the mark changes.
        if (row.Mark != shownMarks_[i]) {
            shownMarks_[i] = row.Mark;
            sRes[i]->setPixmap(row.Mark == TRowMark::None
                                   ? QPixmap()
                                   : CheckerImage(row.Mark == TRowMark::Tick
                                                      ? TCheckerImage::Check
                                                      : TCheckerImage::Cancel,
                                                  32, look_.PartnerPictures));
        }
    }
}

// ---- Device, columns and terms ------------------------------------------

void TframeChecker::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) {
    device_ = PageDeviceOf(device, context_.Edition);  // held by the caller for this call
    // Presence comes from the raw pointer. `illuminance` goes to the rules as the unit flag and
    // `special` as the PFD model flag.
    rules_.SetDevice(device != nullptr, device_.LongExposure, illuminance, special);
    // The columns depend on the unit flag, so they are read again for each device.
    LoadColumns(illuminance);
    // Refilling the exposure list also puts the page back into automatic mode.
    FillExposureList();
}

// The current unit flag is kept, so clearing the device does not change the column names.
void TframeChecker::ClearDevice() { SetDevice(nullptr, rules_.UnitFlag(), 0); }

void TframeChecker::LoadColumns(std::uint8_t unitFlag) {
    const TColumnKind* kind = FindColumnKind(kCheckerColumnKind);
    // Without a column kind of this number, the columns stay as they are.
    if (!kind) return;
    rules_.TakeColumns(ReadColumnSection(kind->Section, kind->Defaults, &unitFlag));
    showView();
}

void TframeChecker::LoadTerms() {
    const QString path = SettingsFilePath();
    // Without a settings file the terms held by the rules stay unchanged.
    if (path.isEmpty()) return;
    const IniFile file(path);
    const QString section = QLatin1String(kCheckerSection);
    const TCheckerTerm defaults;
    std::array<TCheckerTerm, kCheckerRows> terms;
    for (int k = 1; k <= kCheckerRows; ++k) {
        TCheckerTerm& t = terms[k - 1];
        // Only the exact text "1" ticks a row, and a missing key defaults to "1". For example, "0"
        // or "yes" leaves the row unticked.
        t.Ticked = file.readString(section, TermStateKey(k), QStringLiteral("1")) == u"1";
        // A limit that is not a number is shown as it stands: it is never
        // used, and a capture is refused naming its row until it is mended.
        t.Min = file.readString(section, TermMinKey(k), defaults.Min);
        t.Max = file.readString(section, TermMaxKey(k), defaults.Max);
        // The check runs on the file's own texts, before LimitTextFromFile converts them for
        // showing.
        for (const auto& [key, text] : {std::pair{TermMinKey(k), t.Min}, {TermMaxKey(k), t.Max}})
            if (!IsLimitFileText(text))
                LogWarning(kModule, QStringLiteral("the limit %1 in %2 is not a number: %3")
                                        .arg(key, LogQuoted(path), LogQuoted(text)));
        t.Min = LimitTextFromFile(t.Min);
        t.Max = LimitTextFromFile(t.Max);
    }
    rules_.TakeTerms(terms);
    showView();
}

bool TframeChecker::SaveTerms() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return false;
    IniFile file(path);
    const QString section = QLatin1String(kCheckerSection);
    const std::array<TCheckerTerm, kCheckerRows> terms = rules_.Terms();
    bool ok = true;
    // Writing before `&& ok` means every key is still written after an earlier failure. The state
    // keys come first, then all minimums, then all maximums.
    for (int k = 1; k <= kCheckerRows; ++k)
        ok = file.writeString(section, TermStateKey(k),
                              terms[k - 1].Ticked ? QStringLiteral("1") : QStringLiteral("0")) &&
             ok;
    for (int k = 1; k <= kCheckerRows; ++k)
        ok = file.writeString(section, TermMinKey(k), LimitTextForFile(terms[k - 1].Min)) && ok;
    for (int k = 1; k <= kCheckerRows; ++k)
        ok = file.writeString(section, TermMaxKey(k), LimitTextForFile(terms[k - 1].Max)) && ok;
    // The file is written out even if a key failed, and the result is false if any step failed.
    ok = file.updateFile() && ok;
    if (!ok)
        LogWarning(kModule,
                   QStringLiteral("the terms could not be written to %1").arg(LogQuoted(path)));
    return ok;
}

QString TframeChecker::rowCaption(const char* headingName, const char* fallback) const {
    const auto* heading = findChild<QLabel*>(QLatin1String(headingName));
    // The heading's current, possibly translated, text, or the fallback when the heading is not
    // found.
    return heading ? heading->text() : QLatin1String(fallback);
}

bool TframeChecker::TermsValid(QString* problemText) {
    const TCheckerStep step = rules_.CheckTerms();
    if (step.Notice.Kind == TPageNotice::None) return true;
    // A notice from CheckTerms names the box to focus, so the user lands on the fault.
    focusInto(limitBox(*step.Focus));
    // problemText may be null, in which case the text is not passed back.
    if (problemText) *problemText = step.Notice.Text;
    return false;
}

void TframeChecker::sbtnChkLockClick() {
    const TCheckerLock lock = rules_.LockClicked();
    // A refusal stops the click after focusing the box that it names.
    if (!showStep(lock.Refusal)) return;
    if (lock.SaveTerms) SaveTerms();
    showView();
    // The view is redrawn before evaluating, so the limit boxes show their new lock state first.
    if (lock.Evaluate) Evaluate();
}

void TframeChecker::ShowItemRow(int row, bool ticked) {
    // Rows arrive 1-based, as the tick boxes number them, and the rules count from 0.
    rules_.SetTicked(row - 1, ticked);
    showView();
}

void TframeChecker::LimitBoxExit(QLineEdit* box) {
    const std::optional<TLimitBox> limit = limitOf(box);
    if (!limit) {
        focusInto(box);
        return;
    }
    const TCheckerStep step = rules_.LeaveLimitBox(*limit);
    if (step.Notice.Kind == TPageNotice::None) return;
    // The focus goes back to the box so the user can mend the value the notice names.
    ShowPageNotice(step.Notice);
    focusInto(box);
}

void TframeChecker::LimitBoxEnter(QLineEdit* box) {
    const std::optional<TLimitBox> limit = limitOf(box);
    if (!limit) return;
    // With no next box the focus stays where it is.
    if (const std::optional<TLimitBox> next = rules_.NextLimitBox(*limit))
        focusInto(limitBox(*next));
}

void TframeChecker::ssbCHKlistClick() {
    const TPageNotice refusal = rules_.ColumnListRefusal();
    if (refusal.Kind != TPageNotice::None) {
        ShowPageNotice(refusal);
        return;
    }
    columnDialog_->SetupKind(kCheckerColumnKind);
    // The model name is passed only when a device is held.
    columnDialog_->SetDeviceItems(kCheckerColumnKind, rules_.UnitFlag() != 0,
                                  device_ ? &device_.ModelName : nullptr, rules_.PfdModel() != 0);
    columnDialog_->ShowModal();
    // The columns are read again only when the dialog committed a change.
    if (columnDialog_->TakeCommitFlag()) LoadColumns(rules_.UnitFlag());
    // The last entry's values are redrawn and re-evaluated whether or not anything changed.
    if (lastItem_) ShowValues(lastItem_);
    Evaluate();
}

// ---- Exposure -------------------------------------------------------------

void TframeChecker::FillExposureList() {
    FillExposureBox(cbChkExpTime, rules_.ResetExposure());
    showView();
}

void TframeChecker::SetExposureMode(bool automatic) {
    rules_.SetExposureMode(automatic);
    showView();
}

int TframeChecker::GetExposure() const {
    // The box's time is read according to the mode and the instrument's long-exposure range.
    return ExposureBoxTime(rules_.AutoExposure(), cbChkExpTime, rules_.LongExposure());
}

// A time chosen from the list is taken as it stands, without the Enter checks.
void TframeChecker::cbChkExpTimeCloseUp() { rules_.TakeExposure(GetExposure()); }

bool TframeChecker::cbChkExpTimeEnter() {
    return ShowExposureEntry(
        rules_.EnterExposure(cbChkExpTime->currentText(), TextInForce(cbChkExpTime)), cbChkExpTime);
}

// ---- Capture and check ----------------------------------------------------

void TframeChecker::sbtnChkCaptureClick() {
    // A time typed and not entered is taken as Enter takes it, or refused.
    if (!TakeTypedText(cbChkExpTime, [this] { return cbChkExpTimeEnter(); })) return;
    // The rules' refusal focuses the limit box it names, and nothing starts.
    if (const std::optional<TCheckerStep> refusal = rules_.CaptureRefusal()) {
        showStep(*refusal);
        return;
    }
    CaptureAndCheck();
}

bool TframeChecker::CaptureAndCheck() {
    if (!ready_) return false;
    // The box's time is passed even in automatic mode. StartCapture decides whether it is used.
    const TCaptureStart start = rules_.StartCapture(GetExposure());
    if (!start.Start) {
        ShowPageNotice(start.Notice);
        return false;
    }
    // Serial and model are captured now, so the callback names the instrument this capture started
    // on even if device_ is later replaced.
    const QString serial = QString::fromLatin1(device_.Serial);
    const QString model = QString::fromLatin1(device_.ShownName);
    // An instrument that has gone since the last device refresh fails.
    const TPageCaptureRequest request =
        PageCaptureRequest(device_, start.Automatic, start.Exposure, context_.AveragingCount);
    // Drawing the Capturing state before starting disables the controls for the whole capture.
    showView();
    const bool started = capture_.Start(request, [this, serial, model](TMeasureResult* r, bool ok) {
        RunGuarded([&] { captureDone(r, ok, serial, model); });
    });
    // A capture that never starts takes the same failure path, which clears Capturing and shows
    // the error.
    if (!started) captureDone(nullptr, false, serial, model);
    return started;
}

void TframeChecker::captureDone(TMeasureResult* result, bool measured, const QString& serial,
                                const QString& model) {
    if (!result || !measured) {
        // The failure clears Capturing, and the error text is built from the engine's last
        // refusal.
        const TPageNotice failed = rules_.CaptureFailed(capture_.LastRefusal(), serial);
        showView();
        LogWarning(kModule, QStringLiteral("capture of %1 failed").arg(LogQuoted(serial)));
        ShowPageNotice(failed);
        return;
    }
    // Capturing is cleared before the view is drawn, so the controls are enabled again.
    rules_.CaptureMeasured();
    showView();
    TSPTankItem* item = list_.AddMeasurement(
        result, ItemModelName(serial.toLatin1(), model.toLatin1(), context_.Edition), serial);
    if (item) {
        // Only the last item is read: the earlier one is released.
        if (lastItem_) list_.RemoveByName(FieldText(lastItem_->Name));
        ShowValues(item);
        lastItem_ = item;
        // Beeps follow only when an entry was added. Evaluate returns false when there is no
        // verdict, and then the fail beeps play.
        PlayVerdictSound(Evaluate());
    }
    rules_.CheckDone();
    // The saturation question is queued last, after the values and the verdict are shown.
    QueueSaturationNotice(this, rules_, result, serial);
}

void TframeChecker::ShowValues(const TSPTankItem* item) {
    rules_.ShowValues(item, decimalSeparator());
    showView();
}

bool TframeChecker::Evaluate() {
    const std::optional<bool> verdict = rules_.Evaluate(lastItem_, decimalSeparator());
    showView();
    // Without a verdict the banner keeps whatever it showed before.
    if (!verdict) return false;
    showVerdict(*verdict);
    return *verdict;
}

void TframeChecker::showVerdict(bool pass) {
    // Remembered so that ApplyLanguage can restore the verdict after a language change.
    shownVerdict_ = pass;
    lbChkResult->setText(pass ? QStringLiteral("P A S S") : QStringLiteral("F A I L"));
    lbChkResult->setStyleSheet(
        QStringLiteral("color: %1;").arg((pass ? kPassInk : kFailInk).name()));
}

void TframeChecker::PlayVerdictSound(bool pass) {
    // A missing sound setting counts as off.
    const TVerdictBeeps beeps = VerdictBeeps(pass, context_.PassSound && *context_.PassSound,
                                             context_.FailSound && *context_.FailSound);
    // VerdictBeeps decides the count and length. A count of 0 plays nothing.
    for (int n = 0; n < beeps.Count; ++n) Sounds().Beep(kBeepFrequencyHz, beeps.Millis);
}

// ---- Result file ----------------------------------------------------------

void TframeChecker::sbtnSaveChkClick() {
    const TPageNotice refusal = rules_.SaveRefusal();
    if (refusal.Kind != TPageNotice::None) {
        ShowPageNotice(refusal);
        return;
    }
    // An empty path means the dialog was cancelled, so nothing is written.
    const QString chosen = FileDialogs().SaveFile(QStringLiteral("Txt files (*.txt)|*.txt;"));
    if (chosen.isEmpty()) return;
    // The path actually written is derived from the chosen one by CheckerResultPath.
    const QString path = CheckerResultPath(chosen);
    const bool ok = WriteCheckerResultFile(path, rules_.ResultFile(sMemoChk->toPlainText()));
    if (!ok)
        LogWarning(kModule,
                   QStringLiteral("the result file %1 could not be written").arg(LogQuoted(path)));
    // A notice is shown both when writing works and when it fails.
    ShowPageNotice(rules_.SavedNotice(ok));
}

// ---- Texts ----------------------------------------------------------------

void TframeChecker::ApplyLanguage(const QString& code) {
    std::vector<TComponent> components;
    // Each widget is paired with the class name under which the form-text table lists it.
    const auto add = [&](QObject* object, const char* className) {
        components.push_back({object, QLatin1String(className)});
    };
    add(sbtnSaveChk, "TsSpeedButton");
    add(tbtnChkAuto, "TsSpeedButton");
    add(tbtnChkManual, "TsSpeedButton");
    add(cbChkExpTime, "TsComboBox");
    add(sbtnChkLock, "TsSpeedButton");
    add(ssbCHKlist, "TsSpeedButton");
    // The headings are found again by the object names that heading() gave them.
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
    // The banner's language text is the waiting text: a check shown before
    // stays shown, its verdict and colour together.
    if (shownVerdict_) showVerdict(*shownVerdict_);
    // The limit columns' captions name a row's fault.
    rules_.SetLimitCaptions(rowCaption("slbMin", "Min"), rowCaption("slbMax", "Max"));
}
