/*
 * Builds the CIE page: a dark bar with two radio buttons and three zoom buttons, above a holder
 * where the 1931 and 1976 panels are stacked, each with its own image view. CreateDiagrams must
 * run once the layout is final. Until then the diagram pointers are null, and the zoom, refresh
 * and measurement paths return early while resizes skip the redraw. The radio buttons update
 * rules_, and showChosenPanel swaps the panels to match; the zoom buttons act only on the diagram
 * that rules_ reports as shown. Resizes flow from the holder to both panels through the event
 * filter, which refits each image into its panel and redraws its diagram.
 */
#include "pages/cie/cie_frame.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPixmap>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/settings/app_paths.h"
#include "pages/cie/cie_image_view.h"
#include "pages/cie/cie_rules.h"
#include "pages/shared/dense_image.h"
#include "pages/shared/square_image.h"
#include "pages/shared/zoom_pictures.h"

namespace {

const QColor kDark(0x3B, 0x3B, 0x3B);

// Without auto fill, the Window colour set in the palette would not be painted behind the widget.
void PaintDark(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kDark);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A flat tool button with a 24-pixel icon that DrawZoomPicture draws from the picture index; the
// object name is taken from the given Latin-1 text.
QToolButton* ZoomButton(QWidget* parent, const char* name, int picture) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(QPixmap::fromImage(DrawZoomPicture(picture, 24))));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    return b;
}

}  // namespace

