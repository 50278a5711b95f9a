/*
 * Paints the measurement view's spectra itself, on a fixed 380 to 780 nm axis, instead of using
 * the spectrum chart frame. Curves are stored as name and item pairs in insertion order. The
 * shown, highlighted and fill state live in separate sets and pointers. Every change calls
 * update(), and paintEvent then reads the items' spectra and colours as they are at that moment.
 * SearchPeak only records the wavelength of the last searched item's maximum.
 */
#include "pages/view_spectrum.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "colour/wavelength_color.h"

namespace {

// The low byte is red, the next byte green and the third byte blue. For example, 0x0000FF gives
// pure red.
QColor windowsColor(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

const TSpectrum* spectrumOf(const TSPTankItem* item) {
    if (!item || !item->Result || !item->Result->Spectrum) return nullptr;
    const TSpectrum* s = item->Result->Spectrum;
    // A spectrum is used only with at least two points, at most kSpectrumCapacity points and a
    // rising range. This keeps the step (EndNm - StartNm) / (Count - 1) free of division by zero.
    return s->Count > 1 && s->Count <= kSpectrumCapacity && s->EndNm > s->StartNm ? s : nullptr;
}

}  // namespace

TViewSpectrum::TViewSpectrum(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSptm1"));
    setMinimumSize(200, 120);
}

TViewSpectrum::TCurve* TViewSpectrum::find(const QString& name) {
    for (TCurve& c : curves_)
        if (c.Name == name) return &c;
    return nullptr;
}

void TViewSpectrum::AddItem(TSPTankItem* item) {
    if (!item) return;
    const QString name = FieldText(item->Name);
    // A name already present keeps its place in the drawing order and only takes the new item
    // pointer.
    if (TCurve* c = find(name)) {
        c->Item = item;
    } else {
        curves_.append({name, item});
    }
    shown_.insert(name);
    SearchPeak(item);
    update();
}

void TViewSpectrum::ReplotItem(TSPTankItem* item) {
    // A replot is an add: the curve is shown again and its peak is searched anew.
    if (item) AddItem(item);
}

void TViewSpectrum::ShowItem(const QString& name) {
    if (find(name)) shown_.insert(name);
    update();
}

void TViewSpectrum::HideItem(const QString& name) {
    shown_.remove(name);
    current_ = nullptr;
    update();
}

void TViewSpectrum::RemoveItem(const QString& name) {
    curves_.erase(std::remove_if(curves_.begin(), curves_.end(), [&](const TCurve& c) { return c.Name == name; }),
                  curves_.end());
    shown_.remove(name);
    highlighted_.remove(name);
    if (current_ && FieldText(current_->Name) == name) current_ = nullptr;
    if (fill_ && FieldText(fill_->Name) == name) fill_ = nullptr;
    update();
}

// Colours are read from the item's Color at paint time, so a repaint is enough.
void TViewSpectrum::SetItemColor(const QString&, std::int32_t) { update(); }

void TViewSpectrum::ToggleHighlight(const QString& name) {
    // Unlike the chart frame, several curves can be highlighted at once.
    if (!highlighted_.remove(name)) highlighted_.insert(name);
    update();
}

void TViewSpectrum::ClearFill() {
    fill_ = nullptr;
    update();
}

void TViewSpectrum::ShowFill(TSPTankItem* item) {
    fill_ = item;
    update();
}

void TViewSpectrum::SearchPeak(TSPTankItem* item) {
    const TSpectrum* s = spectrumOf(item);
    if (!s) return;
    int best = 0;
    for (int i = 1; i < s->Count; ++i)
        if (s->Values[i] > s->Values[best]) best = i;
    // For example, StartNm 380, EndNm 780, Count 401 and best 200 give 380 + 200 × 400 / 400 = 580
    // nm.
    peakNm_ = s->StartNm + best * (s->EndNm - s->StartNm) / static_cast<float>(s->Count - 1);
}

void TViewSpectrum::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x3B, 0x3B, 0x3B));
    // Margins leave room for the labels: 40 px left and 25 px below the plot.
    const QRectF plot = QRectF(rect()).adjusted(40, 10, -10, -25);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(plot);
    constexpr float kFirstNm = 380.0f;
    constexpr float kLastNm = 780.0f;
    // Labels run every 50 nm, from 400 to 750.
    for (int nm = 400; nm <= 750; nm += 50) {
        const double x = plot.left() + (nm - kFirstNm) / (kLastNm - kFirstNm) * plot.width();
        p.drawText(QRectF(x - 20, plot.bottom() + 4, 40, 16), Qt::AlignCenter, QString::number(nm));
    }
    // Curves are drawn relative to the highest shown one.
    float top = 0.0f;
    // The filled item counts toward the scale even when its curve is hidden, so the fill is not
    // drawn taller than the plot.
    const auto visible = [this](const TCurve& c) { return shown_.contains(c.Name) || c.Item == fill_; };
    for (const TCurve& c : curves_)
        if (const TSpectrum* s = spectrumOf(c.Item); s && visible(c))
            for (int i = 0; i < s->Count; ++i) top = std::max(top, s->Values[i]);
    // With nothing visible, or no positive value, only the frame and labels are drawn. This also
    // avoids dividing by top.
    if (top <= 0.0f) return;
    // Negative values are drawn on the bottom edge. Heights are relative to top, so the highest
    // visible point reaches the top of the plot.
    const auto point = [&](const TSpectrum* s, int i) {
        const float nm = s->StartNm + i * (s->EndNm - s->StartNm) / static_cast<float>(s->Count - 1);
        return QPointF(plot.left() + (nm - kFirstNm) / (kLastNm - kFirstNm) * plot.width(),
                       plot.bottom() - std::max(0.0f, s->Values[i]) / top * plot.height());
    };
    // The clip cuts off parts of spectra that lie outside 380 to 780 nm.
    p.setClipRect(plot);
    p.setRenderHint(QPainter::Antialiasing);
    if (const TSpectrum* s = spectrumOf(fill_)) {
        for (int i = 0; i + 1 < s->Count; ++i) {
            const QPointF a = point(s, i), b = point(s, i + 1);
            const float nm = s->StartNm + i * (s->EndNm - s->StartNm) / static_cast<float>(s->Count - 1);
            // Each band takes the colour of its left point's wavelength.
            const TColor c = WavelengthToColor(nm);
            QPolygonF band{a, b, QPointF(b.x(), plot.bottom()), QPointF(a.x(), plot.bottom())};
            p.setPen(Qt::NoPen);
            p.setBrush(windowsColor(static_cast<std::int32_t>(c)));
            p.drawPolygon(band);
        }
    }
    for (const TCurve& c : curves_) {
        const TSpectrum* s = spectrumOf(c.Item);
        // Only shown curves get an outline. A filled item that is hidden shows its area alone.
        if (!s || !shown_.contains(c.Name)) continue;
        QPainterPath path(point(s, 0));
        for (int i = 1; i < s->Count; ++i) path.lineTo(point(s, i));
        p.setBrush(Qt::NoBrush);
        // Highlighted curves use a 3 px pen, the others 1.5 px.
        p.setPen(QPen(windowsColor(c.Item->Color), highlighted_.contains(c.Name) ? 3 : 1.5));
        p.drawPath(path);
    }
}
