// The data-logging page's quantities and chart view: the ten logged
// quantities from the settings file, their check boxes and colour panels,
// the unit switch, the value marks, the value axis (fit or fixed) and the
// record window.
#include <QAbstractButton>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "app/dialogs.h"
#include "app/settings/app_paths.h"
#include "app/window/message_boxes.h"
#include "app/window/window_wait.h"
#include "dialogs/switch_button.h"
#include "log/frame_log.h"
#include "log/log_chart.h"
#include "log/log_view_rules.h"

// Reads the quantity names for the current illuminance setting and shows them as columns. The
// chart points are made off the window thread first only when no run is going, a settings folder
// exists and the list holds at least kLongLogItems items. HandOverChartPoints is told whether that
// happened.
void TframeLog::LoadColumns() {
    const TLogQuantityNames read = ReadLogQuantityNames(rules_.Illuminance());
    // The points of a long log are made off the window thread (never
    // during a run: its samples join the list).
    const bool aside = !rules_.Running() && read.State != TLogQuantityNames::NoFolder &&
                       logList_.Items.size() >= kLongLogItems;
    // Stays empty unless made aside; ShowColumns then sees fewer point lists than names and makes
    // them itself on the window thread.
    std::vector<QList<QPointF>> points;
    if (aside)
        ::RunOffWindowThread([&] {
            points = LogHistoryPointsOf(read.Names.mid(0, kLogQuantities), logList_.View());
        });
    ShowColumns(read, std::move(points));
    HandOverChartPoints(aside);
}

// An unreadable settings file shows its problem once, yet the columns are still rebuilt from
// whatever names the read returned. Only the first kLogQuantities names are used. The old series
// are freed before the new ones are added, and each name is handed to the rules before the view
// and the series choice are applied.
void TframeLog::ShowColumns(const TLogQuantityNames& read, std::vector<QList<QPointF>> points) {
    // Without a settings folder the columns stay as they are.
    if (read.State == TLogQuantityNames::NoFolder) return;
    if (read.State == TLogQuantityNames::Unreadable)
        ShowFileProblemOnce(SettingsFilePath(), message("M_CAN_OPEN_INI_FILE"));
    const QStringList names = read.Names.mid(0, kLogQuantities);
    // With 10 names and no lists from LoadColumns, all 10 lists are made here; lists made aside
    // for at least as many names are kept as they are.
    if (points.size() < static_cast<std::size_t>(names.size()))
        points = LogHistoryPointsOf(names, logList_.View());
    logChart_->FreeQuantitySeries();
    logChart_->AddQuantitySeries(names, std::move(points));
    for (int i = 0; i < names.size(); ++i) rules_.SetQuantityName(i, names[i]);
    applyView();
    ApplySeriesChoice();
}

void TframeLog::SetQuantityName(int i, const QString& name) {
    rules_.SetQuantityName(i, name);
    applyView();
}

void TframeLog::ApplySeriesChoice() {
    ApplyLogSeriesChoice(*logChart_, rules_.SeriesRows(), sModeSwitch->isChecked());
}

void TframeLog::ShowCheckedSeries(bool photometric) {
    ShowLogCheckedSeries(*logChart_, rules_.SeriesRows(), photometric);
}

// GrowRecordWindow answers only when the item count calls for a wider record window. The range and
// shift sliders then go back to 1 (shift range 1..1), and the chart's x maximum and the window box
// text take the new value. The ticked series of the half chosen by the switch are shown after
// every sample.
void TframeLog::AfterSample() {
    if (const std::optional<int> xMax =
            rules_.GrowRecordWindow(static_cast<std::int64_t>(logList_.Items.size()))) {
        strbLogHRange->setValue(1);
        strbLogHShift->setRange(1, 1);
        strbLogHShift->setValue(1);
        logChart_->SetXMax(*xMax);
        cbLogtmHMaxValue->setEditText(QString::number(*xMax));
    }
    ShowCheckedSeries(sModeSwitch->isChecked());
}

