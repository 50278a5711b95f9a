// What the spectrum frame decides, without widgets: the scaling mode and
// what each mode enables and names, the typed ABS maximum, the peak display,
// the umol switch and the plant curve choice.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Scaling modes.
enum TSptmMode : int { kSptmAbs = 0, kSptmRel = 1, kSptmFit = 2 };
// Plant pigment reference curves 0..4.
constexpr int kPlantCurveCount = 5;

// What a scaling button leaves shown.
struct TSptmScalingView {
    int Mode = kSptmRel;          // the button shown pressed
    bool MaxListEnabled = false;  // the ABS maximum list, only in ABS
    bool HidePlantLabel = false;  // the plant label goes in ABS and FIT
    bool ShowPlantCurve = false;  // REL with umol draws the chosen plant curve again
};

// The spectrum chart's scale in FIT and ABS: where the markers reach, the
// top of the value axis and (FIT) the maximum kept for the peak marker.
struct TSptmScale {
    float MarkerHeight = 1;
    float AxisMax = 1;
    float LastFitMax = 0;
};
// FIT from the largest peak of the curves: t = max(peak + 1, 0), markers
// to t + 1, the axis and the kept maximum t - 1.
TSptmScale SptmFitScale(float largestPeak);
// ABS at `v`: markers and axis to v + 1.
TSptmScale SptmAbsoluteScale(float v);
// Whether a value axis may end at `x` (above 0 and finite); the axis keeps
// its end otherwise.
bool SptmAxisMaxUsable(float x);
// The value axis' asked label interval for an axis ending at x: a tenth of
// its whole part above 1, else a tenth of x.
double SptmAxisInterval(float x);
// Whether the store's values are asked relative to the peak (its absolute
// flag turns photon values relative): with umol in REL, without it in ABS
// and FIT.
bool SptmPeakFlag(bool umol, int mode);
// A marker grid cell: the curve's value at the marker ("%3.5f", with the
// system's decimal separator) when the marker is shown and the curve is on
// the chart, else a blank.
QString SptmGridValueText(bool markerShown, bool curveAttached, float value);

// The plant button's outcome.
struct TSptmPlantView {
    bool TryCurve = false;  // draw the curve (REL only, a valid index)
    QString Label;          // its name, shown once the curve is drawn
};

class TSptmPageRules {
public:
    // The ABS maximum list: 10..90, 100..900, ..., 10000..90000, 100000;
    // the one shown at first is kMaxListStart.
    static QStringList MaxValueList();
    static constexpr int kMaxListStart = 1;
    // A typed maximum: a positive number (DecimalNumberText) of at most 40
    // characters that a float holds, else none.
    static std::optional<float> PositiveNumber(const QString& text);
    // Why a typed maximum is refused: "M_NOT_A_NUMBER", or
    // "M_VIEW_INPUT_POSITIVE_INTEGER" for a number that is not positive or
    // too large; nullptr when it is taken.
    static const char* MaxValueRefusal(const QString& text);
    // The ABS maximum the list gives: its number, 1 when it is none.
    static float MaxValueOrOne(const QString& text) { return PositiveNumber(text).value_or(1.0f); }
    // The value axis' title: none in REL, else the flux or power unit.
    static QString LeftAxisTitle(int mode, bool umol);
    // The height the peak marker reaches: the larger of the ABS maximum and
    // the last fitted maximum in ABS, the axis' top in FIT, 1 in REL.
    static float PeakMarkerHeight(int mode, float absMax, float lastFitMax, float axisMax);
    // The plant pigment's name of a curve index; empty outside 0..4.
    static QString PlantName(int index);

    // A new binding: the peak display off, no REL button pressed yet.
    void Bind();
    // A scaling button, with the umol switch as it is.
    TSptmScalingView ChooseScaling(int mode, bool umol);
    // The umol switch: the scaling to apply again (ABS and FIT stay, else REL).
    static int ScalingAfterUmol(int currentMode);
    // The peak switch turns the display over; the new state.
    bool TogglePeak() { return showPeak_ = !showPeak_; }
    bool ShowPeak() const { return showPeak_; }
    bool RelActive() const { return relActive_; }

    // The plant dialog's choice (-1 none).
    TSptmPlantView ChoosePlant(int index);
    int PlantIndex() const { return plantIndex_; }

    // The maximum's edit got the focus with this text.
    void MaxValueEntered(const QString& text) { enteredText_ = text; }
    // Return in the maximum's edit: the number to take, or none (the user is
    // told, and the edit shows the maximum in force again).
    std::optional<float> MaxValueReturned(const QString& text) const {
        return PositiveNumber(text);
    }
    const QString& RestoredText() const { return enteredText_; }

private:
    bool showPeak_ = false;
    bool relActive_ = false;
    int plantIndex_ = -1;
    QString enteredText_;
};
