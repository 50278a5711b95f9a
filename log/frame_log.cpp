// The data-logging page: construction and layout, the device hand-over, the
// exposure controls, the set-up boxes of the schedule and the language.
#include "log/frame_log.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <optional>
#include <utility>

#include "app/capture/capture_scheduler.h"
#include "app/settings/sp_lang.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "device/device.h"
#include "dialogs/form_texts.h"
#include "dialogs/omlex_bset.h"
#include "dialogs/switch_button.h"
#include "log/log_chart.h"
#include "pages/shared/chart_numbers.h"
#include "pages/shared/enter_key.h"
#include "pages/shared/flow_row.h"
#include "pages/shared/page_capture.h"
#include "pages/shared/speed_button.h"
#include "pages/shared/toolbar_pictures.h"
#include "pages/view/view_page_rules.h"

namespace {

// Size shared by every toolbar speed button. keepToolbarHeight starts from this height and only
// raises it, so no toolbar button is ever shorter than 56 pixels.
const QSize kToolButtonSize(64, 56);

// Builds a combo box that takes typed numbers. NoInsert keeps typed text out of the entry list, so
// the entries stay those the page fills in and typed text lives only in the edit. The text is
// capped at 100 characters, and the width given is a minimum, not a fixed size.
QComboBox* editableBox(QWidget* parent, const char* name, const QString& hint, int width) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    MakeTypedNumberBox(box);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(hint);
    box->lineEdit()->setMaxLength(100);
    box->setMinimumWidth(width);
    return box;
}

// A plain label with an object name. For labels kept in no member, the name is the only way back
// to them: ApplyLanguage finds them by it with findChild.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A small drawn picture beside a panel's controls.
QLabel* panelPicture(QWidget* parent, const char* name, TToolbarPicture which, int side) {
    // The picture is drawn at the given side and the label is fixed to that square, so the layout
    // neither stretches nor squeezes it.
    auto* image = new QLabel(parent);
    image->setObjectName(QLatin1String(name));
    image->setPixmap(QPixmap::fromImage(ToolbarPicture(which, side)));
    image->setFixedSize(side, side);
    return image;
}

// Leaves the palette alone when the window colour already matches. applyView calls this for every
// quantity panel on each refresh, and an unchanged colour then costs no new palette.
void setPanelColor(QFrame* panel, const QColor& color) {
    if (panel->palette().color(QPalette::Window) == color) return;
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, color);
    panel->setPalette(p);
}

// The schedule's box into a combo box: entries, selection or typed text.
void showBox(const TLogBox& box, QComboBox* combo) {
    // Entries are rebuilt only when they differ, because clear() also drops the selection and edit
    // text. An index inside the entries selects that entry. Any other index, such as -1 or one
    // past the end, clears the selection and shows box.Text as typed text. Example: Items
    // {"1","2"} with Index 5 gives index -1 and the edit shows Text.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    if (items != box.Items) {
        combo->clear();
        combo->addItems(box.Items);
    }
    if (box.Index >= 0 && box.Index < combo->count()) {
        combo->setCurrentIndex(box.Index);
    } else {
        combo->setCurrentIndex(-1);
        combo->setEditText(box.Text);
    }
}

// A combo box into the schedule's box: the selected entry while the box
// shows it, else the typed text.
void readBox(const QComboBox* combo, TLogBox& box) {
    // A selection counts only while the shown text still equals the selected entry. With entries
    // {"10","20"}, index 1 and text "20", the box selects 1. After the user types "25" over it,
    // the text no longer matches, so "25" is stored as typed.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    box.Items = items;
    const int index = combo->currentIndex();
    const QString text = combo->currentText();
    if (index >= 0 && index < items.size() && items[index] == text)
        box.Select(index);
    else
        box.Type(text);
}

}  // namespace

// Order matters. buildForm creates every widget. InitPage needs them for the scheduler, the chart
// on Chart2 and applyView. connectControls wires the signals only after the initial fill, so that
// fill triggers no handler. ready_ comes last: eventFilter ignores the editable boxes until it is
// set. Without a parent, the context's owner becomes the parent.
TframeLog::TframeLog(const TPageContext& context, TLogReport* reportForm, TLogPageServices services,
                     QWidget* parent)
    : QWidget(parent ? parent : context.Owner),
      context_(context),
      services_(std::move(services)),
      lang_(context.Lang),
      langFile_(context.LangFile),
      maskOption_(context.MaskMissingOption),
      reportForm_(reportForm) {
    setObjectName(QStringLiteral("frameLog"));
    // Without a clock in the services, Now falls back to the system time; clockText calls Now
    // without checking it.
    if (!services_.Now) services_.Now = [] { return QDateTime::currentDateTime(); };
    buildForm();
    InitPage();
    connectControls();
    ready_ = true;
}

// The two timers are stopped before anything else goes, so no timeout reaches a half-destroyed
// page. A running capture is stopped before its scheduler is destroyed. The temporary file is
// closed last.
TframeLog::~TframeLog() {
    TmrRemain->stop();
    endTimer_->stop();
    if (scheduler_) {
        if (rules_.Running()) ::StopCapture(scheduler_);
        DestroyCaptureScheduler(scheduler_);
    }
    CloseTemporaryFile();
}

void TframeLog::InitPage() {
    // The page scheduler is made from the capture scheduler, so that one must exist first; both
    // live until the destructor.
    scheduler_ = CreateCaptureScheduler(services_.Timing, services_.Hooks);
    pageScheduler_ = NewPageScheduler(scheduler_);
    logList_.MaskOption = maskOption_;
    // logChart_ draws logList_ on Chart2, which buildForm must already have created. The mask
    // option is set on the list before the chart is attached to it.
    logCds_ = std::make_unique<TLogCDS>(&cdsLOGTank);
    logChart_ = std::make_unique<TLogtm>(Chart2, &logList_);
    // A column dialog from the services is used as given. Otherwise one is made whose texts come
    // from the page's language, or from the built-in English messages when there is none. The
    // lambda captures the language pointer, not this.
    columnDialog_ = services_.ColumnDialog;
    if (!columnDialog_) {
        TSpLang* lang = lang_;
        columnDialog_ = std::make_shared<TOmlexBSet>(nullptr, [lang](const QString& key) {
            return lang ? lang->GetMessage(key) : BuiltInEnglishMessage(key);
        });
    }
    columnDialog_->Hide();
    // The rules report schedule problems through these two callbacks. Each calls applyView first,
    // so buttons and labels show the rules' state before the modal box opens. The first shows a
    // titled box of the kind chosen by textKey, with prefix before the text. The second shows a
    // plain message.
    rules_.SetScheduleMessages(
        [this](const char* titleKey, const QString& prefix, const char* textKey) {
            applyView();
            MessageBoxes().ShowBox(MessageKind(QLatin1String(textKey)), message(titleKey),
                                   prefix + message(textKey));
        },
        [this](const char* textKey) {
            applyView();
            MessageBoxes().ShowMessage(message(textKey));
        });

    // Hands over no instrument. This fills the exposure list and the schedule boxes from the lists
    // used without an instrument, before any instrument arrives.
    ClearDevice();
    ResetYRange();
    // Until an instrument is handed over, the illuminance flag is 0.
    UpdateSchedule();
    applyView();
    // No temporary file is open when the page starts.
    tempFile_.reset();
    tempPath_.clear();
    tempHeaderDue_ = true;
    ShowCheckedSeries(true);
}

