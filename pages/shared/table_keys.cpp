/*
 * Adds two event filters to a table view. One takes Ctrl+Tab and Ctrl+Shift+Tab and walks the
 * current cell through the shown cells row by row; plain Tab goes on to the focus chain once the
 * table's own tab-key navigation is off. The other swallows presses, releases and double clicks of
 * every button but the left one on the viewport. Each filter is the child of the object it
 * watches, so it is deleted with that object.
 */
#include "pages/shared/table_keys.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace {

// The shown cell after (or before) `index`, row by row; `index` itself at
// either end of the table, the first shown cell when there is none.
QModelIndex neighbourCell(const QTableView* table, const QModelIndex& index, bool forward) {
    const QAbstractItemModel* model = table->model();
    if (!model) return {};
    const QModelIndex root = table->rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    const int cells = rows * columns;
    if (cells == 0) return {};
    // With no current cell the walk starts one step outside the table, so its first step lands on
    // cell 0 going forward or on the last cell going back. With 3 columns, cell (1, 2) gives 5,
    // and going forward checks 6 first, which is row 2, column 0.
    int at = index.isValid() ? index.row() * columns + index.column() : (forward ? -1 : cells);
    for (at += forward ? 1 : -1; at >= 0 && at < cells; at += forward ? 1 : -1) {
        const int row = at / columns, column = at % columns;
        if (!table->isRowHidden(row) && !table->isColumnHidden(column))
            return model->index(row, column, root);
    }
    return index;
}

class TTableKeys final : public QObject {
public:
    explicit TTableKeys(QTableView* table) : QObject(table), table_(table) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != table_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Plain Tab and Shift+Tab pass through, so focus leaves the table.
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
        // Qt delivers Shift+Tab as Key_Backtab, so either of them with Shift steps back.
        const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
        const QModelIndex next = neighbourCell(table_, table_->currentIndex(), forward);
        if (next.isValid()) table_->setCurrentIndex(next);
        // The key is consumed even at either end of the table, so Ctrl+Tab never moves focus out.
        return true;
    }

private:
    QTableView* table_;
};

class TLeftButtonPicks final : public QObject {
public:
    explicit TLeftButtonPicks(QWidget* viewport) : QObject(viewport), viewport_(viewport) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != viewport_) return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        // True drops the event before the view sees it, so only the left button selects.
        return static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton;
    }

private:
    QWidget* viewport_;
};

}  // namespace

void LetOnlyTheLeftButtonPick(QTableView* table) {
    if (!table) return;
    table->viewport()->installEventFilter(new TLeftButtonPicks(table->viewport()));
    // Clicks on the row numbers no longer select rows.
    table->verticalHeader()->setSectionsClickable(false);
}

void LetTabLeaveTable(QTableView* table) {
    if (!table) return;
    // Without this the table would keep Tab for moving between its cells.
    table->setTabKeyNavigation(false);
    table->installEventFilter(new TTableKeys(table));
}
