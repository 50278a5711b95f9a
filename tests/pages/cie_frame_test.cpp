#include "pages/cie/cie_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "pages/cie/cie_image_view.h"
#include "support/pages_fixture.h"

namespace {

// The image is the largest even square 19 pixels inside the panel's smaller
// side, centred; no side is left for a panel of 19 pixels or less.
TEST(CieFrame, FitImageSquaresAndCentres) {
    EnsureApplication();
    TCieImageView image;
    const struct {
        int w, h, side, left, top;
    } cases[] = {
        {265, 327, 246, 9, 40}, {100, 300, 80, 10, 110}, {400, 120, 100, 150, 10},
        {19, 50, 0, 9, 25},     {-5, 10, 0, -2, 5},
    };
    for (const auto& c : cases) {
        TfrmCIE::FitImage(c.w, c.h, &image);
        EXPECT_EQ(image.geometry(), QRect(c.left, c.top, c.side, c.side)) << c.w << "x" << c.h;
        EXPECT_EQ(image.Bitmap().size(), QSize(c.side, c.side)) << c.w << "x" << c.h;
    }
}

class CieFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.resize(300, 360);
        frame.show();
        QApplication::processEvents();
        frame.CreateDiagrams();
    }
    void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
        // The right button, held from the press to the release.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    TPageResources resources;
    TfrmCIE frame;
};

// The zoom buttons act on the shown diagram only; the hidden one keeps its
// zoom and pan, and the radio buttons switch.
TEST_F(CieFrameTest, ZoomButtonsActOnTheShownDiagramOnly) {
    ASSERT_NE(frame.Cie1931(), nullptr);
    EXPECT_TRUE(frame.tpCIE1931->isVisible());
    EXPECT_FALSE(frame.tpCIE1976->isVisible());
    EXPECT_EQ(frame.imgCIE1931->width(),
              (std::min(frame.tpCIE1931->width(), frame.tpCIE1931->height()) - 19) & ~1);
    frame.sbtnZoomIn->click();
    frame.sbtnZoomIn->click();
    EXPECT_EQ(frame.Cie1931()->ZoomStep(), 2);
    EXPECT_EQ(frame.Cie1976()->ZoomStep(), 0);

    frame.srbCIE1976->click();
    EXPECT_TRUE(frame.tpCIE1976->isVisible());
    EXPECT_FALSE(frame.tpCIE1931->isVisible());
    frame.sbtnZoomIn->click();
    EXPECT_EQ(frame.Cie1976()->ZoomStep(), 1);
    frame.sbtnZoomOut->click();
    frame.sbtnZoomOut->click();
    EXPECT_EQ(frame.Cie1976()->ZoomStep(), 0);
    EXPECT_EQ(frame.Cie1931()->ZoomStep(), 2);

    frame.srbCIE1931->click();
    frame.sbtnZoomFit->click();
    EXPECT_EQ(frame.Cie1931()->ZoomStep(), 0);
}

// Any mouse button drags the diagram under it; the picture follows the mouse.
TEST_F(CieFrameTest, MouseDragPansTheDiagram) {
    frame.sbtnZoomIn->click();
    frame.sbtnZoomIn->click();
    frame.sbtnZoomIn->click();
    TOmlexCIE* cie = frame.Cie1931();
    const float panX = cie->PanX(), panY = cie->PanY();
    Mouse(frame.imgCIE1931, QEvent::MouseButtonPress, QPoint(50, 50));
    Mouse(frame.imgCIE1931, QEvent::MouseMove, QPoint(40, 45));
    Mouse(frame.imgCIE1931, QEvent::MouseButtonRelease, QPoint(40, 45));
    EXPECT_EQ(cie->PanX(), panX + 10);
    EXPECT_EQ(cie->PanY(), panY + 5);
    Mouse(frame.imgCIE1931, QEvent::MouseMove, QPoint(0, 0));  // released: no drag
    EXPECT_EQ(cie->PanX(), panX + 10);
}

// A measurement shows on both diagrams; a resize of the frame fits and
// redraws the shown one.
TEST_F(CieFrameTest, MeasurementOnBothDiagramsAndResizeRefits) {
    const std::unique_ptr<TSPTankItem> item = NewTankItem();
    ASSERT_NE(item, nullptr);
    CopyToField(item->Name, u"0001");
    item->Result->Yxy[1] = 0.45f;
    item->Result->Yxy[2] = 0.41f;
    item->Result->Yupvp[1] = 0.256f;
    item->Result->Yupvp[2] = 0.524f;
    frame.AddMeasurement(*item);
    EXPECT_EQ(frame.Cie1931()->FindPoint(QStringLiteral("0001"))->C1, 0.45f);
    EXPECT_EQ(frame.Cie1976()->FindPoint(QStringLiteral("0001"))->C1, 0.256f);

    frame.resize(500, 600);
    QApplication::processEvents();
    const int side = (std::min(frame.tpCIE1931->width(), frame.tpCIE1931->height()) - 19) & ~1;
    EXPECT_EQ(frame.imgCIE1931->Bitmap().width(), side);
    EXPECT_NEAR(frame.Cie1931()->DisplayedWidth(), side,
                1);  // the float scale may lose the last pixel
}

}  // namespace