// The widgets show only what rules_.View() holds. Each call copies every flag and text from the
// view onto them and writes nothing back. So any handler that changes the rules calls this
// afterwards, and calling it twice in a row changes nothing.
void TframeLog::applyView() {
    const TLogPageView& v = rules_.View();
    tbtnLogGo->setChecked(v.GoChecked);
    tbtnLogStop->setChecked(v.StopChecked);
    tbtnLogAuto->setChecked(v.AutoChecked);
    tbtnLogManual->setChecked(v.ManualChecked);
    tbtnLogAuto->setEnabled(v.AutoEnabled);
    tbtnLogManual->setEnabled(v.ManualEnabled);
    cbExpTime->setEnabled(v.ExposureBoxEnabled);
    // The eight schedule controls share the single SettingsEnabled flag, so they are locked and
    // unlocked together.
    for (QWidget* w :
         std::initializer_list<QWidget*>{srbPeriod, srbCount, cbLogInterval, stpPeriod, cbCount,
                                         cbLogunit, cbLogTotalValue, cbLogTotalUnit})
        w->setEnabled(v.SettingsEnabled);
    spLogMode0->setVisible(v.TimerPanelShown);
    spLogMode1->setVisible(v.CounterPanelShown);
    panel_milliWatts->setVisible(v.MilliWattsShown);
    panel_umol->setVisible(v.UmolShown);
    lblInterval->setText(v.IntervalText);
    lblTotalCounts->setText(v.TotalCountsText);
    lblRemainCounts->setText(v.RemainCountsText);
    lblTotaltime->setText(v.TotalTimeText);
    lblRemain->setText(v.RemainText);
    lblStartTime->setText(v.StartTimeText);
    lblStopTime->setText(v.StopTimeText);
    cbLogtmMinValue->setEnabled(v.YLimitsEnabled);
    cbLogtmMaxValue->setEnabled(v.YLimitsEnabled);
    ssbMark->setChecked(v.MarksChecked);
    // For each quantity row, the caption follows the logged time unit, the tick follows the view,
    // and the colour panel gets the drawn colour. The same index serves the widget arrays (int)
    // and the std::array (size_t).
    const std::array<TColor, kLogQuantityCount> shown = LogShownColours(v.Colours);
    for (int i = 0; i < kLogQuantities; ++i) {
        const auto row = static_cast<std::size_t>(i);
        // loggedTimeUnit may be empty when there is neither data nor an instrument;
        // LogQuantityCaption receives it as it is.
        lLogV[i]->setText(LogQuantityCaption(v.QuantityNames[i], loggedTimeUnit()));
        scbLogV[i]->setChecked(v.Ticked[row]);
        setPanelColor(spLogV[i], LogQColor(shown[row]));
    }
}

QLayout* TframeLog::buildToolbar() {
    // The main buttons carry 32-pixel pictures, Setting and Marks 24-pixel
    // ones. Nine buttons with their captions beside the pictures are wider
    // than the page in the default window: the captions go under the pictures.
    const auto speed = [this](const char* name, const QString& caption, const QString& hint,
                              TToolbarPicture picture, int side) {
        // Every button made by this lambda has the same size and caption style, with the page as
        // parent; only name, caption, hint, picture and picture side differ.
        return NewSpeedButton(this, name, caption, hint, kToolButtonSize,
                              ToolbarPicture(picture, side), TSpeedButtonStyle::TextUnder);
    };
    tbtnLoadLog =
        speed("tbtnLoadLog", QStringLiteral("Load\nLog"), QString(), TToolbarPicture::Folder, 32);
    tbtnSaveLog =
        speed("tbtnSaveLog", QStringLiteral("Save\nLog"), QString(), TToolbarPicture::Save, 32);
    tbtnDeleteLog = speed("tbtnDeleteLog", QStringLiteral("Delete\nLog"), QString(),
                          TToolbarPicture::Delete, 32);
    tbtnLogGo =
        speed("tbtnLogGo", QStringLiteral("Start\nLog"), QString(), TToolbarPicture::Start, 32);
    tbtnLogStop =
        speed("tbtnLogStop", QStringLiteral("Stop\nLog"), QString(), TToolbarPicture::Stop, 32);
    tbtnLogAuto = speed("tbtnLogAuto", QStringLiteral("Auto\nMode"),
                        QStringLiteral("Automatic Exposure Mode"), TToolbarPicture::AutoMode, 32);
    tbtnLogManual = speed("tbtnLogManual", QStringLiteral("Manual\nMode"),
                          QStringLiteral("Manual Exposure Mode"), TToolbarPicture::ManualMode, 32);
    // Only the run and exposure buttons are checkable; applyView sets their checked states from
    // the view. Stop starts checked, as a page that has no run.
    for (QToolButton* b : {tbtnLogGo, tbtnLogStop, tbtnLogAuto, tbtnLogManual})
        b->setCheckable(true);
    tbtnLogStop->setChecked(true);
    // The Save Log button opens this menu with three actions, connected in connectControls. The
    // menu's object name stands as given.
    pmSaveLog = new QMenu(this);
    pmSaveLog->setObjectName(QStringLiteral("PopupMenu1"));
    miLogNoSpecSave = pmSaveLog->addAction(QStringLiteral("save sp"));
    miLogNoSpecSave->setObjectName(QStringLiteral("miLogNoSpecSave"));
    miLogGetSpecSave = pmSaveLog->addAction(QStringLiteral("save all data"));
    miLogGetSpecSave->setObjectName(QStringLiteral("miLogGetSpecSave"));
    miLogSaveReport = pmSaveLog->addAction(QStringLiteral("save report"));
    miLogSaveReport->setObjectName(QStringLiteral("miLogSaveReport"));
    SetSpeedButtonMenu(tbtnSaveLog, pmSaveLog);
    cbExpTime = editableBox(this, "cbExpTime", QStringLiteral("Exposure Time"), 110);
    // Setting and Marks get no caption at creation; the text is set afterwards. Marks is
    // checkable, and applyView keeps it in step with MarksChecked.
    ssbLOGlist = speed("ssbLOGlist", QString(), QStringLiteral("Set the Features"),
                       TToolbarPicture::Setting, 24);
    ssbLOGlist->setText(QStringLiteral("Setting"));
    ssbMark = speed("ssbMark", QString(), QString(), TToolbarPicture::Marks, 24);
    ssbMark->setText(QStringLiteral("Marks"));
    ssbMark->setCheckable(true);
    // The switch's captions are stored as properties, and ApplyLanguage later replaces both. It
    // starts checked, on the mW/m2 side.
    sModeSwitch = new TSwitchButton(this);
    sModeSwitch->setObjectName(QStringLiteral("sModeSwitch"));
    sModeSwitch->setProperty(kSliderCaptionOn, QStringLiteral("mW/m2"));
    sModeSwitch->setProperty(kSliderCaptionOff, QStringLiteral("umol"));
    sModeSwitch->setChecked(true);

    // A language whose captions are wider than the page goes on in a second
    // row: no button gives way below its caption.
    auto* toolbar = new TFlowRow;
    // Close together: the captions of the longer languages and the arrow of
    // the save menu need the room.
    toolbar->setSpacing(4);
    toolbar->addWidget(tbtnLoadLog);
    toolbar->addWidget(tbtnSaveLog);
    toolbar->addWidget(tbtnDeleteLog);
    toolbar->addWidget(NewToolbarDivider(this, "sSpeedButton1"));
    toolbar->addWidget(tbtnLogGo);
    toolbar->addWidget(tbtnLogStop);
    toolbar->addWidget(NewToolbarDivider(this, "sSpeedButton2"));
    toolbar->addWidget(tbtnLogAuto);
    toolbar->addWidget(tbtnLogManual);
    toolbar->addWidget(cbExpTime);
    toolbar->addWidget(NewToolbarDivider(this, "sSpeedButton3"));
    toolbar->addWidget(ssbLOGlist);
    toolbar->addWidget(ssbMark);
    toolbar->addWidget(sModeSwitch);
    // Runs once the buttons exist with their English captions; ApplyLanguage calls it again after
    // each language change.
    keepToolbarHeight();
    return toolbar;
}

