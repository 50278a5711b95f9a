// The transmission page: a spectrum of the light source alone (the template,
// "A") and one through a sample (the inspection, "B") are captured from the
// first connected instrument or loaded from a transmittance file; their ratio
// per nanometre is drawn in percent, coloured by wavelength, and averaged
// over a fixed range between two lines or over a band that follows the mouse.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "app/pages.h"
#include "app/store/sp_tank_q.h"
#include "files/transmittance_file.h"
#include "pages/shared/page_capture.h"
#include "pages/spectrum/spectrum_band.h"
#include "pages/spectrum/spectrum_chart.h"
#include "pages/transmission/transmission_rules.h"

class IniFile;
class QAreaSeries;
class QChart;
class QChartView;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;
class TSpLang;
struct TDevice;

// The transmission page.
class TfrTransm final : public QWidget, public TSingleDevicePage {
public:
    // None of the references is owned; each may be null. `edition` names
    // the instrument as the main window shows it.
    TfrTransm(QWidget* owner, TSpLang* lang, std::int32_t* averagingCount,
              std::uint8_t* soundOption, const IniFile* langFile, int edition = kBuildEdition);
    ~TfrTransm() override;

    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance) override;
    void ClearDevice() override;

    void CreateWorkObjects();
    void FillExposureList();
    void FillWidthList();
    void SetAutoExposure(bool on);
    int GetExposureTime() const;
    void Capture(TTransmRole role);
    void StoreSpectrum(TSPTankItem* item, TTransmRole role);
    void ShowRangeAverage();
    void ShowBandAverage(int centre, int width);
    void DrawRangeLine(int wavelength, QLineSeries* series);
    void DrawRangeMarks();
    void DrawBand(int centre, int width);
    void UpdateRangeMode();
    void ClearData();

    // Event handlers.
    void tbtnTranAutoClick() { SetAutoExposure(true); }
    void tbtnTranManualClick() { SetAutoExposure(false); }
    void cbChkExpTimeCloseUp();
    bool cbChkExpTimeReturn();  // whether the typed time was taken
    void tbtnTemplateClick() { Capture(TTransmRole::Template); }
    void tbtnInspectionClick() { Capture(TTransmRole::Inspection); }
    void tbtnRangeSureClick();
    void tbtnCenterSureClick();
    void cbwidCloseUp();
    bool cbwidReturn();  // whether the typed width was taken
    void tbtnTranSaveClick();
    void ssb_clearClick() { ClearData(); }
    void sbtnLoadDataClick();
    // Chart_area's mouse, in chart coordinates.
    void Chart_areaMouseDown(double x, double y);
    void Chart_areaMouseMove(const QPointF& at);

    // What the page holds (for tests).
    const TTransmittanceData& Data() const { return data_; }
    const TSPTankQMgr& List() const { return list_; }
    TOmlexSptm* SpectraChart() const { return compare_.get(); }
    TOmlexSptm* AreaChart() const { return area_.get(); }
    TOmlexSptmArea* Band() const { return band_.get(); }
    QAreaSeries* RatioSeries() const { return ratio_; }
    int RangeStart() const { return rangeStart_; }
    int RangeEnd() const { return rangeEnd_; }
    int BandCentre() const { return band_ ? band_->Mark().Wavelength : 0; }
    int BandWidth() const { return width_; }
    bool BandMode() const { return bandMode_; }
    int Exposure() const { return exposure_; }

    QToolButton* tbtnTranAuto;
    QToolButton* tbtnTranManual;
    QToolButton* tbtnTranSave;
    QToolButton* ssb_clear;
    QToolButton* sbtnLoadData;
    QComboBox* cbChkExpTime;
    QGroupBox* sgbTranSpectrum;
    QChartView* Chart_compare;
    QGroupBox* sgbTransmition;
    QChartView* Chart_area;
    QRadioButton* srbStatic_range;
    QRadioButton* srbDynamic_move;
    QLineEdit* edtwave_start;
    QLineEdit* edtwave_end;
    QToolButton* tbtnRangeSure;
    QLabel* slCenter;
    QLineEdit* edtCenter;
    QToolButton* tbtnCenterSure;
    QComboBox* cbwid;
    QToolButton* tbtnTemplate;
    QToolButton* tbtnInspection;
    QGroupBox* sgbResult;
    QLabel* transmit_value;
    QPlainTextEdit* sMemoBin;
    QTableWidget* StringGrid1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page's panels: the tool bar, the two charts, the range panel and
    // the memo, then the handlers.
    void buildForm();
    QHBoxLayout* buildToolBar();
    void buildCharts();
    QHBoxLayout* buildRangePanel();
    void buildMemo();
    void connectHandlers();
    QString message(const QString& key) const;
    // "Out of range." with the range allowed, in the page's language.
    QString outOfRangeText(const QString& least, const QString& most) const;
    // The warning for a typed wavelength that is no whole number above 0.
    void warnNotWhole(const QString& typed);
    void removeItem(const QString& name);
    void showRatio(const QList<QPointF>& points, float startNm);
    // The chosen range's start or end, kept and shown in its edit box.
    void showChosenStart(int start);
    void showChosenEnd(int end);
    QString& roleName(TTransmRole role) {
        return role == TTransmRole::Template ? templateName_ : inspectionName_;
    }

    int edition_;  // whose names the items of captures carry
    TSpLang* lang_;
    std::int32_t* averaging_;
    std::uint8_t* sound_;
    const IniFile* langFile_;
    std::uint8_t maskOption_ = 1;
    TSPTankQMgr list_;
    QChart* compareChart_ = nullptr;
    QChart* areaChart_ = nullptr;
    std::unique_ptr<TOmlexSptm> compare_;
    std::unique_ptr<TOmlexSptm> area_;
    std::unique_ptr<TOmlexSptmArea> band_;
    QAreaSeries* ratio_ = nullptr;
    TTransmittanceData data_;
    TPageDevice device_;  // what the page keeps of its instrument
    std::uint8_t illuminance_ = 1;
    int rangeStart_ = 360;
    int rangeEnd_ = 760;
    // The fixed range the average is taken over, as last set or confirmed
    // (the edit boxes show it; what is typed there counts on confirmation).
    int chosenStart_ = 360;
    int chosenEnd_ = 760;
    int lastDeviceStart_ = 0;
    int lastDeviceEnd_ = 0;
    bool autoMode_ = true;
    int exposure_ = 13;
    bool bandMode_ = false;
    int width_ = 1;
    QString templateName_;
    QString inspectionName_;
    bool ratioComputed_ = false;
    // Which role holds a spectrum since the last clear (a save needs both).
    bool templateStored_ = false;
    bool inspectionStored_ = false;
};