// An index outside 0..kLogQuantities-1 is ignored. The row is read back from the rules after the
// tick, so showing or hiding and the colour follow what the rules kept. The value axis refits only
// when it is not fixed.
void TframeLog::scbLogVClick(int i) {
    if (i < 0 || i >= kLogQuantities) return;
    // The click's tick is the event; the rules keep it.
    rules_.TickQuantity(i, scbLogV[i]->isChecked());
    const TLogSeriesRow row = rules_.SeriesRows()[static_cast<std::size_t>(i)];
    if (row.Ticked)
        logChart_->ShowSeries(row.Name);
    else
        logChart_->HideSeries(row.Name);
    logChart_->SetSeriesColor(row.Name, row.Colour);
    if (!rules_.FixedY()) logChart_->SetYAutomatic();
}

void TframeLog::spLogVClick(int i) {
    if (i < 0 || i >= kLogQuantities) return;
    const auto row = static_cast<std::size_t>(i);
    // A cancelled dialog leaves the colour and the chart untouched.
    const std::optional<QColor> chosen =
        ColorDialog().ChooseColor(LogQColor(rules_.View().Colours[row]));
    if (!chosen) return;
    rules_.SetQuantityColour(i, LogTColor(*chosen));
    applyView();
    // A new colour may move the shade of another curve of its half.
    for (const TLogSeriesRow& r : rules_.SeriesRows()) logChart_->SetSeriesColor(r.Name, r.Colour);
}

void TframeLog::sModeSwitchChange() {
    // The rules change half first, so the view and the series choice below see the new half.
    rules_.SwitchHalf();
    applyView();
    // The value axis fits the other half, in fixed mode too.
    logChart_->SetYAutomatic();
    ApplySeriesChoice();
}

void TframeLog::ssbLOGlistClick() {
    const std::uint32_t kind = sModeSwitch->isChecked() ? 2 : 8;
    columnDialog_->SetupKind(kind);
    columnDialog_->SetDeviceItems(kind, rules_.Illuminance() != 0,
                                  device_ ? &device_.ModelName : nullptr, rules_.Special() != 0);
    columnDialog_->ShowModal();
    // Only a committed dialog reloads the columns; a cancelled one changes nothing.
    if (!columnDialog_->TakeCommitFlag()) return;
    LoadColumns();
    // The marks keep their state, and the new series take it.
    rules_.KeepMarks();
    ToggleMarks();
    if (!rules_.FixedY()) logChart_->SetYAutomatic();
}

void TframeLog::ToggleMarks() {
    const QList<QAbstractSeries*> all = Chart2->series();
    // Shown again from the second series on: the form's own empty first
    // series is left alone.
    const bool shown = rules_.ToggleMarks();
    // Hiding starts at 0, so every series, the first too, loses its marks; showing skips series 0.
    for (qsizetype k = shown ? 1 : 0; k < all.size(); ++k)
        logChart_->SetSeriesMarks(qobject_cast<QLineSeries*>(all[k]), shown);
    applyView();
}

void TframeLog::srbFITClick() {
    rules_.FitY();
    logChart_->SetYAutomatic();
    applyView();
}

void TframeLog::srbABSClick() {
    // FixY reads both box texts and returns the pair as maximum then minimum, the order SetYRange
    // takes.
    const auto [max, min] =
        rules_.FixY(cbLogtmMinValue->currentText(), cbLogtmMaxValue->currentText());
    logChart_->SetYRange(max, min);
    applyView();
}

// Boxes other than the two value boxes are ignored; the rules get which end it is, its text and
// its index.
void TframeLog::YBoxEnter(QComboBox* box) {
    if (box == cbLogtmMinValue || box == cbLogtmMaxValue)
        rules_.EnterYBox(box == cbLogtmMinValue, box->currentText(), box->currentIndex());
}

// A selected list item gives its own text; with index -1 (a typed value) the edit text is used
// instead. YMaxChoice and XWindowChoice pick their text the same way.
double TframeLog::YMinChoice() const {
    const int i = cbLogtmMinValue->currentIndex();
    return LogYChoice(i >= 0 ? cbLogtmMinValue->itemText(i) : cbLogtmMinValue->currentText());
}