// The frames of the two modes in the schedule panel: the total time (timer
// mode) and the count (counter mode).
void TframeLog::buildModeFrames() {
    // Both frames are children of sgbLogSetting, so buildSchedulePanel must create the group box
    // before calling this. applyView shows one frame or the other from TimerPanelShown and
    // CounterPanelShown.
    spLogMode0 = new QFrame(sgbLogSetting);
    spLogMode0->setObjectName(QStringLiteral("spLogMode0"));
    sltotaltime = label(spLogMode0, "sltotaltime", QStringLiteral("Total time :"));
    cbLogTotalValue = editableBox(spLogMode0, "cbLogTotalValue", QString(), 70);
    cbLogTotalUnit = editableBox(spLogMode0, "cbLogTotalUnit", QString(), 70);
    auto* mode0 = new QHBoxLayout(spLogMode0);
    mode0->setContentsMargins(0, 0, 0, 0);
    mode0->addWidget(sltotaltime);
    mode0->addWidget(cbLogTotalValue);
    mode0->addWidget(cbLogTotalUnit);
    spLogMode1 = new QFrame(sgbLogSetting);
    spLogMode1->setObjectName(QStringLiteral("spLogMode1"));
    sLabTotalCount = label(spLogMode1, "sLabTotalCount", QStringLiteral("Count :"));
    cbCount = editableBox(spLogMode1, "cbCount", QString(), 70);
    // The form's count entries and text ("10"): the schedule reads the box.
    showBox(rules_.Schedule().Count, cbCount);
    auto* mode1 = new QHBoxLayout(spLogMode1);
    mode1->setContentsMargins(0, 0, 0, 0);
    mode1->addWidget(sLabTotalCount);
    mode1->addWidget(cbCount);
    mode1->addStretch(1);
    // The counter frame starts hidden, since Timer Mode starts checked.
    spLogMode1->hide();
}

// The schedule: the two modes with their boxes, what the run will take and
// has taken, and the temporary file box.
QGroupBox* TframeLog::buildSchedulePanel() {
    // The group box is created first because buildModeFrames parents its frames to it. Timer Mode
    // starts checked.
    sgbLogSetting = new QGroupBox(QStringLiteral("Log Mode"), this);
    sgbLogSetting->setObjectName(QStringLiteral("sgbLogSetting"));
    srbPeriod = new QRadioButton(QStringLiteral(" Timer Mode"), sgbLogSetting);
    srbPeriod->setObjectName(QStringLiteral("srbPeriod"));
    srbPeriod->setChecked(true);
    srbCount = new QRadioButton(QStringLiteral(" Counter Mode"), sgbLogSetting);
    srbCount->setObjectName(QStringLiteral("srbCount"));
    cbLogInterval = editableBox(sgbLogSetting, "cbLogInterval",
                                QStringLiteral("the interval time between measurements"), 70);
    cbLogunit = editableBox(sgbLogSetting, "cbLogunit", QString(), 70);
    auto* sltInterval = label(sgbLogSetting, "sltInterval", QStringLiteral("Interval :"));
    buildModeFrames();
    // The period editor starts at one minute and hidden. It is still connected: stpPeriodChange
    // turns each change into seconds for the rules.
    stpPeriod = new QTimeEdit(QTime(0, 1, 0), sgbLogSetting);
    stpPeriod->setObjectName(QStringLiteral("stpPeriod"));
    stpPeriod->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    stpPeriod->setToolTip(QStringLiteral("the total time of measurement"));
    stpPeriod->hide();
    // The shown labels start with the texts from rules_.View(), so they already show the schedule
    // before the first applyView.
    lblInterval = label(sgbLogSetting, "lblInterval", rules_.View().IntervalText);
    lblTotalCounts = label(sgbLogSetting, "lblTotalCounts", rules_.View().TotalCountsText);
    lblRemainCounts = label(sgbLogSetting, "lblRemainCounts", rules_.View().RemainCountsText);
    lblTotaltime = label(sgbLogSetting, "lblTotaltime", rules_.View().TotalTimeText);
    lblRemain = label(sgbLogSetting, "lblRemain", rules_.View().RemainText);
    lblStartTimeCaption = label(sgbLogSetting, "Label1", QStringLiteral("Start Time:"));
    lblStopTimeCaption = label(sgbLogSetting, "Label3", QStringLiteral("Stop Time:"));
    lblStartTime = label(sgbLogSetting, "lblStartTime", rules_.View().StartTimeText);
    lblStopTime = label(sgbLogSetting, "lblStopTime", rules_.View().StopTimeText);
    // The start and stop times and their captions start hidden. applyView sets their texts but not
    // their visibility.
    for (QLabel* l : {lblStartTimeCaption, lblStopTimeCaption, lblStartTime, lblStopTime})
        l->hide();
    sSaveDataInst = new QCheckBox(QStringLiteral("Save temporary file"), sgbLogSetting);
    sSaveDataInst->setObjectName(QStringLiteral("sSaveDataInst"));

    imgSchedule = panelPicture(sgbLogSetting, "sImage2", TToolbarPicture::Clock, 24);
    imgTimerMode = panelPicture(sgbLogSetting, "sImage3", TToolbarPicture::Stopwatch, 24);
    imgCounterMode = panelPicture(sgbLogSetting, "sImage4", TToolbarPicture::Tally, 24);
    auto* modes = new QHBoxLayout;
    modes->setContentsMargins(0, 0, 0, 0);
    modes->addWidget(imgTimerMode);
    modes->addWidget(srbPeriod);
    modes->addWidget(imgCounterMode);
    modes->addWidget(srbCount);
    modes->addStretch(1);

    // Grid rows hold, in order: the mode choice, the interval, the two mode frames (one hidden),
    // the shown interval, samples and time, then the start and stop times and the temporary file
    // box. The clock picture spans rows 4 to 6 in column 3, and a span of four columns covers the
    // full width.
    auto* setting = new QGridLayout(sgbLogSetting);
    setting->addLayout(modes, 0, 0, 1, 4);
    setting->addWidget(sltInterval, 1, 0);
    setting->addWidget(cbLogInterval, 1, 1);
    setting->addWidget(cbLogunit, 1, 2);
    setting->addWidget(spLogMode0, 2, 0, 1, 4);
    setting->addWidget(spLogMode1, 3, 0, 1, 4);
    setting->addWidget(label(sgbLogSetting, "sltIntervalShown", QStringLiteral("Interval")), 4, 0);
    setting->addWidget(lblInterval, 4, 1);
    setting->addWidget(label(sgbLogSetting, "sltCounts", QStringLiteral("Samples")), 5, 0);
    setting->addWidget(lblTotalCounts, 5, 1);
    setting->addWidget(lblRemainCounts, 5, 2);
    setting->addWidget(label(sgbLogSetting, "sltTime", QStringLiteral("Time")), 6, 0);
    setting->addWidget(lblTotaltime, 6, 1);
    setting->addWidget(lblRemain, 6, 2);
    setting->addWidget(imgSchedule, 4, 3, 3, 1, Qt::AlignCenter);
    setting->addWidget(lblStartTimeCaption, 7, 0);
    setting->addWidget(lblStartTime, 7, 1);
    setting->addWidget(lblStopTimeCaption, 8, 0);
    setting->addWidget(lblStopTime, 8, 1);
    setting->addWidget(sSaveDataInst, 9, 0, 1, 4);
    return sgbLogSetting;
}

