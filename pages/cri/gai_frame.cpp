/*
 * Paints the GAI diagram, in the widget's own font, with the point of the last item shown, if
 * there is one.
 */
#include "pages/cri/gai_frame.h"

#include <QPainter>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"

TfrmGAI::TfrmGAI(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmGAI"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Only schedules a repaint; the reference region is drawn in paintEvent.
void TfrmGAI::DrawReference() { update(); }

void TfrmGAI::ShowGAI(const TSPTankItem* item) {
    // Cleared first, so an item without a result leaves no point.
    point_.reset();
    if (item && item->Result) point_ = GaiPoint(item->Result->CriRa, item->Result->Gai);
    update();
}

void TfrmGAI::ClearGAI() {
    point_.reset();
    update();
}

void TfrmGAI::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    TGaiDiagramStyle style = ScreenGaiDiagramStyle();
    style.Chart.Font = font();
    style.Chart.TitleFont = font();
    DrawGaiDiagram(p, QRectF(rect()), point_, style);
}
