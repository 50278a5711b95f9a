// The keys of every table the window shows: Tab and Shift+Tab leave the
// table for the controls around it (the spectrum's mark table held the focus
// cell by cell, so that nothing after it could be reached by keyboard);
// Ctrl+Tab and Ctrl+Shift+Tab move the current cell inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "binning/bin_editor.h"
#include "pages/spectrum/spectrum_frame.h"
#include "pages/view/data_list.h"
#include "support/gui_fixture.h"

namespace {

void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &up);
    QApplication::processEvents();
}

// A window showing `page` between two boxes, as the user has it.
std::unique_ptr<QWidget> hostOf(QWidget* page) {
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLineEdit(window.get()));
    layout->addWidget(page, 1);
    layout->addWidget(new QLineEdit(window.get()));
    window->resize(900, 700);
    return window;
}

// The table holds at least two rows of two cells.
void giveCells(QTableView* table) {
    if (auto* grid = qobject_cast<QTableWidget*>(table)) {
        grid->setRowCount(std::max(grid->rowCount(), 2));
        grid->setColumnCount(std::max(grid->columnCount(), 2));
        return;
    }
    const QAbstractItemModel* model = table->model();
    if (!model || model->rowCount() < 2 || model->columnCount() < 2)
        table->setModel(new QStandardItemModel(2, 2, table));
}

struct TCase {
    const char* What;
    // Makes the table's window (shown by the test) and names the table.
    std::function<std::unique_ptr<QWidget>(QTableView*&)> Make;
    // A left click on a row shows that row elsewhere (the data list's
    // chart and quick view, the bin editor's boxes).
    bool PicksRows = true;
};
const std::vector<TCase>& tables() {
    static const std::vector<TCase> cases = {
        {"spectrum's mark table",
         [](QTableView*& table) {
             auto* frame = new TfrmSptm;
             table = frame->StringGrid1;
             return hostOf(frame);
         },
         false},
        {"view page's data list",
         [](QTableView*& table) {
             auto* frame = new TfrmSpData;
             table = frame->dbgTank;
             return hostOf(frame);
         }},
        {"bin editor's bin table",
         [](QTableView*& table) {
             auto editor = std::make_unique<TBinEdt>();
             table = editor->sgBinTlb;
             return std::unique_ptr<QWidget>(std::move(editor));
         }},
        {"bin editor's ellipse table",
         [](QTableView*& table) {
             auto editor = std::make_unique<TBinEdt>();
             editor->ShowPanel(true);
             table = editor->sgElpsTlb;
             return std::unique_ptr<QWidget>(std::move(editor));
         }},
    };
    return cases;
}

TEST(TableKeys, TabLeavesEveryTableAndCtrlTabMovesInsideIt) {
    EnsureApplication();
    for (const TCase& c : tables()) {
        SCOPED_TRACE(c.What);
        QTableView* table = nullptr;
        std::unique_ptr<QWidget> window = c.Make(table);
        ASSERT_NE(table, nullptr);
        giveCells(table);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        ASSERT_TRUE(table->isVisible());
        const QAbstractItemModel* model = table->model();
        const auto focusOn = [&] {
            table->setFocus(Qt::OtherFocusReason);
            table->setCurrentIndex(model->index(0, 0));
            QApplication::processEvents();
            ASSERT_TRUE(table->hasFocus());
        };

        focusOn();
        press(table, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(table->hasFocus());
        const QModelIndex next = table->currentIndex();
        EXPECT_TRUE(next.row() == 0 && next.column() > 0) << next.row() << ", " << next.column();
        press(table, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(table->currentIndex(), model->index(0, 0));
        press(table, Qt::Key_Right, Qt::NoModifier);
        EXPECT_EQ(table->currentIndex(), next);

        press(table, Qt::Key_Tab, Qt::NoModifier);
        EXPECT_FALSE(table->hasFocus()) << "Tab stays in the table";
        EXPECT_NE(QApplication::focusWidget(), nullptr);
        focusOn();
        press(table, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_FALSE(table->hasFocus()) << "Shift+Tab stays in the table";
    }
}

// A row is picked by a left click on its cells alone: the right, middle and
// side buttons, and a click on the row's number, move neither the highlight
// nor the current row (the data list's chart and quick view follow a left
// click only, and stayed on the old row).
TEST(TableKeys, OnlyTheLeftButtonPicksARow) {
    EnsureApplication();
    for (const TCase& c : tables()) {
        if (!c.PicksRows) continue;
        SCOPED_TRACE(c.What);
        QTableView* table = nullptr;
        std::unique_ptr<QWidget> window = c.Make(table);
        ASSERT_NE(table, nullptr);
        giveCells(table);
        window->show();
        QApplication::processEvents();
        const QAbstractItemModel* model = table->model();
        table->setCurrentIndex(model->index(0, 0));
        const QPoint secondRow = table->visualRect(model->index(1, 0)).center();
        for (Qt::MouseButton button :
             {Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton}) {
            QTest::mouseClick(table->viewport(), button, Qt::NoModifier, secondRow);
            QTest::mouseDClick(table->viewport(), button, Qt::NoModifier, secondRow);
            EXPECT_EQ(table->currentIndex().row(), 0) << button;
            const QModelIndexList selected = table->selectionModel()->selectedRows();
            EXPECT_TRUE(selected.isEmpty() || selected.front().row() == 0) << button;
        }
        // The row's number (where the table shows one) picks nothing either.
        if (QHeaderView* numbers = table->verticalHeader(); numbers->isVisible()) {
            const QPoint number(numbers->width() / 2,
                                numbers->sectionViewportPosition(1) + numbers->sectionSize(1) / 2);
            QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier, number);
            EXPECT_EQ(table->currentIndex().row(), 0) << "a click on the row's number";
        }
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, secondRow);
        EXPECT_EQ(table->currentIndex().row(), 1);
    }
}

}  // namespace