// One half of the quantity list: five rows of check box, name and colour panel.
QFrame* TframeLog::buildQuantityHalf(const char* name, int first) {
    // Fills scbLogV, lLogV and spLogV from index first to first + 4. With first 0 these are
    // quantities 0 to 4, and with first 5 they are 5 to 9. The two calls in buildQuantityPanels
    // must not overlap, or an index would be built twice.
    auto* panel = new QFrame(this);
    panel->setObjectName(QLatin1String(name));
    auto* rows = new QGridLayout(panel);
    rows->setContentsMargins(4, 2, 4, 2);
    for (int i = first; i < first + 5; ++i) {
        const int k = i + 1;
        scbLogV[i] = new QCheckBox(panel);
        // Object names count from 1 while indices count from 0: index 0 is scbLogV1 and index 5 is
        // scbLogV6.
        scbLogV[i]->setObjectName(QStringLiteral("scbLogV%1").arg(k));
        scbLogV[i]->setChecked(true);
        lLogV[i] = new QLabel(panel);
        lLogV[i]->setObjectName(QStringLiteral("lLogV%1").arg(k));
        spLogV[i] = new QFrame(panel);
        spLogV[i]->setObjectName(QStringLiteral("spLogV%1").arg(k));
        spLogV[i]->setToolTip(QStringLiteral("Change the series color"));
        spLogV[i]->setFrameShape(QFrame::Box);
        // Background filling is needed so the window colour that setPanelColor puts in the palette
        // is actually painted.
        spLogV[i]->setAutoFillBackground(true);
        spLogV[i]->setFixedSize(24, 16);
        spLogV[i]->setCursor(Qt::PointingHandCursor);
        // The page filters the colour panel's events. eventFilter turns a mouse release on it into
        // spLogVClick for this index.
        spLogV[i]->installEventFilter(this);
        rows->addWidget(scbLogV[i], i - first, 0);
        rows->addWidget(lLogV[i], i - first, 1);
        rows->addWidget(spLogV[i], i - first, 2);
    }
    // Only the name column stretches; the check box and the colour panel keep their size.
    rows->setColumnStretch(1, 1);
    return panel;
}

// The two halves of five quantities, each with its picture.
void TframeLog::buildQuantityPanels() {
    // panel_milliWatts holds quantities 0 to 4 and panel_umol holds 5 to 9. applyView shows each
    // half from MilliWattsShown and UmolShown.
    panel_milliWatts = buildQuantityHalf("panel_milliWatts", 0);
    panel_umol = buildQuantityHalf("panel_umol", 5);
    imgMilliWatts = panelPicture(panel_milliWatts, "sImage5", TToolbarPicture::Sun, 24);
    imgUmol = panelPicture(panel_umol, "sImage6", TToolbarPicture::Leaf, 24);
    // The picture goes in column 3 of each half's grid and spans its five rows. The cast holds
    // because buildQuantityHalf gives each panel a QGridLayout.
    for (const auto& [panel, image] :
         {std::pair{panel_milliWatts, imgMilliWatts}, std::pair{panel_umol, imgUmol}})
        static_cast<QGridLayout*>(panel->layout())
            ->addWidget(image, 0, 3, 5, 1, Qt::AlignHCenter | Qt::AlignTop);
}

// The value axis: fit or fixed, with the fixed limits.
QGroupBox* TframeLog::buildValueAxisPanel() {
    auto* yBox = new QGroupBox(QStringLiteral("Y axis"), this);
    yBox->setObjectName(QStringLiteral("sgbLogY"));
    srbFIT = new QRadioButton(QStringLiteral("FIT"), yBox);
    srbFIT->setObjectName(QStringLiteral("srbFIT"));
    srbFIT->setToolTip(QStringLiteral("Fit the data to include all data to chart"));
    srbFIT->setChecked(true);
    srbABS = new QRadioButton(QStringLiteral("ABS"), yBox);
    srbABS->setObjectName(QStringLiteral("srbABS"));
    srbABS->setToolTip(QStringLiteral("Set the fixed Y value to chart"));
    // The same fixed limits fill both the minimum and maximum boxes. Both also take typed numbers,
    // and their Enter and focus keys are handled in eventFilter.
    const QStringList yEntries{"0",    "0.1",   "0.2",   "0.3",   "0.4",    "0.5",    "0.6",
                               "0.7",  "0.8",   "0.9",   "1",     "2",      "5",      "10",
                               "20",   "50",    "100",   "200",   "500",    "1000",   "2000",
                               "5000", "10000", "20000", "50000", "100000", "200000", "500000"};
    cbLogtmMinValue =
        editableBox(yBox, "cbLogtmMinValue", QStringLiteral("Set the min Y value to chart"), 80);
    cbLogtmMaxValue =
        editableBox(yBox, "cbLogtmMaxValue", QStringLiteral("Set the max Y value to chart"), 80);
    cbLogtmMinValue->addItems(yEntries);
    cbLogtmMaxValue->addItems(yEntries);
    imgValueAxis = panelPicture(yBox, "sImage7", TToolbarPicture::ValueAxis, 16);
    auto* yRows = new QGridLayout(yBox);
    yRows->addWidget(srbFIT, 0, 0);
    yRows->addWidget(srbABS, 0, 1);
    yRows->addWidget(imgValueAxis, 0, 2, Qt::AlignRight);
    yRows->addWidget(label(yBox, "sltYMin", QStringLiteral("Min")), 1, 0);
    yRows->addWidget(cbLogtmMinValue, 1, 1, 1, 2);
    yRows->addWidget(label(yBox, "sltYMax", QStringLiteral("Max")), 2, 0);
    yRows->addWidget(cbLogtmMaxValue, 2, 1, 1, 2);
    return yBox;
}

