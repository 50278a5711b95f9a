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
#include "dialogs/switch_button.h"
#include "log/frame_log.h"
#include "log/log_chart.h"
#include "log/log_view_rules.h"

namespace {

TColor panelColour(const QFrame* panel) {
    return LogTColor(panel->palette().color(QPalette::Window));
}

void setPanelColour(QFrame* panel, const QColor& colour) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
}

// The value a Y box holds: the typed or chosen number, else the fallback.
double boxValue(const QComboBox* box, double fallback) {
    return LogTypedYValue(box->currentText()).value_or(fallback);
}

// The page's rows of labels, check boxes and colour panels.
TLogSeriesRows seriesRows(const TframeLog& page) {
    TLogSeriesRows rows;
    for (int i = 0; i < kLogQuantities; ++i) {
        TLogSeriesRow& row = rows[static_cast<std::size_t>(i)];
        row.Name = page.lLogV[i]->text();
        row.Ticked = page.scbLogV[i]->isChecked();
        row.Colour = panelColour(page.spLogV[i]);
    }
    return rows;
}

}  // namespace

void TframeLog::LoadColumns() {
    const TLogQuantityNames read = ReadLogQuantityNames(illuminance_);
    // The points of a long log are made off the window thread (never
    // during a run: its samples join the list).
    const bool aside = !running_ && read.State != TLogQuantityNames::NoFolder &&
                       logList_.Items.size() >= kLongLogItems;
    std::vector<QList<QPointF>> points;
    if (aside)
        RunOffWindowThread([&] {
            points = LogHistoryPointsOf(read.Names.mid(0, kLogQuantities), logList_.View());
        });
    ShowColumns(read, std::move(points));
    HandOverChartPoints(aside);
}

void TframeLog::ShowColumns(const TLogQuantityNames& read, std::vector<QList<QPointF>> points) {
    // Without a settings folder the columns stay as they are.
    if (read.State == TLogQuantityNames::NoFolder) return;
    if (read.State == TLogQuantityNames::Unreadable)
        ShowFileProblemOnce(SettingsFilePath(), message("M_CAN_OPEN_INI_FILE"));
    const QStringList names = read.Names.mid(0, kLogQuantities);
    if (points.size() < static_cast<std::size_t>(names.size()))
        points = LogHistoryPointsOf(names, logList_.View());
    logChart_->FreeQuantitySeries();
    for (int i = 0; i < names.size(); ++i)
        logChart_->AddQuantitySeries(names[i], i, std::move(points[static_cast<std::size_t>(i)]));
    for (int i = 0; i < names.size(); ++i) lLogV[i]->setText(names[i]);
    ApplySeriesChoice();
}

void TframeLog::ApplySeriesChoice() {
    ApplyLogSeriesChoice(*logChart_, seriesRows(*this), sModeSwitch->isChecked());
}

void TframeLog::ShowCheckedSeries(bool photometric) {
    ShowLogCheckedSeries(*logChart_, seriesRows(*this), photometric);
}

void TframeLog::AfterSample() {
    const std::int32_t grown = LogXWindowAfterSample(
        nextRecord_, static_cast<std::int64_t>(logList_.Items.size()), xWindow_);
    if (grown != xWindow_) {
        strbLogHRange->setValue(1);
        strbLogHShift->setRange(1, 1);
        strbLogHShift->setValue(1);
        logChart_->SetXMax(2 * xWindow_);
        cbLogtmHMaxValue->setEditText(QString::number(2 * xWindow_));
        xWindow_ = grown;
    }
    ShowCheckedSeries(sModeSwitch->isChecked());
}

void TframeLog::scbLogVClick(int i) {
    if (i < 0 || i >= kLogQuantities) return;
    const QString name = lLogV[i]->text();
    if (scbLogV[i]->isChecked())
        logChart_->ShowSeries(name);
    else
        logChart_->HideSeries(name);
    logChart_->SetSeriesColor(name, panelColour(spLogV[i]));
    if (!fixedY_) logChart_->SetYAutomatic();
}

void TframeLog::spLogVClick(int i) {
    if (i < 0 || i >= kLogQuantities) return;
    const std::optional<QColor> chosen =
        ColorDialog().ChooseColor(spLogV[i]->palette().color(QPalette::Window));
    if (!chosen) return;
    setPanelColour(spLogV[i], LogQColor(LogTColor(*chosen)));
    logChart_->SetSeriesColor(lLogV[i]->text(), panelColour(spLogV[i]));
}

void TframeLog::sModeSwitchChange() {
    panel_milliWatts->setVisible(!panel_milliWatts->isVisibleTo(this));
    panel_umol->setVisible(!panel_umol->isVisibleTo(this));
    // The value axis fits the other half, in fixed mode too.
    logChart_->SetYAutomatic();
    ApplySeriesChoice();
}

void TframeLog::ssbLOGlistClick() {
    const std::uint32_t kind = sModeSwitch->isChecked() ? 2 : 8;
    columnDialog_->SetupKind(kind);
    columnDialog_->SetDeviceItems(kind, illuminance_ != 0, device_, special_ != 0);
    columnDialog_->ShowModal();
    if (!columnDialog_->TakeCommitFlag()) return;
    LoadColumns();
    // The marks keep their state, and the new series take it.
    marksShown_ = !marksShown_;
    ToggleMarks();
    if (!fixedY_) logChart_->SetYAutomatic();
}

void TframeLog::ToggleMarks() {
    const QList<QAbstractSeries*> all = Chart2->series();
    // Shown again from the second series on: the form's own empty first
    // series is left alone.
    for (qsizetype k = marksShown_ ? 0 : 1; k < all.size(); ++k)
        logChart_->SetSeriesMarks(qobject_cast<QLineSeries*>(all[k]), !marksShown_);
    marksShown_ = !marksShown_;
    ssbMark->setChecked(marksShown_);
}

