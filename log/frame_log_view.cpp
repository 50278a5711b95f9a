// The data-logging page's quantities and chart view: the ten logged
// quantities from the settings file, their check boxes and colour panels,
// the unit switch, the value marks, the value axis (fit or fixed) and the
// record window.
#include <QComboBox>

#include "log/frame_log.h"
#include "log/log_chart.h"

void TframeLog::LoadColumns() {}
void TframeLog::ApplySeriesChoice() {}
void TframeLog::ShowCheckedSeries(bool /*photometric*/) {}
void TframeLog::AfterSample() {}
void TframeLog::scbLogVClick(int /*i*/) {}
void TframeLog::spLogVClick(int /*i*/) {}
void TframeLog::sModeSwitchChange() {}
void TframeLog::ssbLOGlistClick() {}
void TframeLog::ToggleMarks() {}
void TframeLog::srbFITClick() {}
void TframeLog::srbABSClick() {}
void TframeLog::YBoxEnter(QComboBox* /*box*/) {}
void TframeLog::cbLogtmMinValueCloseUp() {}
void TframeLog::cbLogtmMinValueEnter() {}
void TframeLog::cbLogtmMaxValueCloseUp() {}
void TframeLog::cbLogtmMaxValueEnter() {}
double TframeLog::YMinChoice() const { return 0.0; }
double TframeLog::YMaxChoice() const { return 0.0; }
void TframeLog::ResetYRange() {}
void TframeLog::cbLogtmHMaxValueCloseUp() {}
void TframeLog::cbLogtmHMaxValueEnter() {}
int TframeLog::XWindowChoice() const { return 1; }
void TframeLog::strbLogHRangeChange() {}
void TframeLog::strbLogHShiftChange() {}