// The record window box and its zoom and shift bars (hidden).
void TframeLog::buildRecordWindow() {
    // The record window box shows 20, as the X axis in buildChart starts at 1 to 20. The box and
    // both bars are hidden but still connected and watched.
    cbLogtmHMaxValue =
        editableBox(this, "cbLogtmHMaxValue", QStringLiteral("Set the max X value to chart"), 70);
    cbLogtmHMaxValue->addItems({"10", "20", "30", "40", "50", "100", "200", "250", "500", "1000",
                                "2000", "3000", "5000", "10000", "20000"});
    cbLogtmHMaxValue->setEditText(QStringLiteral("20"));
    cbLogtmHMaxValue->hide();
    strbLogHRange = new QSlider(Qt::Horizontal, this);
    strbLogHRange->setObjectName(QStringLiteral("strbLogHRange"));
    // The zoom bar runs from 1 to 99. The shift bar starts with the single value 1, so it cannot
    // move until its range is widened.
    strbLogHRange->setRange(1, 99);
    strbLogHRange->setToolTip(QStringLiteral("Zoom In/Out the X range of chart"));
    strbLogHRange->hide();
    strbLogHShift = new QSlider(Qt::Horizontal, this);
    strbLogHShift->setObjectName(QStringLiteral("strbLogHShift"));
    strbLogHShift->setRange(1, 1);
    strbLogHShift->setToolTip(QStringLiteral("Switch to other X areas"));
    strbLogHShift->hide();
}

// The chart of the quantity series.
void TframeLog::buildChart() {
    // One line series is attached to both axes, and the X axis labels show whole numbers.
    // QChartView takes ownership of Chart2, which is why the chart is created without a parent.
    Chart2 = new QChart;
    Chart2->setObjectName(QStringLiteral("Chart2"));
    Chart2->legend()->hide();
    Series2 = new QLineSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Chart2->addSeries(Series2);
    auto* axisX = new QValueAxis;
    axisX->setTitleText(QStringLiteral("Time Tick"));
    axisX->setLabelFormat(WholeNumberLabelFormat());
    auto* axisY = new QValueAxis;
    Chart2->addAxis(axisX, Qt::AlignBottom);
    Chart2->addAxis(axisY, Qt::AlignLeft);
    Series2->attachAxis(axisX);
    Series2->attachAxis(axisY);
    axisX->setRange(1, 20);
    Chart2View = new QChartView(Chart2, this);
    Chart2View->setObjectName(QStringLiteral("Chart2View"));
    Chart2View->setRenderHint(QPainter::Antialiasing);
    // The chart takes the mouse only: no Tab stop that would show nothing.
    Chart2View->setFocusPolicy(Qt::NoFocus);
    Chart2View->setMinimumSize(400, 300);
}

