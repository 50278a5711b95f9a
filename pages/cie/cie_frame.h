// The CIE frame of the measurement view: a CIE 1931 and a CIE 1976
// chromaticity diagram, one shown at a time, with a tool bar that switches
// between them and zooms the shown one; dragging pans it. Which one is
// shown, and where its image sits, is TCiePageRules' decision.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "pages/cie/cie_diagram.h"
#include "pages/cie/cie_rules.h"

class QFrame;
class QRadioButton;
class QToolButton;
class TCieImageView;
struct TSPTankItem;

// The background picture files of the two diagrams, as TOmlexCIE reads them.
QStringList CieBackgroundPaths();

class TfrmCIE : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCIE(QWidget* owner = nullptr);
    ~TfrmCIE() override;

    // Fits both images to their panels and creates the two diagrams; called
    // once the page's layout is final.
    void CreateDiagrams();
    // Fits both images again and redraws both diagrams.
    void RefreshDiagrams();
    // The item's point on both diagrams.
    void AddMeasurement(const TSPTankItem& item);
    // The image becomes the largest even square at least 19 pixels inside
    // the smaller side, centred in a panel of that size; a side below 1 leaves
    // an empty image.
    static void FitImage(int width, int height, TCieImageView* image);

    // Null until CreateDiagrams.
    TOmlexCIE* Cie1931() { return cie1931_.get(); }
    TOmlexCIE* Cie1976() { return cie1976_.get(); }

    // Event handlers (the controls' signals reach these).
    void sbtnZoomInClick();
    void sbtnZoomOutClick();
    void sbtnZoomFitClick();
    void srbCIE1931Click();
    void srbCIE1976Click();

    QFrame* spCRIBar;
    QToolButton* sbtnZoomIn;
    QToolButton* sbtnZoomOut;
    QToolButton* sbtnZoomFit;
    QRadioButton* srbCIE1931;
    QRadioButton* srbCIE1976;
    QWidget* tpCIE1931;
    QWidget* tpCIE1976;
    TCieImageView* imgCIE1931;
    TCieImageView* imgCIE1976;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChosenPanel();

    TCiePageRules rules_;
    QWidget* panels_;  // holds the two panels
    std::unique_ptr<TOmlexCIE> cie1931_;
    std::unique_ptr<TOmlexCIE> cie1976_;
};
