// The binning page: sorts one measurement at a time, captured from the first
// connected instrument or loaded from a file, into the quadrangle bins and
// ellipse steps of a bin table drawn on a CIE 1931 and a CIE 1976 diagram,
// and shows five chosen quantities. Owns its bin editor, measurement list
// and column setup; loads and saves bin tables and saves a picture of itself.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/pages.h"
#include "app/window/language_texts.h"
#include "binning/bin_page_rules.h"
#include "binning/bin_tank_q.h"
#include "pages/shared/page_capture.h"

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QAction;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TBinEdt;
class TCieImageView;
class TColumnSetupDialog;
class TOmlexCIE;
class TSwitchButton;
struct TMeasureResult;

// What the page calls outside itself; empty functions take the program's own.
struct TBinPageServices {
    // One capture of the request's device into the record (none:
    // MeasurePageRequest); false when it failed.
    TPageCaptureRun::TMeasure Measure;
    // The workbook's first sheet as tab-separated text, whole; false when
    // the file is no workbook or cannot be read (none: ImportExcelFile).
    std::function<bool(const QString& path, std::string& text)> ImportWorkbook;
    // The user's application-data folder (empty: unknown).
    std::function<QString()> DataFolder;
    // The column setup of the page (none: the dialog library's).
    std::function<std::unique_ptr<TColumnSetupDialog>()> ColumnSetup;
    // Shows the bin editor modally (none: its own modal run).
    std::function<void(TBinEdt& editor)> ShowEditor;
    // Message texts by key (none: the page's language holder).
    std::function<QString(const QString& key)> Messages;
    // The decimal separator of the value texts (none: the locale's).
    char DecimalSeparator = 0;
};

// The binning page: sorts measurements into the bins of a bin table.
class TframeBin final : public QWidget, public TBinPage {
public:
    TframeBin(const TPageContext& context, TBinPageServices services = {},
              QWidget* parent = nullptr);
    ~TframeBin() override;

    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;
    void RefreshDiagrams() override;
    void CloseHook() {}

    // Handlers.
    void sbtnBinCaptureClick();
    void tbtnBinAutoClick() { SetExposureMode(true); }
    void tbtnBinManualClick() { SetExposureMode(false); }
    bool cbBinExpTimeEnter();
    void ssbBINlistClick();
    void sbtnBinEditorClick() { openEditor(false); }
    void sbtnBinEllipseClick() { openEditor(true); }
    void sslBinElpsSliderChange();
    void cbElpsStepCloseUp();
    void srbCIE1931Click();
    void srbCIE1976Click();
    void sbtnZoomInClick();
    void sbtnZoomOutClick();
    void sbtnZoomFitClick();
    void miBinLoadBinClick();
    void miBinLoadMKClick();
    void miBinSaveDataClick();
    void miBinSaveImageClick();

    // Page operations.
    void SetExposureMode(bool automatic);
    int GetExposure() const;
    void RemovePreviousItem();
    void ShowValues(const TBinTankItem& item);
    void LoadColumns(std::uint8_t unitFlag);

    // What the page shows and holds (for tests).
    const TOmlexCIE& Diagram1931() const { return *cie1931_; }
    const TOmlexCIE& Diagram1976() const { return *cie1976_; }
    TBinEdt& Editor() { return *editor_; }
    const TBinTankQMgr& List() const { return list_; }
    const TBinTankItem* LastShownItem() const { return rules_.LastShown(); }
    bool AutoExposure() const { return rules_.AutoExposure(); }
    // From a capture's start until its result is shown.
    bool CaptureRunning() const { return capture_.Running(); }
    int ExposureValue() const { return rules_.Exposure(); }
    bool EllipseView() const { return rules_.View().EllipseView; }
    std::uint8_t UnitFlag() const { return rules_.UnitFlag(); }
    const TBinPageRules& Rules() const { return rules_; }
    const std::vector<TComponent>& Components() const { return components_; }

    QToolButton* sbtnLoadBinFile;
    QAction* miBinLoadBin;
    QAction* miBinLoadMK;
    QToolButton* tbtnBinSaveData;
    QAction* miBinSaveData;
    QAction* miBinSaveImage;
    QToolButton* tbtnBinAuto;
    QToolButton* tbtnBinManual;
    QComboBox* cbBinExpTime;
    QToolButton* sbtnBinEditor;
    QToolButton* sbtnBinEllipse;
    QWidget* sPanelMain;
    QWidget* sCoolBar3;
    QWidget* plCIE1931;
    QWidget* plCIE1976;
    TCieImageView* imgCIE1931;
    TCieImageView* imgCIE1976;
    TSwitchButton* sslBinElps;
    QLabel* slElpsStep;
    QComboBox* cbElpsStep;
    QToolButton* sbtnZoomIn;
    QToolButton* sbtnZoomOut;
    QToolButton* sbtnZoomFit;
    QRadioButton* srbCIE1931;
    QRadioButton* srbCIE1976;
    QToolButton* ssbBINlist;
    QGroupBox* sgbBIN;
    std::array<QLabel*, 5> slName;
    std::array<QLabel*, 5> slValue;
    QGroupBox* sgbElps;
    QLabel* slbSDCM;
    QLabel* slSDCM;
    QLabel* slbBinName;
    QGroupBox* sgbBINResult;
    QLabel* slblBinName;
    QPlainTextEdit* sMemoBin;
    QToolButton* sbtnBinCapture;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page is built panel by panel: the toolbar, the diagrams with
    // their strip, the result column and the status bar; then the form
    // texts' component order and the signals.
    void buildForm();
    QWidget* buildToolbar();
    QVBoxLayout* buildDiagramPanel();
    QVBoxLayout* buildResultColumn();
    QHBoxLayout* buildStatusBar();
    void listComponents();
    void connectControls();
    // Copies the rules' view state into the controls.
    void showView();
    // The diagram whose panel is shown.
    TOmlexCIE& shownDiagram();
    void fillExposureList();
    void openEditor(bool ellipses);
    // The capture's step on the window thread: the item, its classification
    // and the warnings; the page's buttons are enabled again.
    void captureDone(TMeasureResult* result, bool measured, const QString& serial,
                     const QString& model);
    void classify(const TBinTankItem& item);
    // Takes the entry out of the list and its points off the diagrams; the
    // entry is the caller's then (null when it was not in the list).
    std::unique_ptr<TBinTankItem> takeOut(TBinTankItem* item);
    void takeTable(const QString& path);
    void setDiagramBins();
    void setDiagramEllipses();
    QString message(const QString& key) const;
    QString dataFolder() const;
    char decimalSeparator() const;

    TPageContext context_;
    TBinPageServices services_;
    // The edition's pictures and value panels.
    const TEditionLook look_;
    TBinPageRules rules_;
    std::unique_ptr<TOmlexCIE> cie1931_;
    std::unique_ptr<TOmlexCIE> cie1976_;
    std::unique_ptr<TBinEdt> editor_;
    std::unique_ptr<TColumnSetupDialog> columnSetup_;
    TPageDevice device_;  // what the page keeps of its instrument
    TBinTankQMgr list_;
    QString languageCode_ = QStringLiteral("ENG");
    std::vector<TComponent> components_;
    // Last member: goes first, so that no capture step reaches a page being
    // taken down.
    TPageCaptureRun capture_{this};
};