void TframeLog::buildForm() {
    // buildForm builds the panels first; the layouts below only place members that these calls
    // have already created. buildSchedulePanel's result is not kept because it returns
    // sgbLogSetting, which is a member.
    resize(1001, 680);
    QLayout* toolbar = buildToolbar();
    buildSchedulePanel();
    buildQuantityPanels();
    QGroupBox* yBox = buildValueAxisPanel();
    buildRecordWindow();
    buildChart();

    // The stretch at the bottom keeps the left panels at the top. The chart takes the remaining
    // width with stretch factor 1, and the body fills the height below the toolbar.
    auto* left = new QVBoxLayout;
    left->addWidget(sgbLogSetting);
    left->addWidget(panel_milliWatts);
    left->addWidget(panel_umol);
    left->addWidget(yBox);
    left->addWidget(cbLogtmHMaxValue);
    left->addWidget(strbLogHRange);
    left->addWidget(strbLogHShift);
    left->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(Chart2View, 1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(toolbar);
    page->addLayout(body, 1);

    // TmrRemain ticks every 100 ms once it is started; nothing here starts it. endTimer_ fires
    // once after EndCheckDelayMs, and a negative delay counts as 0.
    TmrRemain = new QTimer(this);
    TmrRemain->setObjectName(QStringLiteral("TmrRemain"));
    TmrRemain->setInterval(100);
    endTimer_ = new QTimer(this);
    endTimer_->setSingleShot(true);
    endTimer_->setInterval(std::max(0, services_.EndCheckDelayMs));
}

void TframeLog::connectControls() {
    // Every handler runs guarded: nothing thrown leaves a slot.
    const auto guarded = [this](void (TframeLog::*f)()) {
        return [this, f] { RunGuarded([&] { (this->*f)(); }); };
    };
    connect(tbtnLoadLog, &QToolButton::clicked, this, guarded(&TframeLog::tbtnLoadLogClick));
    connect(tbtnDeleteLog, &QToolButton::clicked, this, guarded(&TframeLog::tbtnDeleteLogClick));
    // "save sp" takes an argument, so it gets its own lambda instead of guarded.
    connect(miLogNoSpecSave, &QAction::triggered, this,
            [this] { RunGuarded([&] { SaveLog(0); }); });
    connect(miLogGetSpecSave, &QAction::triggered, this,
            guarded(&TframeLog::miLogGetSpecSaveClick));
    connect(miLogSaveReport, &QAction::triggered, this, guarded(&TframeLog::miLogSaveReportClick));
    connect(tbtnLogGo, &QToolButton::clicked, this, guarded(&TframeLog::tbtnLogGoClick));
    connect(tbtnLogStop, &QToolButton::clicked, this, guarded(&TframeLog::tbtnLogStopClick));
    connect(tbtnLogAuto, &QToolButton::clicked, this, guarded(&TframeLog::tbtnLogAutoClick));
    connect(tbtnLogManual, &QToolButton::clicked, this, guarded(&TframeLog::tbtnLogManualClick));
    // QComboBox::activated fires only when the user picks an entry, never when code sets the
    // index. So showSchedule and FillExposureList can refill the boxes without setting off these
    // handlers.
    connect(cbExpTime, &QComboBox::activated, this, guarded(&TframeLog::cbExpTimeCloseUp));
    connect(TmrRemain, &QTimer::timeout, this, guarded(&TframeLog::TmrRemainTimer));
    connect(endTimer_, &QTimer::timeout, this, guarded(&TframeLog::endCheck));
    connect(srbPeriod, &QRadioButton::clicked, this, guarded(&TframeLog::srbPeriodClick));
    connect(srbCount, &QRadioButton::clicked, this, guarded(&TframeLog::srbCountClick));
    connect(cbLogInterval, &QComboBox::activated, this, guarded(&TframeLog::UpdateSchedule));
    connect(cbLogunit, &QComboBox::activated, this, guarded(&TframeLog::cbLogunitChange));
    connect(cbLogTotalValue, &QComboBox::activated, this, guarded(&TframeLog::UpdateSchedule));
    connect(cbLogTotalUnit, &QComboBox::activated, this, guarded(&TframeLog::UpdateSchedule));
    connect(cbCount, &QComboBox::activated, this, guarded(&TframeLog::UpdateSchedule));
    // Unlike activated, timeChanged also fires when code sets the time, and when the user types
    // into it.
    connect(stpPeriod, &QTimeEdit::timeChanged, this, guarded(&TframeLog::stpPeriodChange));
    connect(ssbLOGlist, &QToolButton::clicked, this, guarded(&TframeLog::ssbLOGlistClick));
    connect(ssbMark, &QToolButton::clicked, this, guarded(&TframeLog::ToggleMarks));
    connect(sModeSwitch, &QAbstractButton::toggled, this, guarded(&TframeLog::sModeSwitchChange));
    connect(srbFIT, &QRadioButton::clicked, this, guarded(&TframeLog::srbFITClick));
    connect(srbABS, &QRadioButton::clicked, this, guarded(&TframeLog::srbABSClick));
    connect(cbLogtmMinValue, &QComboBox::activated, this,
            guarded(&TframeLog::cbLogtmMinValueCloseUp));
    connect(cbLogtmMaxValue, &QComboBox::activated, this,
            guarded(&TframeLog::cbLogtmMaxValueCloseUp));
    connect(cbLogtmHMaxValue, &QComboBox::activated, this,
            guarded(&TframeLog::cbLogtmHMaxValueCloseUp));
    connect(strbLogHRange, &QSlider::valueChanged, this, guarded(&TframeLog::strbLogHRangeChange));
    connect(strbLogHShift, &QSlider::valueChanged, this, guarded(&TframeLog::strbLogHShiftChange));
    // i is captured by value, so each check box reports its own quantity index.
    for (int i = 0; i < kLogQuantities; ++i)
        connect(scbLogV[i], &QCheckBox::clicked, this,
                [this, i] { RunGuarded([&] { scbLogVClick(i); }); });
    // Keys, focus and leaving of the editable boxes. Each box holds the
    // focus and takes the keys itself: it hands them to its line edit past
    // the line edit's event filters, so the boxes are watched.
    for (QComboBox* box : {cbExpTime, cbLogInterval, cbLogunit, cbLogTotalValue, cbLogTotalUnit,
                           cbCount, cbLogtmMinValue, cbLogtmMaxValue, cbLogtmHMaxValue})
        box->installEventFilter(this);
}

bool TframeLog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Mouse releases matter only on the colour panels, which are eaten after the click handler;
    // other widgets pass to the base class.
    if (type == QEvent::MouseButtonRelease) {
        for (int i = 0; i < kLogQuantities; ++i) {
            if (watched == spLogV[i]) {
                RunGuarded([&] { spLogVClick(i); });
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    QComboBox* box = nullptr;
    for (QComboBox* b : {cbExpTime, cbLogInterval, cbLogunit, cbLogTotalValue, cbLogTotalUnit,
                         cbCount, cbLogtmMinValue, cbLogtmMaxValue, cbLogtmHMaxValue})
        if (watched == b) box = b;
    // Events of the editable boxes are ignored until the constructor sets ready_, so nothing fires
    // while the page is still being filled.
    if (!box || !ready_) return QWidget::eventFilter(watched, event);
    // On key press, cbExpTime reacts only to Enter. cbLogunit and cbLogTotalUnit recompute on
    // every key. The other boxes act only on Enter, each through its own check.
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        bool handled = false;
        RunGuarded([&] {
            if (box == cbExpTime) {
                if (enter) {
                    cbExpTimeEnter();
                    handled = true;
                }
            } else if (box == cbLogunit) {
                cbLogunitKey();
                handled = true;
            } else if (box == cbLogTotalUnit) {
                UpdateSchedule();
                handled = true;
            } else if (enter) {
                handled = true;
                if (box == cbLogInterval || box == cbLogTotalValue)
                    UpdateSchedule();
                else if (box == cbCount)
                    cbCountCheck();
                else if (box == cbLogtmMinValue)
                    cbLogtmMinValueEnter();
                else if (box == cbLogtmMaxValue)
                    cbLogtmMaxValueEnter();
                else if (box == cbLogtmHMaxValue)
                    cbLogtmHMaxValueEnter();
            }
        });
        // cbLogunit and cbLogTotalUnit still pass the key on to the box, so the typed character
        // reaches the text. Since the filter runs first, the schedule is computed from the text as
        // it was before that key. In all other handled cases Enter is eaten.
        if (handled && box != cbLogunit && box != cbLogTotalUnit) return true;
        return QWidget::eventFilter(watched, event);
    }
    // On release the key has already changed cbExpTime's text, so the schedule is computed from
    // the new text.
    if (type == QEvent::KeyRelease && box == cbExpTime) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Any key other than Enter recomputes the schedule once the text changed.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) RunGuarded([&] { UpdateSchedule(); });
    } else if (type == QEvent::FocusIn) {
        // Gaining focus recomputes the schedule for the total value box and hands the Y limit
        // boxes to YBoxEnter.
        if (box == cbLogTotalValue)
            RunGuarded([&] { UpdateSchedule(); });
        else if (box == cbLogtmMinValue || box == cbLogtmMaxValue)
            RunGuarded([&] { YBoxEnter(box); });
    }
    // Leaving a box without Enter puts its text in force back
    // (MakeTypedNumberBox): nothing typed and not entered applies.
    return QWidget::eventFilter(watched, event);
}

// A message key is looked up in the page's language, or in the built-in English messages when
// there is no language.
QString TframeLog::message(const char* key) const {
    const QString k = QLatin1String(key);
    return lang_ ? lang_->GetMessage(k) : BuiltInEnglishMessage(k);
}

void TframeLog::warn(const TLogMessage& m) {
    // A message that tests false shows no box at all.
    if (m) warn(m.Title, m.Text);
}

void TframeLog::warn(const char* titleKey, const char* textKey) {
    // applyView comes first so the page is current behind the modal box.
    applyView();
    MessageBoxes().ShowBox(MessageKind(QLatin1String(textKey)), message(titleKey),
                           message(textKey));
}

QString TframeLog::clockText() const {
    // hh gives a 24-hour clock, for example 14:05:09, read from services_.Now.
    return services_.Now().time().toString(QStringLiteral("hh:mm:ss"));
}

bool TframeLog::longExposure() const { return device_.LongExposure; }

std::optional<bool> TframeLog::loggedTimeUnit() const {
    // Once data is logged, the first item decides: true when it timed in microseconds. With no
    // data, the instrument's LongExposure decides. With neither, the result is empty.
    if (!logList_.Items.empty()) return logList_.Items.front()->Result.TimeInMicroseconds != 0;
    if (device_) return device_.LongExposure;
    return std::nullopt;
}

// ---- Device hand-over -------------------------------------------------------

