// Texts set into the boxes of a page or picture, in the painter's font and
// pen. A free text (a user, a light source, an address, a memo) that is
// wider than its box is shortened with an ellipsis where it is drawn, so a
// document holds only the text that shows; a value with its unit is set
// smaller until it fits its box whole, and is never cut. Widths are those
// of the painter's device (an image or a PDF page alike).
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The ellipsis that ends a shortened text.
inline constexpr char16_t kEllipsis = u'\u2026';

// The text as it fits `width` on one line in `font` on the painter's
// device: whole when it fits, else as much of its beginning as fits with
// kEllipsis after it (nothing where not even the ellipsis fits).
QString ElidedText(const QPainter& p, const QFont& font, const QString& text, double width);

// Draws a free text into box with the alignment of flags. On one line unless
// flags hold Qt::TextWordWrap; wrapped, it takes the lines the box's height
// holds (at least one), the last of them shortened when text is left over.
void DrawFreeText(QPainter& p, const QRectF& box, const QString& text, int flags);

// The font, smaller in steps of a pixel (a half point for a font sized in
// points) until the text fits `width` on one line on the painter's device;
// unchanged when it fits.
QFont FittedFont(const QPainter& p, const QFont& font, const QString& text, double width);

// Draws a value with its unit on one line into box with the alignment of
// flags, in the painter's font, or in FittedFont when it is wider.
void DrawValueText(QPainter& p, const QRectF& box, const QString& text, int flags);

// A text of a page in its box: as DrawFreeText or DrawValueText draws it,
// clipped to the box (the painter's clip restored after).
enum class TBoxText { Free, Value };
void DrawBoxText(QPainter& p, const QRectF& box, const QString& text, int flags, TBoxText kind);
