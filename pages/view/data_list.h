// The data list of the measurement view: one row per measurement of the
// page's list in a grid over the page's data set (columns of the quantity
// catalogue). The frame draws the check box, colour, Save and Remove cells,
// sorts by a clicked title, changes the grid's font size and recomputes the
// PFD-custom value of every row. Selecting, removing and clicking rows is
// the host page's: it connects to the menu actions and the grid.
#pragma once

#include <QHash>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/window/data_table_model.h"
#include "base/late_free.h"
#include "pages/view/data_list_rules.h"

class IniFile;
class QAction;
class QMenu;
class QTableView;
class QToolButton;
class TOmlexCDS;
class TSpLang;
class TSPTankQMgr;
struct TSPTankItem;

// The grid's order: rows sorted on one column ignoring case, and that
// column's title marked with the direction.
class TSpDataSortModel final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The suffix ("  ▲" or "  ▼") after one column's title; -1 for none.
    void SetTitleMark(int column, const QString& mark);
    int MarkedColumn() const { return markColumn_; }

private:
    int markColumn_ = -1;
    QString mark_;
};

// Paints the special cells after the grid's own drawing: "State" black with
// a check box, "Color" filled with the row's colour, "Save" white with a
// button when its value is 1, "Remove" always a button.
class TSpDataDelegate final : public QStyledItemDelegate {
public:
    TSpDataDelegate(const TDataTable* table, QObject* parent)
        : QStyledItemDelegate(parent), table_(table) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The text a cell shows: a loaded measurement's name (the path it came
    // from) as its file's name, a missing time ("null") as nothing.
    static QString ShownText(QStringView fieldName, const QString& value);
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // The rows' table, asked for the unit a row's illuminance values carry
    // while the list holds measurements of both kinds (none: no unit).
    void SetCds(const TOmlexCDS* cds) { cds_ = cds; }

private:
    // The picture of a colour decoration, one kept per colour and size.
    const QIcon& colourIcon(const QColor& colour, const QSize& size) const;

    const TDataTable* table_;
    const TOmlexCDS* cds_ = nullptr;
    mutable QHash<quint64, QIcon> colourIcons_;
};

// The list's grid. It tells whether its current row moves by the user's
// drag or keys (the page then shows that row as a click on it does); the
// move of a press is the click's own, and the click that may end a drag
// which moved the row is not taken again (Dragged).
class TDataGrid final : public QTableView {
public:
    using QTableView::QTableView;
    // True while a drag or a key moves the current row.
    bool Following() const { return following_; }
    // The press in hand was dragged to another row.
    bool Dragged() const { return pressed_ && dragged_; }
    // A row was shown for the drag in hand.
    void NoteFollowed() { dragged_ = pressed_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool following_ = false;
    bool pressed_ = false;
    bool dragged_ = false;
};

class TfrmSpData final : public QWidget {
public:
    explicit TfrmSpData(QWidget* owner = nullptr);
    ~TfrmSpData() override;

    // Keeps the list and the language (none owned) and defines the data set's
    // columns. Called once.
    void Bind(TSPTankQMgr* list, TSpLang* lang, const IniFile* langFile);
    // The item's row, unless a row of its name exists; the new row becomes
    // the current one (while held, the last row added does at EndUpdate).
    void AddRow(const TSPTankItem* item);
    // Between BeginUpdate and EndUpdate (nested) the grid moves its current
    // row once for the rows added: a batch of a load.
    void BeginUpdate() { ++held_; }
    void EndUpdate();
    // The PFD-custom value of every row's item for the band, each row
    // written again; the current row stays current.
    void RecomputeCustomPfd(int startNm, int endNm);
    void ApplyLanguage(const QString& code);

    // Event handlers.
    void ssbFontUpClick();    // up to 14
    void ssbFontDownClick();  // down to 8
    // Sorts on the column, ascending and descending in turn (one toggle for
    // the whole grid), and marks only its title.
    void dbgTankTitleClick(int column);

    // The data set row of the grid's current row, or -1; making a data set
    // row current moves the grid there.
    int CurrentDataRow() const;
    void SetCurrentDataRow(int row);
    // The grid's data set row at a grid index, or -1.
    int DataRowAt(const QModelIndex& gridIndex) const;
    // Between the grid's rows (in the order it shows them) and the data
    // set's rows; -1 for none.
    int GridRowOf(int dataRow) const;
    int DataRowOfGridRow(int gridRow) const;
    int GridFontSize() const;

    // Frees the rows a remove takes out of cdsSPTank off the window thread;
    // declared first, so that it outlives the table.
    TLateFree freedRows;
    TDataTable cdsSPTank;
    TOmlexCDS* Cds() const { return cds_.get(); }
    // The text the grid shows in a cell (its data set row and field).
    QString CellText(int row, QStringView fieldName) const;
    TSpDataSortModel* Order() const { return order_; }

    QToolButton* ssbEdit;
    QMenu* pupEdit;
    QAction* S1;
    QAction* S2;
    QToolButton* ssbRemove;
    QMenu* pupRemove;
    QAction* miRemoveSelData;
    QAction* miRemoveAllData;
    QToolButton* ssbFontUp;
    QToolButton* ssbFontDown;
    TDataGrid* dbgTank;
    // Called when a drag or a key made another data set row current.
    std::function<void(int dataRow)> OnRowFollowed;

private:
    void setGridFontSize(int size);
    void fitColumnWidths();

    int held_ = 0;
    int heldCurrent_ = -1;  // the data set row made current when let go
    TSPTankQMgr* list_ = nullptr;
    TSpLang* lang_ = nullptr;
    const IniFile* langFile_ = nullptr;
    std::unique_ptr<TOmlexCDS> cds_;
    std::unique_ptr<TDataTableModel> model_;
    TSpDataSortModel* order_;
    TSpDataDelegate* delegate_;
    TSpDataRules rules_;
};