double TframeLog::YMaxChoice() const {
    const int i = cbLogtmMaxValue->currentIndex();
    return LogYChoice(i >= 0 ? cbLogtmMaxValue->itemText(i) : cbLogtmMaxValue->currentText());
}

// A taken change moves only its own end of the value axis. A refused one warns and puts the box
// back, by index or by text as the rules chose.
void TframeLog::applyLimit(const TLogLimitChange& change, QComboBox* box, bool isMin) {
    if (change.Taken) {
        if (isMin)
            logChart_->SetYMin(change.Value);
        else
            logChart_->SetYMax(change.Value);
        return;
    }
    warn(change.Message);
    if (change.RestoreIndexed)
        box->setCurrentIndex(change.RestoreIndex);
    else
        box->setEditText(change.RestoreText);
}

// A close-up checks the list choice against the other box's current text; the Enter handlers below
// check the typed text instead.
void TframeLog::cbLogtmMinValueCloseUp() {
    applyLimit(rules_.ChooseYMin(YMinChoice(), cbLogtmMaxValue->currentText()), cbLogtmMinValue,
               true);
}

void TframeLog::cbLogtmMaxValueCloseUp() {
    applyLimit(rules_.ChooseYMax(YMaxChoice(), cbLogtmMinValue->currentText()), cbLogtmMaxValue,
               false);
}

void TframeLog::cbLogtmMinValueEnter() {
    applyLimit(rules_.TypeYMin(cbLogtmMinValue->currentText(), cbLogtmMaxValue->currentText()),
               cbLogtmMinValue, true);
}

void TframeLog::cbLogtmMaxValueEnter() {
    applyLimit(rules_.TypeYMax(cbLogtmMaxValue->currentText(), cbLogtmMinValue->currentText()),
               cbLogtmMaxValue, false);
}

void TframeLog::ResetYRange() {
    cbLogtmMinValue->setCurrentIndex(0);
    cbLogtmMaxValue->setCurrentIndex(10);
    // The boxes are set back before the rules reset, then the chart's range is cleared and the
    // axis fits the data.
    rules_.ResetY();
    logChart_->SetYRange(0, 0);
    logChart_->SetYAutomatic();
    applyView();
}

int TframeLog::XWindowChoice() const {
    const int i = cbLogtmHMaxValue->currentIndex();
    return LogXWindowChoice(i >= 0 ? cbLogtmHMaxValue->itemText(i)
                                   : cbLogtmHMaxValue->currentText());
}

// A window picked from the list is not checked by the rules: both sliders go back to 1 and the
// chart takes the window at once.
void TframeLog::cbLogtmHMaxValueCloseUp() {
    const int w = XWindowChoice();
    strbLogHRange->setValue(1);
    strbLogHShift->setValue(1);
    logChart_->SetXMax(w);
}

void TframeLog::cbLogtmHMaxValueEnter() {
    const TLogLimitChange change =
        rules_.TypeRecordWindow(cbLogtmHMaxValue->currentText(), logChart_->GetXMax());
    if (change.Taken) {
        logChart_->SetXMax(static_cast<int>(change.Value));
        return;
    }
    warn(change.Message);
    cbLogtmHMaxValue->setEditText(change.RestoreText);
}

void TframeLog::strbLogHRangeChange() {
    const int h = LogXWindowChoice(cbLogtmHMaxValue->currentText());
    // The zoom comes from the range slider and the window. The shift slider gets the range
    // 1..ShiftMax and is placed at ShiftMax.
    const TLogXZoom z = LogXZoom(strbLogHRange->value(), h);
    logChart_->SetXRange(z.From, z.To);
    strbLogHShift->setRange(1, z.ShiftMax);
    strbLogHShift->setValue(z.ShiftMax);
}

void TframeLog::strbLogHShiftChange() {
    const int h = LogXWindowChoice(cbLogtmHMaxValue->currentText());
    // The shift uses the slider's place and maximum, the window, whether the range slider is at 1,
    // and the chart's x maximum.
    const auto [from, to] = LogXShift(strbLogHShift->value(), strbLogHShift->maximum(), h,
                                      strbLogHRange->value() == 1, logChart_->GetXMax());
    logChart_->SetXRange(from, to);
}