void TframeLog::SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) {
    // The page keeps the result of PageDeviceOf, not the pointer itself. A null device means there
    // is no instrument.
    device_ = PageDeviceOf(device, context_.Edition);  // held by the caller for this call
    rules_.SetDevice(device != nullptr, illuminance, special);
    // The instrument's lists replace the boxes' entries; the schedule the
    // user set stays where the new lists still hold it (also one that the
    // lists of an earlier hand-over, such as those without an instrument,
    // could not hold).
    const TLogScheduleBoxes shown = readScheduleBoxes();
    const TLogScheduleBoxes kept = rules_.ScheduleToKeep(shown);
    rules_.HandOverStarting(shown);
    {
        // While handingOver_ is set, showSchedule does not report ScheduleShown. HandedOver then
        // gets the final boxes once. QScopedValueRollback restores the earlier value at the end of
        // the block, even when something throws.
        const QScopedValueRollback<bool> handing(handingOver_, true);
        // FillExposureList goes through SetExposureMode and FillUnitLists and so refills the unit
        // lists. KeepSchedule then restores the kept schedule over them.
        FillExposureList();
        rules_.KeepSchedule(kept);
        showSchedule();
    }
    rules_.HandedOver(readScheduleBoxes(), kept);
    applyView();
    LoadColumns();
}

// Keeps the current illuminance flag, with special set to 0.
void TframeLog::ClearDevice() { SetDevice(nullptr, rules_.Illuminance(), 0); }

// ---- Exposure -----------------------------------------------------------------

void TframeLog::FillExposureList() {
    // The list for the current instrument replaces the whole exposure list and selects its default
    // entry.
    const TExposureList list = ViewExposureList(longExposure());
    cbExpTime->clear();
    cbExpTime->addItems(list.Items);
    cbExpTime->setCurrentIndex(list.Selected);
    // The manual exposure the user chose stays where this instrument takes
    // it, and with it the schedule set for it; else the instrument starts in
    // automatic exposure.
    const std::optional<QString> kept = rules_.KeptManualExposure(longExposure());
    if (kept) {
        // findText needs an exact match. A kept exposure missing from the list is shown as typed
        // text.
        const int entry = cbExpTime->findText(*kept);
        if (entry >= 0)
            cbExpTime->setCurrentIndex(entry);
        else
            cbExpTime->setEditText(*kept);
    }
    // Automatic exposure is used exactly when no manual choice is kept for this instrument.
    SetExposureMode(!kept);
}

void TframeLog::rememberExposureChoice() {
    // Records the current mode, the box text and the long exposure flag, so that FillExposureList
    // can restore them on a later hand-over.
    rules_.ChooseExposure(rules_.AutoExposure(), cbExpTime->currentText(), longExposure());
}

void TframeLog::tbtnLogAutoClick() {
    SetExposureMode(true);
    rememberExposureChoice();
}

void TframeLog::SetExposureMode(bool automatic) {
    rules_.SetExposureMode(automatic);
    applyView();
    // In manual mode the exposure comes from the box. The scheduler only gets the new exposure
    // between runs; during a run it keeps the one it has.
    if (!automatic) rules_.SetExposure(ExposureValue());
    if (scheduler_ && !rules_.Running()) {
        SetCaptureExposure(scheduler_, {ExposureModeOf(automatic), ExposureValue()});
    }
    // The unit lists depend on the exposure, so they are refilled for every mode change.
    FillUnitLists(rules_.Exposure());
}

void TframeLog::tbtnLogManualClick() {
    SetExposureMode(false);
    // The schedule is recomputed after the manual exposure is taken, and the choice is remembered
    // last.
    UpdateSchedule();
    rememberExposureChoice();
}

int TframeLog::ExposureValue() const {
    QStringList items;
    for (int i = 0; i < cbExpTime->count(); ++i) items << cbExpTime->itemText(i);
    const QString text = cbExpTime->currentText();
    int index = cbExpTime->currentIndex();
    // A text typed over the selected entry counts as typed.
    if (index >= 0 && index < items.size() && items[index] != text) index = -1;
    return ChosenExposureTime(rules_.AutoExposure(), index, items, text, longExposure());
}

void TframeLog::cbExpTimeCloseUp() {
    // The order matters: exposure first, then the unit lists for it, then the schedule over those
    // lists, then the remembered choice.
    rules_.SetExposure(ExposureValue());
    FillUnitLists(rules_.Exposure());
    UpdateSchedule();
    rememberExposureChoice();
}

bool TframeLog::cbExpTimeEnter() {
    const bool illuminance = rules_.Illuminance() != 0;
    // A refused text gives way to the exposure in force, which the worker
    // keeps.
    const TEnteredExposure typed = EnteredExposure(cbExpTime->currentText(), illuminance,
                                                   longExposure(), TextInForce(cbExpTime));
    // The box gets BoxText before the check, so on refusal it already shows the exposure in force.
    // A refusal returns false and leaves the rules and the scheduler untouched.
    cbExpTime->setEditText(typed.BoxText);
    if (!typed.Accepted) {
        MessageBoxes().ShowWarning(WrongExposureText([this](auto key) { return message(key); },
                                                     typed.Typed, illuminance, longExposure()));
        return false;
    }
    // A running capture keeps its exposure; the rules still take the new value for the next
    // schedule.
    if (!rules_.Running())
        SetCaptureExposure(scheduler_, {ExposureModeOf(rules_.AutoExposure()), typed.Typed});
    rememberExposureChoice();
    rules_.SetExposure(typed.Typed);
    UpdateSchedule();
    return true;
}

// ---- Mode and locks -------------------------------------------------------------

void TframeLog::srbPeriodClick() {
    // Mode 0 is timer mode and mode 1 is counter mode. Both clicks recompute the schedule after
    // applyView.
    rules_.SetMode(0);
    applyView();
    UpdateSchedule();
    DrainRing();
}

void TframeLog::srbCountClick() {
    rules_.SetMode(1);
    applyView();
    UpdateSchedule();
    DrainRing();
}

// ---- Schedule ---------------------------------------------------------------------

TLogScheduleBoxes TframeLog::readScheduleBoxes() const {
    // Each box is read with readBox, so it holds either a selected entry or typed text, together
    // with its entries.
    TLogScheduleBoxes boxes;
    readBox(cbLogInterval, boxes.Interval);
    readBox(cbLogunit, boxes.Unit);
    readBox(cbLogTotalValue, boxes.TotalValue);
    readBox(cbLogTotalUnit, boxes.TotalUnit);
    readBox(cbCount, boxes.Count);
    return boxes;
}

void TframeLog::showSchedule() {
    const TLogSchedule& schedule = rules_.Schedule();
    // While mirroring_ is set, any UpdateSchedule call returns at once, so filling the boxes
    // cannot recompute the schedule from half-filled boxes.
    mirroring_ = true;
    showBox(schedule.Interval, cbLogInterval);
    showBox(schedule.Unit, cbLogunit);
    showBox(schedule.TotalValue, cbLogTotalValue);
    showBox(schedule.TotalUnit, cbLogTotalUnit);
    showBox(schedule.Count, cbCount);
    // The boxes show the schedule the rules hold, which a run uses: also a
    // typed text they took, which the box shows unchanged.
    for (QComboBox* box : {cbLogInterval, cbLogunit, cbLogTotalValue, cbLogTotalUnit, cbCount})
        KeepShownText(box);
    mirroring_ = false;
    if (!handingOver_) rules_.ScheduleShown(readScheduleBoxes());
    applyView();
}

