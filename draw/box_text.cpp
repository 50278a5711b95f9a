/*
 * Draws texts into boxes on the painter's device. Free text on one line is elided with an
 * ellipsis. Wrapped free text is laid out with QTextLayout and cut to the lines the box's height
 * holds. Value text is drawn in a font that FittedFont shrinks until it fits. DrawBoxText clips to
 * the box and picks the free or value path, and the painter's current font is what every
 * measurement uses.
 */
#include "draw/box_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Only these horizontal bits of the caller's flags survive on the wrapped path; each line then
// gets its own top alignment.
constexpr int kHorizontal = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;

double advance(const QPainter& p, const QFont& font, const QString& text) {
    return QFontMetricsF(font, p.device()).horizontalAdvance(text);
}

// A text's line breaks as blanks, for one line.
QString oneLine(QString text) {
    // Flattening lets the width be measured and elided as a single line.
    for (QChar& c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return text;
}

struct TWrappedLine {
    int Start, Length;
    double Top, Height;
};

// The lines of a text wrapped at words (inside a word that is wider than
// the box) at the box's width, from the top.
std::vector<TWrappedLine> wrapLines(const QPainter& p, const QString& text, double width) {
    QTextLayout layout(text, p.font(), p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(p.font(), p.device()).leading();
    std::vector<TWrappedLine> lines;
    double top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back({line.textStart(), line.textLength(), top, line.height()});
        // Each line's top adds the font's leading below the previous line, so Top is its offset
        // from the box's top.
        top += line.height() + leading;
    }
    layout.endLayout();
    return lines;
}

}  // namespace

QString ElidedText(const QPainter& p, const QFont& font, const QString& text, double width) {
    const QString line = oneLine(text);
    const QFontMetricsF metrics(font, p.device());
    // When it fits, the caller's text comes back unchanged, breaks included, not the flattened
    // copy.
    if (metrics.horizontalAdvance(line) <= width) return text;
    return metrics.elidedText(line, Qt::ElideRight, std::max(width, 0.0));
}

void DrawFreeText(QPainter& p, const QRectF& box, const QString& text, int flags) {
    if ((flags & Qt::TextWordWrap) == 0) {
        p.drawText(box, flags | Qt::TextSingleLine, ElidedText(p, p.font(), text, box.width()));
        return;
    }
    const QFontMetricsF metrics(p.font(), p.device());
    const QRectF needed = metrics.boundingRect(box, flags, text);
    if (needed.height() <= box.height() && needed.width() <= box.width()) {
        p.drawText(box, flags, text);
        return;
    }
    // The lines the box holds, the last of them shortened when text is left.
    QString laid = text;
    // Newlines become line separators so the one layout breaks there without starting a new
    // paragraph.
    laid.replace(u'\n', QChar::LineSeparator);
    const std::vector<TWrappedLine> lines = wrapLines(p, laid, box.width());
    std::size_t shown = 1;
    while (shown < lines.size() && lines[shown].Top + lines[shown].Height <= box.height()) ++shown;
    const int lineFlags = (flags & kHorizontal) | Qt::AlignTop | Qt::TextSingleLine;
    for (std::size_t i = 0; i < shown && i < lines.size(); ++i) {
        const TWrappedLine& line = lines[i];
        const bool last = i + 1 == shown;
        // The last shown line takes all remaining text, so ElidedText adds the ellipsis exactly
        // when text is left over.
        QString piece = last ? laid.mid(line.Start) : laid.mid(line.Start, line.Length);
        piece = last ? ElidedText(p, p.font(), piece.trimmed(), box.width()) : piece.trimmed();
        p.drawText(QRectF(box.left(), box.top() + line.Top, box.width(), line.Height), lineFlags,
                   piece);
    }
}

QFont FittedFont(const QPainter& p, const QFont& font, const QString& text, double width) {
    const double wide = advance(p, font, text);
    // A non-positive width leaves the font as it is rather than shrinking it to nothing.
    if (wide <= width || width <= 0) return font;
    QFont fitted = font;
    if (font.pixelSize() > 0) {
        // The first guess scales by width over advance, then steps down a pixel while still too
        // wide. For 20 px text 150 wide in a box 100 wide, the guess is 13 px.
        int size = std::max(1, static_cast<int>(font.pixelSize() * width / wide));
        fitted.setPixelSize(size);
        while (size > 1 && advance(p, fitted, text) > width) fitted.setPixelSize(--size);
    } else {
        // The guess is rounded down to a half point, at least 0.5. For 10 pt text 130 wide into
        // 100, 10·100/130·2 = 15.4, floored to 15, gives 7.5 pt.
        double size = std::max(0.5, std::floor(font.pointSizeF() * width / wide * 2) / 2);
        fitted.setPointSizeF(size);
        while (size > 0.5 && advance(p, fitted, text) > width) fitted.setPointSizeF(size -= 0.5);
    }
    return fitted;
}

void DrawValueText(QPainter& p, const QRectF& box, const QString& text, int flags) {
    const QFont font = p.font();
    p.setFont(FittedFont(p, font, text, box.width()));
    p.drawText(box, flags | Qt::TextSingleLine, text);
    // The painter's font is put back so later texts are not drawn shrunk.
    p.setFont(font);
}

void DrawBoxText(QPainter& p, const QRectF& box, const QString& text, int flags, TBoxText kind) {
    p.save();
    // The clip, undone by restore, keeps any overhang inside the box.
    p.setClipRect(box);
    if (kind == TBoxText::Value)
        DrawValueText(p, box, text, flags);
    else
        DrawFreeText(p, box, text, flags);
    p.restore();
}