void TframeLog::srbFITClick() {
    fixedY_ = false;
    logChart_->SetYAutomatic();
    cbLogtmMinValue->setEnabled(false);
    cbLogtmMaxValue->setEnabled(false);
}

void TframeLog::srbABSClick() {
    // A box holding no number keeps the limit last taken from it.
    const double max = boxValue(cbLogtmMaxValue, yMax_);
    const double min = boxValue(cbLogtmMinValue, yMin_);
    fixedY_ = true;
    logChart_->SetYRange(max, min);
    cbLogtmMinValue->setEnabled(true);
    cbLogtmMaxValue->setEnabled(true);
}

void TframeLog::YBoxEnter(QComboBox* box) {
    if (box == cbLogtmMinValue) {
        yMin_ = boxValue(box, yMin_);
        yMinIndex_ = box->currentIndex();
    } else if (box == cbLogtmMaxValue) {
        yMax_ = boxValue(box, yMax_);
        yMaxIndex_ = box->currentIndex();
    }
}

double TframeLog::YMinChoice() const {
    const int i = cbLogtmMinValue->currentIndex();
    return LogYChoice(i >= 0 ? cbLogtmMinValue->itemText(i) : cbLogtmMinValue->currentText());
}

double TframeLog::YMaxChoice() const {
    const int i = cbLogtmMaxValue->currentIndex();
    return LogYChoice(i >= 0 ? cbLogtmMaxValue->itemText(i) : cbLogtmMaxValue->currentText());
}

void TframeLog::cbLogtmMinValueCloseUp() {
    const double v = YMinChoice();
    if (boxValue(cbLogtmMaxValue, yMax_) > v) {
        logChart_->SetYMin(v);
        yMin_ = v;
        return;
    }
    warn("M_WARNING", "M_CHK_MIN_MUST_LESS_MAX");
    cbLogtmMinValue->setCurrentIndex(yMinIndex_);
}

void TframeLog::cbLogtmMaxValueCloseUp() {
    const double v = YMaxChoice();
    if (v > boxValue(cbLogtmMinValue, yMin_)) {
        logChart_->SetYMax(v);
        yMax_ = v;
        return;
    }
    warn("M_WARNING", "M_CHK_MAX_MUST_MORETHAN_MIN");
    cbLogtmMaxValue->setCurrentIndex(yMaxIndex_);
}

void TframeLog::cbLogtmMinValueEnter() {
    const std::optional<double> typed = LogTypedYValue(cbLogtmMinValue->currentText());
    if (!typed) {
        // Not a number: the box shows the limit it holds again.
        cbLogtmMinValue->setEditText(LogYText(yMin_));
        return;
    }
    if (*typed < boxValue(cbLogtmMaxValue, yMax_)) {
        logChart_->SetYMin(*typed);
        yMin_ = *typed;
        return;
    }
    warn("M_WARNING", "M_CHK_MIN_MUST_LESS_MAX");
    cbLogtmMinValue->setEditText(LogYText(yMin_));
}

void TframeLog::cbLogtmMaxValueEnter() {
    const std::optional<double> typed = LogTypedYValue(cbLogtmMaxValue->currentText());
    if (!typed) {
        cbLogtmMaxValue->setEditText(LogYText(yMax_));
        return;
    }
    if (*typed > boxValue(cbLogtmMinValue, yMin_)) {
        logChart_->SetYMax(*typed);
        yMax_ = *typed;
        return;
    }
    warn("M_WARNING", "M_CHK_MAX_MUST_MORETHAN_MIN");
    cbLogtmMaxValue->setEditText(LogYText(yMax_));
}

void TframeLog::ResetYRange() {
    cbLogtmMinValue->setCurrentIndex(0);
    cbLogtmMaxValue->setCurrentIndex(10);
    yMin_ = 0;
    yMax_ = 0;
    logChart_->SetYRange(0, 0);
    logChart_->SetYAutomatic();
    cbLogtmMinValue->setEnabled(false);
    cbLogtmMaxValue->setEnabled(false);
}

int TframeLog::XWindowChoice() const {
    const int i = cbLogtmHMaxValue->currentIndex();
    return LogXWindowChoice(i >= 0 ? cbLogtmHMaxValue->itemText(i)
                                   : cbLogtmHMaxValue->currentText());
}

void TframeLog::cbLogtmHMaxValueCloseUp() {
    const int w = XWindowChoice();
    strbLogHRange->setValue(1);
    strbLogHShift->setValue(1);
    logChart_->SetXMax(w);
}

void TframeLog::cbLogtmHMaxValueEnter() {
    if (const std::optional<int> w = LogTypedXWindow(cbLogtmHMaxValue->currentText())) {
        logChart_->SetXMax(*w);
        return;
    }
    warn("M_CONFIRMATION", "M_LOG_INPUT_INTERGER_GREATER_ONE");
    cbLogtmHMaxValue->setEditText(QString::number(logChart_->GetXMax()));
}

void TframeLog::strbLogHRangeChange() {
    const int h = LogXWindowChoice(cbLogtmHMaxValue->currentText());
    const TLogXZoom z = LogXZoom(strbLogHRange->value(), h);
    logChart_->SetXRange(z.From, z.To);
    strbLogHShift->setRange(1, z.ShiftMax);
    strbLogHShift->setValue(z.ShiftMax);
}

void TframeLog::strbLogHShiftChange() {
    const int h = LogXWindowChoice(cbLogtmHMaxValue->currentText());
    const auto [from, to] = LogXShift(strbLogHShift->value(), strbLogHShift->maximum(), h,
                                      strbLogHRange->value() == 1, logChart_->GetXMax());
    logChart_->SetXRange(from, to);
}
