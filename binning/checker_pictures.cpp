/*
 * Draws each picture of the checker page with QPainter onto a transparent square pixmap of the
 * asked side, so one set of drawings serves any button size. CheckerImage picks the drawing for a
 * TCheckerImage; with `partner` set, the tick and cross get their own disc marks, and every other
 * picture is first drawn plainly and then passed through PartnerPicture. The capture button's
 * picture is drawn separately at the fixed size kCheckerCaptureSide.
 */
#include "binning/checker_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "draw/legible_colour.h"
#include "pages/shared/toolbar_pictures.h"

namespace {

QPixmap blank(int side) {
    // A new QPixmap's pixels are not set, so it is filled transparent; only the strokes drawn
    // later show on the button.
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A padlock: body and shackle, the shackle swung open for `open`.
void drawLock(QPainter& p, double s, bool open) {
    const QColor body(230, 180, 40);
    p.setPen(QPen(QColor(200, 200, 200), s * 0.09, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The shackle is the upper half of this rectangle: drawArc takes angles in sixteenths of a
    // degree, so 0 to 180 * 16 is the top half-ellipse, whose ends lie at y = 0.1 + 0.5 / 2 = 0.35
    // of the side.
    const QRectF shackle(s * 0.3, s * 0.1, s * 0.4, s * 0.5);
    if (open) {
        // Open: the arc moves right by 0.18 and up by 0.04, so its left end sits at x = 0.3 + 0.18
        // = 0.48 and y = 0.31, where the one leg below starts; its right end at x = 0.88 hangs
        // free.
        p.drawArc(shackle.translated(s * 0.18, -s * 0.04), 0, 180 * 16);
        p.drawLine(QPointF(s * 0.48, s * 0.31), QPointF(s * 0.48, s * 0.45));
    } else {
        p.drawArc(shackle, 0, 180 * 16);
        p.drawLine(QPointF(s * 0.3, s * 0.35), QPointF(s * 0.3, s * 0.45));
        p.drawLine(QPointF(s * 0.7, s * 0.35), QPointF(s * 0.7, s * 0.45));
    }
    // The body is drawn after the shackle, so it lies over the shackle legs, which end at y = 0.45
    // where the body starts.
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(s * 0.2, s * 0.45, s * 0.6, s * 0.45), s * 0.06, s * 0.06);
    p.setBrush(QColor(90, 60, 0));
    p.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.06, s * 0.06);
}

// A letter in a rounded frame ("A" automatic, "M" manual).
void drawModeLetter(QPainter& p, double s, const QString& letter) {
    p.setPen(QPen(QColor(120, 200, 255), s * 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.15, s * 0.15);
    QFont font;
    font.setBold(true);
    // The letter is 55% of the side high, truncated to whole pixels; a side of 32 gives 17.
    font.setPixelSize(static_cast<int>(s * 0.55));
    p.setFont(font);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, letter);
}

}  // namespace

namespace {

// The partner's result marks: a white tick or cross on a green or red disc.
QPixmap partnerMark(bool tick, int side) {
    QPixmap pixmap = blank(side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    const QColor ground = tick ? QColor(40, 170, 60) : QColor(210, 40, 40);
    p.setPen(QPen(PartnerAccent(), s * 0.07));
    p.setBrush(ground);
    p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.44, s * 0.44);
    p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (tick) {
        QPainterPath path;
        path.moveTo(s * 0.28, s * 0.52);
        path.lineTo(s * 0.44, s * 0.68);
        path.lineTo(s * 0.72, s * 0.34);
        p.drawPath(path);
    } else {
        p.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        p.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
    }
    return pixmap;
}

}  // namespace

QPixmap CheckerImage(TCheckerImage which, int side, bool partner) {
    if (partner) {
        // In partner mode the tick and cross are new drawings; the other pictures are the plain
        // drawing, converted to a QImage for PartnerPicture and back.
        if (which == TCheckerImage::Check || which == TCheckerImage::Cancel)
            return partnerMark(which == TCheckerImage::Check, side);
        return QPixmap::fromImage(PartnerPicture(CheckerImage(which, side).toImage()));
    }
    QPixmap pixmap = blank(side);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = side;
    // The switch has no default, so a picture not listed stays the blank transparent pixmap.
    switch (which) {
        case TCheckerImage::AutoMode:
            drawModeLetter(p, s, QStringLiteral("A"));
            break;
        case TCheckerImage::ManualMode:
            drawModeLetter(p, s, QStringLiteral("M"));
            break;
        case TCheckerImage::Cancel:
            p.setPen(QPen(QColor(230, 40, 40), s * 0.16, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
            p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
            break;
        case TCheckerImage::Check: {
            // Green at a shade that stands out from any light ground of the
            // page's rows (light grey to white) as the red cross does.
            const QColor green =
                LegibleOn(QColor(40, 210, 60), QColor(0xD0, 0xD0, 0xD0), kMarkContrast);
            p.setPen(QPen(green, s * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(s * 0.15, s * 0.52);
            tick.lineTo(s * 0.4, s * 0.78);
            tick.lineTo(s * 0.85, s * 0.22);
            p.drawPath(tick);
            break;
        }
        case TCheckerImage::Save:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(80, 140, 220));
            p.drawRoundedRect(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76), s * 0.06, s * 0.06);
            p.setBrush(QColor(235, 235, 235));
            p.drawRect(QRectF(s * 0.28, s * 0.12, s * 0.44, s * 0.28));
            p.drawRect(QRectF(s * 0.24, s * 0.55, s * 0.52, s * 0.33));
            break;
        case TCheckerImage::Lock:
        case TCheckerImage::Unlock:
            drawLock(p, s, which == TCheckerImage::Unlock);
            break;
        case TCheckerImage::List:
            p.setPen(QPen(QColor(220, 220, 220), s * 0.08, Qt::SolidLine, Qt::RoundCap));
            // Four bullet-and-line rows, 0.19 of the side apart: y = 0.22, 0.41, 0.60 and 0.79 of
            // the side.
            for (int i = 0; i < 4; ++i) {
                const double y = s * (0.22 + 0.19 * i);
                p.drawPoint(QPointF(s * 0.18, y));
                p.drawLine(QPointF(s * 0.34, y), QPointF(s * 0.84, y));
            }
            break;
    }
    return pixmap;
}

QPixmap CheckerCaptureImage(bool partner) {
    QPixmap pixmap = blank(kCheckerCaptureSide);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Partner mode draws a wider ring (5 px rather than 3) in the partner accent.
    p.setPen(QPen(partner ? PartnerAccent() : QColor(210, 210, 210), partner ? 5 : 3));
    p.setBrush(QColor(70, 70, 70));
    // Centre and radii are fixed pixel values that do not scale with any side, unlike the pictures
    // above.
    p.drawEllipse(QPointF(27.5, 27.5), 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 60, 50));
    p.drawEllipse(QPointF(27.5, 27.5), 13, 13);
    return pixmap;
}