// The rules compute the schedule from the boxes, then the boxes show the result, which may differ
// from what was typed.
void TframeLog::UpdateSchedule() {
    if (mirroring_) return;
    rules_.UpdateSchedule(readScheduleBoxes());
    showSchedule();
}

bool TframeLog::TakeTypedSchedule() {
    // Unchanged returns true without touching the boxes. Taken returns true after they show the
    // schedule. Any other result shows the rules' schedule and returns false.
    const TLogPageRules::TTyped typed = rules_.TakeTypedSchedule(readScheduleBoxes());
    if (typed == TLogPageRules::TTyped::Unchanged) return true;
    showSchedule();
    return typed == TLogPageRules::TTyped::Taken;
}

void TframeLog::FillUnitLists(std::int32_t exposure) {
    // The rules refill the interval and unit lists for the given exposure; the boxes then show the
    // refilled lists.
    rules_.FillUnitLists(readScheduleBoxes(), exposure, longExposure());
    showSchedule();
}

void TframeLog::FillIntervalList() {
    rules_.FillIntervalList(readScheduleBoxes());
    showSchedule();
}

void TframeLog::cbLogunitChange() {
    // Picking a unit refreshes the exposure from the box before the interval list is refilled for
    // it.
    rules_.SetExposure(ExposureValue());
    FillIntervalList();
}

void TframeLog::cbLogunitKey() {
    // Every key press in the unit box refreshes the exposure, refills the unit lists and
    // recomputes the schedule, using the text from before the key.
    rules_.SetExposure(ExposureValue());
    FillUnitLists(rules_.Exposure());
    UpdateSchedule();
}

void TframeLog::cbCountCheck() {
    rules_.CheckCount(readScheduleBoxes());
    showSchedule();
}

void TframeLog::stpPeriodChange() {
    const QTime t = stpPeriod->time();
    // The period goes to the rules in seconds: 00:01:30 gives 0*3600 + 1*60 + 30 = 90.
    rules_.PeriodChanged(readScheduleBoxes(), t.hour() * 3600 + t.minute() * 60 + t.second());
    applyView();
}

// ---- Texts ----------------------------------------------------------------------------

void TframeLog::ApplyLanguage(const QString& code) {
    // Each control is paired with a class name string for ApplyFormTexts. Labels without a member
    // are found by the object names that the build methods gave them.
    std::vector<TComponent> components;
    const auto add = [&](QObject* object, const char* className) {
        components.push_back({object, QLatin1String(className)});
    };
    add(tbtnLoadLog, "TsSpeedButton");
    add(tbtnSaveLog, "TsSpeedButton");
    add(tbtnDeleteLog, "TsSpeedButton");
    add(tbtnLogGo, "TsSpeedButton");
    add(tbtnLogStop, "TsSpeedButton");
    add(tbtnLogAuto, "TsSpeedButton");
    add(tbtnLogManual, "TsSpeedButton");
    add(cbExpTime, "TsComboBox");
    add(ssbLOGlist, "TsSpeedButton");
    add(ssbMark, "TsSpeedButton");
    add(sgbLogSetting, "TsGroupBox");
    add(srbPeriod, "TsRadioButton");
    add(srbCount, "TsRadioButton");
    add(findChild<QLabel*>(QStringLiteral("sltInterval")), "TsLabel");
    add(cbLogInterval, "TsComboBox");
    add(cbLogunit, "TsComboBox");
    add(sltotaltime, "TsLabel");
    add(cbLogTotalValue, "TsComboBox");
    add(cbLogTotalUnit, "TsComboBox");
    add(sLabTotalCount, "TsLabel");
    add(cbCount, "TsComboBox");
    add(stpPeriod, "TsTimePicker");
    for (const char* name : {"sltIntervalShown", "sltCounts", "sltTime"})
        add(findChild<QLabel*>(QLatin1String(name)), "TsLabel");
    add(lblInterval, "TLabel");
    add(lblTotalCounts, "TLabel");
    add(lblRemainCounts, "TLabel");
    add(lblTotaltime, "TLabel");
    add(lblRemain, "TLabel");
    add(lblStartTimeCaption, "TLabel");
    add(lblStopTimeCaption, "TLabel");
    add(lblStartTime, "TLabel");
    add(lblStopTime, "TLabel");
    add(sSaveDataInst, "TsCheckBox");
    for (int i = 0; i < kLogQuantities; ++i) {
        add(scbLogV[i], "TsCheckBox");
        add(lLogV[i], "TLabel");
        add(spLogV[i], "TsPanel");
    }
    add(findChild<QGroupBox*>(QStringLiteral("sgbLogY")), "TsGroupBox");
    add(srbFIT, "TsRadioButton");
    add(srbABS, "TsRadioButton");
    add(findChild<QLabel*>(QStringLiteral("sltYMin")), "TsLabel");
    add(cbLogtmMinValue, "TsComboBox");
    add(findChild<QLabel*>(QStringLiteral("sltYMax")), "TsLabel");
    add(cbLogtmMaxValue, "TsComboBox");
    add(cbLogtmHMaxValue, "TsComboBox");
    add(strbLogHRange, "TsTrackBar");
    add(strbLogHShift, "TsTrackBar");
    add(miLogNoSpecSave, "TMenuItem");
    add(miLogGetSpecSave, "TMenuItem");
    add(miLogSaveReport, "TMenuItem");
    ApplyFormTexts(LogPageTexts(), this, components, langFile_, code);
    // After the texts are applied, these three boxes lose any tooltip. The switch then gets its
    // own captions, and update() repaints it so they show.
    for (QComboBox* box : {cbLogunit, cbLogTotalValue, cbLogTotalUnit}) box->setToolTip(QString());
    sModeSwitch->setProperty(kSliderCaptionOn, QStringLiteral("mWm-2"));
    sModeSwitch->setProperty(kSliderCaptionOff, QString::fromUtf8("\u03bcmolm-2s-1"));
    sModeSwitch->update();
    // The new captions may change the buttons' heights.
    keepToolbarHeight();
}

void TframeLog::keepToolbarHeight() {
    // The toolbar keeps the height of its tallest button in the language
    // shown, so that no caption loses its second line when the page is short.
    const std::initializer_list<QToolButton*> buttons = {tbtnLoadLog,   tbtnSaveLog, tbtnDeleteLog,
                                                         tbtnLogGo,     tbtnLogStop, tbtnLogAuto,
                                                         tbtnLogManual, ssbLOGlist,  ssbMark};
    // The height is found anew on each call from the size hints and is never below 56. So a
    // language with shorter captions brings it back down. Example: hints of 56 and 62 give all
    // nine buttons a minimum of 62.
    int height = kToolButtonSize.height();
    for (QToolButton* b : buttons) b->setMinimumHeight(0);
    for (QToolButton* b : buttons) height = std::max(height, b->sizeHint().height());
    for (QToolButton* b : buttons) b->setMinimumHeight(height);
}