TfrmCIE::TfrmCIE(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmCIE"));
    PaintDark(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Fixed at 33 pixels high, so the holder below, with stretch 1, takes all the remaining
    // height.
    spCRIBar = new QFrame(this);
    spCRIBar->setObjectName(QStringLiteral("spCRIBar"));
    spCRIBar->setFixedHeight(33);
    auto* bar = new QHBoxLayout(spCRIBar);
    bar->setContentsMargins(6, 0, 2, 0);
    srbCIE1931 = new QRadioButton(QStringLiteral("CIE1931"), spCRIBar);
    srbCIE1931->setObjectName(QStringLiteral("srbCIE1931"));
    // 1931 starts checked, matching the 1931 panel being shown while tpCIE1976 is hidden further
    // down.
    srbCIE1931->setChecked(true);
    srbCIE1976 = new QRadioButton(QStringLiteral("CIE1976"), spCRIBar);
    srbCIE1976->setObjectName(QStringLiteral("srbCIE1976"));
    sbtnZoomIn = ZoomButton(spCRIBar, "sbtnZoomIn", 0);
    sbtnZoomOut = ZoomButton(spCRIBar, "sbtnZoomOut", 1);
    sbtnZoomFit = ZoomButton(spCRIBar, "sbtnZoomFit", 2);
    bar->addWidget(srbCIE1931);
    bar->addWidget(srbCIE1976);
    bar->addStretch(1);
    bar->addWidget(sbtnZoomIn);
    bar->addWidget(sbtnZoomOut);
    bar->addWidget(sbtnZoomFit);
    layout->addWidget(spCRIBar);

    // Both panels fill the same place, the hidden one as well; one is shown.
    panels_ = new QWidget(this);
    // The holder has no layout of its own; eventFilter sees its resizes and gives both panels its
    // full rect.
    panels_->installEventFilter(this);
    layout->addWidget(panels_, 1);
    tpCIE1931 = new QWidget(panels_);
    tpCIE1931->setObjectName(QStringLiteral("tpCIE1931"));
    tpCIE1976 = new QWidget(panels_);
    tpCIE1976->setObjectName(QStringLiteral("tpCIE1976"));
    for (QWidget* panel : {tpCIE1931, tpCIE1976}) {
        PaintDark(panel);
        // Each panel's own resize refits its image once the diagrams exist.
        panel->installEventFilter(this);
    }
    imgCIE1931 = new TCieImageView(tpCIE1931);
    imgCIE1931->setObjectName(QStringLiteral("imgCIE1931"));
    imgCIE1976 = new TCieImageView(tpCIE1976);
    imgCIE1976->setObjectName(QStringLiteral("imgCIE1976"));
    tpCIE1976->hide();

    connect(sbtnZoomIn, &QToolButton::clicked, this, &TfrmCIE::sbtnZoomInClick);
    connect(sbtnZoomOut, &QToolButton::clicked, this, &TfrmCIE::sbtnZoomOutClick);
    connect(sbtnZoomFit, &QToolButton::clicked, this, &TfrmCIE::sbtnZoomFitClick);
    connect(srbCIE1931, &QRadioButton::clicked, this, &TfrmCIE::srbCIE1931Click);
    connect(srbCIE1976, &QRadioButton::clicked, this, &TfrmCIE::srbCIE1976Click);
}

// The diagrams are members, so they are freed after this body but before QWidget's destructor
// deletes the child views.
TfrmCIE::~TfrmCIE() {
    // The views hand the mouse to the diagrams: unhook them first.
    imgCIE1931->SetDiagram(nullptr);
    imgCIE1976->SetDiagram(nullptr);
}

// The bitmap is replaced by a new DenseImage of the square's side at the view's pixel ratio, so
// the diagram must redraw afterwards. A side of 0 gives an empty image, which is left unfilled.
void TfrmCIE::FitImage(int width, int height, TCieImageView* image) {
    const QRect place = FitSquareImage(width, height);
    const int side = place.width();
    image->setGeometry(place);
    image->Bitmap() = DenseImage(QSize(side, side), image->devicePixelRatioF());
    if (side > 0) image->Bitmap().fill(kDark);
    image->update();
}

// Paths of the 1931 and 1976 background files, in that order, resolved through ResourcePath.
QStringList CieBackgroundPaths() {
    return {ResourcePath(CieBackgroundFile(kCieKind1931)),
            ResourcePath(CieBackgroundFile(kCieKind1976))};
}

// The images are sized before the diagrams are made, because each diagram is given the address of
// its view's bitmap. Calling this again replaces both diagrams.
void TfrmCIE::CreateDiagrams() {
    FitImage(tpCIE1931->width(), tpCIE1931->height(), imgCIE1931);
    FitImage(tpCIE1976->width(), tpCIE1976->height(), imgCIE1976);
    cie1931_ = std::make_unique<TOmlexCIE>(&imgCIE1931->Bitmap(), kCieKind1931);
    cie1976_ = std::make_unique<TOmlexCIE>(&imgCIE1976->Bitmap(), kCieKind1976);
    imgCIE1931->SetDiagram(cie1931_.get());
    imgCIE1976->SetDiagram(cie1976_.get());
}

// FitImage assigns into the same bitmap objects, so the diagrams still point at them and only need
// Redraw.
void TfrmCIE::RefreshDiagrams() {
    if (!cie1931_) return;
    FitImage(tpCIE1931->width(), tpCIE1931->height(), imgCIE1931);
    FitImage(tpCIE1976->width(), tpCIE1976->height(), imgCIE1976);
    cie1931_->Redraw();
    cie1976_->Redraw();
}

// Checking cie1931_ alone is enough, because CreateDiagrams makes both diagrams together. The
// point goes to both, so it shows whichever diagram is chosen.
void TfrmCIE::AddMeasurement(const TSPTankItem& item) {
    if (!cie1931_) return;
    cie1931_->AddMeasurementPoint(item);
    cie1976_->AddMeasurementPoint(item);
}

// Only the shown diagram zooms; the hidden one keeps its zoom.
void TfrmCIE::sbtnZoomInClick() {
    if (!cie1931_) return;
    if (rules_.ZoomReaches(kCieKind1931)) cie1931_->ZoomIn();
    if (rules_.ZoomReaches(kCieKind1976)) cie1976_->ZoomIn();
}

void TfrmCIE::sbtnZoomOutClick() {
    if (!cie1931_) return;
    if (rules_.ZoomReaches(kCieKind1931)) cie1931_->ZoomOut();
    if (rules_.ZoomReaches(kCieKind1976)) cie1976_->ZoomOut();
}

void TfrmCIE::sbtnZoomFitClick() {
    if (!cie1931_) return;
    if (rules_.ZoomReaches(kCieKind1931)) cie1931_->ZoomFit();
    if (rules_.ZoomReaches(kCieKind1976)) cie1976_->ZoomFit();
}

// The panels follow rules_, not the radio buttons' state directly.
void TfrmCIE::srbCIE1931Click() {
    rules_.Show(kCieKind1931);
    showChosenPanel();
}

void TfrmCIE::srbCIE1976Click() {
    rules_.Show(kCieKind1976);
    showChosenPanel();
}

// The chosen panel is shown before the other is hidden.
void TfrmCIE::showChosenPanel() {
    // Any kind other than kCieKind1976 shows the 1931 panel.
    QWidget* shown = rules_.Shown() == kCieKind1976 ? tpCIE1976 : tpCIE1931;
    QWidget* hidden = shown == tpCIE1931 ? tpCIE1976 : tpCIE1931;
    shown->show();
    hidden->hide();
}

// Resizes are only observed here; every event still goes on to the base filter.
bool TfrmCIE::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == panels_) {
        // Sizing the hidden panel as well means its image is already fitted when it is shown.
        tpCIE1931->setGeometry(panels_->rect());
        tpCIE1976->setGeometry(panels_->rect());
    } else if (event->type() == QEvent::Resize && cie1931_) {
        // Before CreateDiagrams, panel resizes are ignored, since CreateDiagrams fits the images
        // itself.
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        if (watched == tpCIE1931) {
            FitImage(size.width(), size.height(), imgCIE1931);
            cie1931_->Redraw();
        } else if (watched == tpCIE1976) {
            FitImage(size.width(), size.height(), imgCIE1976);
            cie1976_->Redraw();
        }
    }
    return QWidget::eventFilter(watched, event);
}
