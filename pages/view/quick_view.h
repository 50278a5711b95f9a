// The quick view of the measurement view page: the most important values of
// the current measurement on one of four panels, BASIC (five chosen
// quantities), CRI (bars of R1..R15), GAI/CRI (the gamut chart) and CRI PIE
// (the radar). It reads the user's choice of the BASIC quantities from the
// settings file and opens the column setup to change it.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "pages/view/quick_view_rules.h"

class QRadioButton;
class QPushButton;
class QToolButton;
class TDataTable;
class TSpLang;
class TSPTankQMgr;
class TfrmBasic;
class TfrmCRI;
class TfrmGAI;
class TTfrmCRI2;
struct TDevice;
struct TSPTankItem;

class TfrmQuickView final : public QWidget {
public:
    explicit TfrmQuickView(QWidget* owner = nullptr);
    ~TfrmQuickView() override;

    // Keeps the list and the language holder (neither owned) and resets the
    // panels.
    void Bind(TSPTankQMgr* list, TSpLang* lang);
    // The data set of the data list, whose current row the column setup
    // shows again (not owned; none allowed). That row is the one `currentRow`
    // answers (the grid's highlighted row: the data set's own current row
    // moves with every write by name), else the data set's current row.
    void SetDataSet(TDataTable* dataSet, std::function<int()> currentRow = {}) {
        dataSet_ = dataSet;
        currentRow_ = std::move(currentRow);
    }
    // Values back to "0", bars to 0, no GAI point, no radar item.
    void ResetPanels();
    // The page's naming, its RX410D-or-LQM800 flag and the model name of the
    // first connected instrument (none allowed); the BASIC names are read again.
    void SetDevice(bool illuminance, bool special, const QByteArray* modelName);
    void ShowItemByName(const QString& name);
    // The item (none allowed) on all four panels.
    void ShowItem(TSPTankItem* item, bool illuminance);
    // Before the item is freed: when it is the one shown, the panels let go
    // of it.
    void ForgetItem(const TSPTankItem* item);
    // 1 CRI, 2 GAI/CRI, 4 CRI PIE, any other BASIC.
    void SelectPanel(int kind);
    // The five values of the named item (none allowed) under the names as
    // they stand.
    void ShowValuesByName(const QString& name);
    // The BASIC names from "BASIC_INFO" of the settings file, renamed to the
    // naming (and written back so); a settings file that cannot be read is
    // reported and the names stay.
    void LoadColumns(bool illuminance);

    // Event handlers.
    void srbGAIClick();
    void ssbBASIClistClick();

    TSPTankItem* CurrentItem() const { return current_; }
    bool Illuminance() const { return illuminance_; }

    QRadioButton* srbBASIC;
    QRadioButton* srbCRI;
    QRadioButton* srbCIR2;
    QRadioButton* srbGAI;
    QRadioButton* fk;
    QPushButton* sButton1;
    QPushButton* sButton2;
    QPushButton* sButton3;
    QToolButton* ssbBASIClist;
    QWidget* plBasic;
    QWidget* plCRI;
    QWidget* plGAI;
    QWidget* plCRI2;
    TfrmBasic* frmBasic1;
    TfrmCRI* frmCRI1;
    TfrmGAI* frmGAI1;
    TTfrmCRI2* TfrmCRI21;

private:
    // Brings the chart panels up to date with the current item: those shown,
    // or all.
    void refreshPanels(bool all);

    QString message(const char* key) const;

    bool illuminance_ = true;
    bool special_ = false;
    bool hasDevice_ = false;
    QByteArray deviceModel_;  // model name of the first connected instrument
    TSPTankQMgr* list_ = nullptr;
    TSPTankItem* current_ = nullptr;
    // The panel shown and the chart panels not up to date with current_.
    TQuickViewRules rules_;
    TDataTable* dataSet_ = nullptr;
    std::function<int()> currentRow_;
    TSpLang* lang_ = nullptr;
};
