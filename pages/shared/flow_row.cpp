/*
 * Lays out controls left to right at their size hints and starts a new row when the next control
 * would pass the available width. place both measures and places, so heightForWidth and
 * setGeometry agree on the rows. The layout owns its items and deletes them when it goes.
 */
#include "pages/shared/flow_row.h"

#include <QWidget>
#include <algorithm>

TFlowRow::TFlowRow(QWidget* parent) : QLayout(parent) {}

// takeAt answers null once the list is empty, which ends the loop.
TFlowRow::~TFlowRow() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TFlowRow::addItem(QLayoutItem* item) { items_.append(item); }

int TFlowRow::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* TFlowRow::itemAt(int index) const { return items_.value(index); }

QLayoutItem* TFlowRow::takeAt(int index) {
    // An index out of range answers null.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// The layout never takes more room than its hints; its height follows the width through
// heightForWidth.
Qt::Orientations TFlowRow::expandingDirections() const { return {}; }

bool TFlowRow::hasHeightForWidth() const { return true; }

int TFlowRow::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

QSize TFlowRow::minimumSize() const {
    // The widest control alone in its row.
    QSize least;
    for (const QLayoutItem* item : items_) least = least.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return least + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize TFlowRow::sizeHint() const {
    // Every control in one row.
    int width = 0, height = 0;
    int shown = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
        ++shown;
    }
    // Gaps fall only between shown controls: 3 controls at spacing 6 add 12. A negative spacing
    // counts as 0.
    width += std::max(0, shown - 1) * std::max(0, spacing());
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TFlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int TFlowRow::place(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    int top = area.top();
    QList<QLayoutItem*> row;
    int rowWidth = 0, rowHeight = 0;
    const auto endRow = [&] {
        if (apply) {
            int x = area.left();
            for (QLayoutItem* item : row) {
                // As a box layout does: what may grow takes the row's height.
                QSize size = item->sizeHint();
                const QWidget* w = item->widget();
                if (w && (w->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag))
                    size.setHeight(std::min(rowHeight, item->maximumSize().height()));
                // The control is centred on the row: a 20-high control in a 30-high row sits 5
                // below the row's top.
                item->setGeometry(QRect(QPoint(x, top + (rowHeight - size.height()) / 2), size));
                x += size.width() + gap;
            }
        }
        if (!row.isEmpty()) top += rowHeight + gap;
        row.clear();
        rowWidth = rowHeight = 0;
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize size = item->sizeHint();
        const int needed = row.isEmpty() ? size.width() : rowWidth + gap + size.width();
        // Only a row that already has a control is ended. A control wider than the whole area
        // therefore gets a row of its own instead of being dropped.
        if (!row.isEmpty() && needed > area.width()) endRow();
        rowWidth = row.isEmpty() ? size.width() : rowWidth + gap + size.width();
        rowHeight = std::max(rowHeight, size.height());
        row.append(item);
    }
    endRow();
    const QMargins m = contentsMargins();
    // top has moved past each row plus one gap; dropping the last gap gives the height. Rows of 20
    // and 30 with gap 6 end at 62, which gives 56. With no shown control the result is 0 plus the
    // margins.
    return std::max(0, top - gap - area.top()) + m.top() + m.bottom();
}
