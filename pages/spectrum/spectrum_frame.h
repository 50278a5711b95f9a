// The spectrum frame of the measurement view: the spectrum chart with its
// scaling buttons (REL, FIT, ABS), the list of ABS maxima, the umol switch,
// the peak display, the plant curve button and the marker panel below the
// chart.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "pages/spectrum/spectrum_chart.h"
#include "pages/spectrum/spectrum_rules.h"

class IniFile;
class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QVBoxLayout;
class QSplitter;
class QTableWidget;
class QToolButton;
class TPlantSet;
class TSpLang;
class TSwitchButton;
struct TSPTankItem;

class TfrmSptm : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSptm(QWidget* owner = nullptr);
    ~TfrmSptm() override;

    // Creates the chart control on the first call (with the max list at "20",
    // REL, the marker panel as srbMark says); every call turns the peak
    // display off. Neither the list, the language holder nor the language
    // file is owned; the holder and file may be null.
    void Bind(TSPTankQMgr* list, TSpLang* lang, const IniFile* langFile);
    void AddItem(TSPTankItem* item);
    // Places the "Peak" marker at the item's peak while the peak display is
    // on, else hides it.
    void SearchPeak(TSPTankItem* item);
    void ApplyLanguage(const QString& code);
    void PlacePlantLabel();
    // Null until the first Bind.
    TOmlexSptm* Sptm() const { return sptm_.get(); }

    void FillMaxValueList();
    // The chosen or typed ABS maximum; 1 when it is no positive number.
    float ReadMaxValue() const;
    void SetAxisTitles(int mode);
    void ShowMarkPanel(bool on);

    // The plant dialog the plant button shows: the program's shared one
    // (dialogs/dialog_factory.h) unless one is handed in here (not owned);
    // without either the frame makes its own.
    void SetPlantDialog(TPlantSet* dialog) { plantDialog_ = dialog; }

    // Event handlers (the controls' signals reach these).
    void ssbRELClick();
    void ssbFITClick();
    void ssbABSClick();
    void cbSptmMaxValueCloseUp();
    void cbSptmMaxValueEnter();
    void cbSptmMaxValueReturn();
    void cbMircomolchkClick();
    void btdoumolClick();
    void sSliderShowPeakChanging();
    void srbMarkClick();

    bool ShowPeak() const { return rules_.ShowPeak(); }
    bool RelActive() const { return rules_.RelActive(); }

    QToolButton* ssbREL;
    QToolButton* ssbFIT;
    QToolButton* ssbABS;
    QComboBox* cbSptmMaxValue;
    QCheckBox* cbMircomolchk;
    QCheckBox* srbMark;
    QLabel* sLabel1;
    TSwitchButton* sSliderShowPeak;
    QToolButton* btdoumol;
    QChartView* Chart1;
    QLabel* slbPeak;
    QLabel* slPeak;
    QLabel* slbWidth;
    QLabel* slWidth;
    QLabel* slbplant;
    QWidget* plMark;
    QTableWidget* StringGrid1;
    QSplitter* Splitter1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame's panels: the tool bar, the chart with its peak labels and
    // the marker panel, then the handlers.
    void buildForm();
    void buildToolBar(QVBoxLayout* page);
    void buildChartAndMarkPanel(QVBoxLayout* page);
    void connectHandlers();
    void showCurrent();
    void showScalingMode();
    void applyScaling(int mode);
    int choosePlantCurve();
    QString message(const QString& key) const;

    QChart* chart_;
    std::unique_ptr<TOmlexSptm> sptm_;
    TSPTankQMgr* list_ = nullptr;
    TSpLang* lang_ = nullptr;
    const IniFile* langFile_ = nullptr;
    TSptmPageRules rules_;
    TPlantSet* plantDialog_ = nullptr;
    std::unique_ptr<TPlantSet> ownPlantDialog_;
};
