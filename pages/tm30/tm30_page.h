// The TM-30 page: one measurement at a time, captured from the first
// connected instrument or loaded from a file, shown as the colour vector
// graphic, the Rf-Rg plot, the Rf,hj and chroma-shift bars per hue bin and
// the fidelity of the 99 colour evaluation samples; saved as a measurement
// file and written as a two-page report.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/pages.h"
#include "app/store/sp_tank_q.h"
#include "pages/shared/colour_bar.h"
#include "pages/shared/page_capture.h"
#include "reports/tm30_report.h"

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QComboBox;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TBarChartView;
class TRfRgView;
class TTm30VectorPanel;
class TReportInfoDialog;

// What the page calls outside itself. Empty functions take the installed
// file dialogs and beep (app/window/message_boxes.h); without report pages the page writes its own
// (TTm30Report); without the report-information dialog the report goes on without it.
struct TTm30Services {
    TReportInfoDialog* ReportInfo = nullptr;
    TTm30ReportPages* ReportPages = nullptr;  // none: the page's own report pages
    // A file to load; empty when cancelled.
    std::function<QString()> OpenFileName;
    // A file to save under, offered with the filter (the pages' form); empty when cancelled.
    std::function<QString(const QString& filter)> SaveFileName;
    // Writes one measurement file; none: saving fails.
    std::function<bool(const QString& path, const TSPTankItem& item)> WriteMeasurementFile;
    std::function<void()> Beep;
    // Readers of the list's loads (not owned; the store's defaults when null).
    TMeasurementFileReaders* Readers = nullptr;
};

class TfrmTM30 final : public QWidget, public TSingleDevicePage {
public:
    TfrmTM30(const TPageContext& context, TTm30Services services, QWidget* parent = nullptr);
    ~TfrmTM30() override;

    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance) override;
    void ClearDevice() override;

    void Capture();
    void SetAutoExposure(bool on);
    int GetExposureTime() const;
    // Enter in the exposure box: a typed time the instrument takes stands in
    // the box with its unit; any other text is refused with its message and
    // the time in force comes back.
    bool ExposureEntered();  // whether the typed time was taken
    void Load();
    void Save();
    void Report();

    // What the page shows (for tests and the report).
    const TSPTankItem* CurrentItem() const { return current_; }
    const TSPTankQMgr& List() const { return list_; }
    bool AutoExposure() const { return autoMode_; }
    QComboBox* ExposureBox() const { return cbExpTime; }
    TTm30VectorPanel* VectorPanel() const { return sPanel2; }
    const std::vector<TBar>& SampleBarsShown() const { return sampleBars_; }
    const std::vector<TBar>& RfHueBarsShown() const { return rfHueBars_; }
    const std::vector<TBar>& ChromaShiftBarsShown() const { return chromaBars_; }
    QString RfRgPointLabel() const { return rfRgLabel_; }

private:
    // The page's panels: the tool bar, the charts, their layout, then the
    // handlers.
    void buildForm();
    QHBoxLayout* buildToolBar();
    void buildCharts();
    void layoutPanels(QHBoxLayout* top);
    void connectHandlers();
    void fillExposureList();
    void showResult(const TSPTankItem& item);
    void replaceCurrent(TSPTankItem* item);
    QString message(const QString& key) const;
    QString openFileName();
    QString saveFileName(const QString& filter);

    TPageContext context_;
    TTm30Services services_;
    TPageDevice device_;  // what the page keeps of its instrument
    std::uint8_t illuminance_ = 1;
    bool autoMode_ = true;
    TSPTankQMgr list_;
    TSPTankItem* current_ = nullptr;
    QString languageCode_;
    std::vector<TBar> sampleBars_;
    std::vector<TBar> rfHueBars_;
    std::vector<TBar> chromaBars_;
    QString rfRgLabel_;
    std::unique_ptr<TTm30Report> ownReport_;

    QToolButton* sbtnLoadData = nullptr;
    QToolButton* sbtnSaveChk = nullptr;
    QAction* tbtnTranSave = nullptr;
    QAction* miLogSaveReport = nullptr;
    QToolButton* sbtnCapture = nullptr;
    QToolButton* sbtnAuto = nullptr;
    QToolButton* sbtnManual = nullptr;
    QComboBox* cbExpTime = nullptr;
    TTm30VectorPanel* sPanel2 = nullptr;
    QRadioButton* rbRfRgPlot = nullptr;
    QRadioButton* rbRfhj = nullptr;
    QRadioButton* rbCS = nullptr;
    QToolButton* sButton1 = nullptr;
    QStackedWidget* charts_ = nullptr;
    TRfRgView* chartRfRg = nullptr;
    TBarChartView* chartRfhj = nullptr;
    TBarChartView* chartCS = nullptr;
    TBarChartView* Chart1 = nullptr;
};
