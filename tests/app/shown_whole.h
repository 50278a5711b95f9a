// What a user sees of a form's texts: every label, button (with the arrow
// of its drop-down menu), check box, radio button and group title that can
// be seen shows its text whole, and no two controls that can be seen lie
// over one another. Used by the tests of the dialogs and of the pages' tool
// bars in every language of the language file.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace shown_whole {

// Whether some part of `w` lies inside every one of its parents up to `top`
// (a control placed outside its parent's area is never seen).
inline bool Seen(const QWidget& top, const QWidget& w) {
    if (!w.isVisibleTo(&top)) return false;
    QRect r = w.geometry();
    for (const QWidget* p = w.parentWidget(); p; p = p->parentWidget()) {
        r = r.intersected(p->rect());
        if (r.isEmpty()) return false;
        if (p == &top) return true;
        r.translate(p->pos());
    }
    return true;
}

// The widest line of a text as `w` draws it ('&' of a shortcut not counted).
inline int TextWidth(const QWidget& w, QString text) {
    text.remove(QLatin1Char('&'));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, w.fontMetrics().horizontalAdvance(line));
    return widest;
}

// The width a control needs to show its text whole; 0 for one that shows
// no text of its own.
inline int NeededWidth(const QWidget& w) {
    if (const auto* l = qobject_cast<const QLabel*>(&w)) {
        if (l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text())) return 0;
        return TextWidth(w, l->text()) + 2 * l->margin() + std::max(0, l->indent());
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(&w))
        return g->title().isEmpty() ? 0 : TextWidth(w, g->title()) + 8;
    const auto* b = qobject_cast<const QAbstractButton*>(&w);
    if (!b || b->text().isEmpty()) return 0;
    const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
    const int text = TextWidth(w, b->text());
    if (qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w)) {
        const QStyle::PixelMetric indicator = qobject_cast<const QCheckBox*>(&w)
                                                  ? QStyle::PM_IndicatorWidth
                                                  : QStyle::PM_ExclusiveIndicatorWidth;
        return text + icon + w.style()->pixelMetric(indicator, nullptr, &w) +
               w.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &w);
    }
    if (const auto* t = qobject_cast<const QToolButton*>(&w)) {
        const Qt::ToolButtonStyle style = t->toolButtonStyle();
        if (style == Qt::ToolButtonIconOnly && !t->icon().isNull()) return 0;
        const int plain = style == Qt::ToolButtonTextUnderIcon ? text + 4 : text + icon + 8;
        if (!t->menu() || t->popupMode() != QToolButton::InstantPopup) return plain;
        // The arrow of the drop-down menu: the style draws it in the lower
        // right corner, reaching PM_MenuButtonIndicator - 4 pixels in from
        // the edge (it grows with the button's height). The caption keeps 2
        // pixels clear of it; a centred one (under the picture, or alone)
        // needs that room on both sides.
        QStyleOption option;
        option.initFrom(t);
        const int reach = t->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, t) - 2;
        if (style == Qt::ToolButtonTextBesideIcon) return std::max(plain, text + icon + 4 + reach);
        return std::max(plain, text + 2 * reach);
    }
    return text + icon + 8;
}

}  // namespace shown_whole

// One line per fault of the given controls of `top`: "<name> [<text>]
// needs <n> px, has <m>" for a text shown cut, "<name> lies over <name>" for
// a control on another of its parent.
inline QStringList TextsNotShownWhole(const QWidget& top, const QList<QWidget*>& controls) {
    using namespace shown_whole;
    QStringList faults;
    for (const QWidget* w : controls) {
        if (w->isWindow() || !Seen(top, *w)) continue;
        const int need = NeededWidth(*w);
        if (need > w->width()) {
            QString text;
            if (const auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
            if (const auto* g = qobject_cast<const QGroupBox*>(w)) text = g->title();
            if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
            faults << QStringLiteral("%1 [%2] needs %3 px, has %4")
                          .arg(w->objectName(), text)
                          .arg(need)
                          .arg(w->width());
        }
        for (const QObject* o : w->parentWidget()->children()) {
            const auto* v = qobject_cast<const QWidget*>(o);
            if (!v || v <= w || v->isWindow() || !Seen(top, *v)) continue;
            const QRect a = w->geometry(), b = v->geometry();
            if (a.intersects(b) && !a.contains(b) && !b.contains(a))
                faults << QStringLiteral("%1 lies over %2").arg(w->objectName(), v->objectName());
        }
    }
    return faults;
}

// The same for every control of `top`.
inline QStringList TextsNotShownWhole(const QWidget& top) {
    return TextsNotShownWhole(top, top.findChildren<QWidget*>());
}
