/*
 * Shows the measurement data set cdsSPTank in a table. TDataTableModel wraps the rows, and
 * TSpDataSortModel reorders them and marks the sorted column's title. TSpDataDelegate rewrites
 * cell texts (file names without folders, N/A for the not-available mark, per-row units) and
 * paints the check box, colour and button columns. TfrmSpData wires these together once in Bind,
 * keeps the grid's current row in step with the data set's, and translates between data rows and
 * grid rows through the proxy. TDataGrid flags key and mouse-move handling, so that only
 * current-row changes the user makes are reported through OnRowFollowed.
 */
#include "pages/view/data_list.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/settings/pfd_band.h"
#include "app/settings/sp_lang.h"
#include "app/store/omlex_cds.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/window/language_texts.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "colour/records.h"
#include "dialogs/form_texts.h"
#include "pages/cri/cri_rules.h"
#include "pages/shared/speed_button.h"
#include "pages/shared/table_keys.h"
#include "pages/view/basic_rules.h"

namespace {

// Starting point size of the grid; the font buttons change it from here.
constexpr int kStartFont = 9;

// Appended to the sorted column's title. Every column's width also counts it, so a mark added
// later never clips a title.
const QString kAscendingMark = QStringLiteral("  \u25BC");
const QString kDescendingMark = QStringLiteral("  \u25B2");

// The pictures of the font buttons: a large (grow) or small (shrink) "A".
QIcon FontIcon(bool larger) {
    // Transparent, so only the letter shows on the button face.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Pixel sizes, so the letter fills the 24-pixel picture the same way on any screen.
    f.setPixelSize(larger ? 20 : 13);
    p.setFont(f);
    // Light on the page's dark grey, so the buttons show without hovering.
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("A"));
    return QIcon(pm);
}

QToolButton* SpeedButton(QWidget* parent, const char* name, const QString& caption) {
    QToolButton* b = NewSpeedButton(parent, name, caption, QString(), QSize(0, 0));
    b->setAutoRaise(true);
    return b;
}

QAction* MenuItem(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// A push button with black, centred text on the button face.
void DrawCellButton(QPainter* painter, const QRect& cell, const QString& text,
                    const QWidget* widget) {
    // Uses the widget's style when there is one, so the button matches the grid around it.
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton button;
    button.rect = cell.adjusted(1, 1, -1, -1);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = QApplication::palette();
    style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, painter, widget);
    painter->setPen(Qt::black);
    const QFontMetrics fm(painter->font());
    const int w = fm.horizontalAdvance(text);
    const int h = fm.height();
    // Integer halves from the cell's corner.
    const QPoint at(cell.left() + (cell.width() - w) / 2,
                    cell.top() + (cell.height() - h) / 2 + fm.ascent());
    painter->drawText(at, text);
}

}  // namespace

QVariant TSpDataSortModel::headerData(int section, Qt::Orientation orientation, int role) const {
    QVariant v = QSortFilterProxyModel::headerData(section, orientation, role);
    // Only the display text of the marked horizontal section gets the mark; other roles and
    // sections pass through, and a markColumn_ of -1 marks none.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == markColumn_)
        return v.toString() + mark_;
    return v;
}

void TSpDataSortModel::SetTitleMark(int column, const QString& mark) {
    const int old = markColumn_;
    markColumn_ = column;
    mark_ = mark;
    // Both the old and the new title are announced, so the view also repaints the title that loses
    // its mark; -1 on either side announces nothing for that side.
    if (old >= 0) emit headerDataChanged(Qt::Horizontal, old, old);
    if (column >= 0) emit headerDataChanged(Qt::Horizontal, column, column);
}

QString TSpDataDelegate::ShownText(QStringView fieldName, const QString& value) {
    if (fieldName == u"Name") {
        // Either separator counts: "C:\data\a.spd" and "data/a.spd" both show "a.spd", and a name
        // with neither shows whole.
        const qsizetype slash = std::max(value.lastIndexOf(u'/'), value.lastIndexOf(u'\\'));
        return slash >= 0 ? value.mid(slash + 1) : value;
    }
    if (fieldName == u"Time" && value.trimmed() == u"null") return QString();
    // A quantity not available for the row (-999, with its unit) reads
    // "N/A", as on the quick view.
    QStringView bare = value;
    const QString unit = QuantityUnitText(fieldName);
    // The field's unit is chopped before the check, so "-999.00" followed by that unit reads N/A.
    // A text that does not end with the unit is checked as it stands.
    if (!unit.isEmpty() && bare.endsWith(unit)) bare.chop(unit.size());
    // The prefix test spares the Latin-1 conversion for ordinary values.
    if (bare.startsWith(u"-999") && IsNotAvailableText(bare.toLatin1().toStdString()))
        return QStringLiteral("N/A");
    return value;
}

const QIcon& TSpDataDelegate::colourIcon(const QColor& colour, const QSize& size) const {
    // The key holds the colour's RGBA in the top 32 bits and width and height in 16 bits each
    // below, so a 16 by 16 decoration of one colour always finds the same entry.
    const quint64 key = (quint64{colour.rgba()} << 32) | (quint64(size.width() & 0xFFFF) << 16) |
                        quint64(size.height() & 0xFFFF);
    if (const auto found = colourIcons_.constFind(key); found != colourIcons_.cend()) return *found;
    // The cache is emptied whole once it holds 256 pictures, which keeps it bounded.
    if (colourIcons_.size() >= 256) colourIcons_.clear();
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return *colourIcons_.insert(key, QIcon(pixmap));
}

void TSpDataDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // A colour decoration paints the same kept picture every time: a new
    // picture for each paint would fill the program's picture cache with
    // copies of it (Qt keys its cache by picture).
    if (option->features & QStyleOptionViewItem::HasDecoration) {
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.typeId() == QMetaType::QColor && option->decorationSize.isValid())
            option->icon = colourIcon(decoration.value<QColor>(), option->decorationSize);
    }
    // Text changes need the table's field list and a display text; other cells keep what the base
    // class set.
    const int field = index.column();
    if (!table_ || field < 0 || field >= table_->FieldCount() ||
        !(option->features & QStyleOptionViewItem::HasDisplay))
        return;
    const QString& name = table_->FieldAt(field).Name;
    option->text = ShownText(name, option->text);
    // Without the data set helper that Bind sets, texts get no per-row unit.
    if (!cds_) return;
    const QString unit = cds_->MixedUnit(
        name, index.siblingAtColumn(table_->FieldIndex(u"Name")).data(Qt::EditRole).toString());
    // A not-available cell stays a bare N/A.
    if (!unit.isEmpty() && option->text != u"N/A") option->text += unit;
}

void TSpDataDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    // Special columns are painted over the base paint, so their fill hides the standard text.
    QStyledItemDelegate::paint(painter, option, index);
    const int field = index.column();
    if (!table_ || field < 0 || field >= table_->FieldCount()) return;
    const QString& name = table_->FieldAt(field).Name;
    const QVariant value = index.data(Qt::EditRole);
    const QRect cell = option.rect;
    painter->save();
    // Column 0 is a check box on black, column 1 a colour swatch, and the Save and Remove columns
    // are buttons; other columns keep the base paint.
    if (field == 0) {
        painter->fillRect(cell, Qt::black);
        QStyleOptionButton box;
        // The box is 13 pixels, shrunk to fit the cell: a 20-pixel-tall cell gives 13, a
        // 10-pixel-tall one gives 8.
        const int side = std::min({13, cell.width() - 2, cell.height() - 2});
        box.rect = QRect(cell.left() + (cell.width() - side) / 2,
                         cell.top() + (cell.height() - side) / 2, side, side);
        box.state = QStyle::State_Enabled | (value.toBool() ? QStyle::State_On : QStyle::State_Off);
        box.palette = QApplication::palette();
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
    } else if (field == 1) {
        painter->fillRect(cell, ColorOfTColor(static_cast<std::uint32_t>(value.toInt())));
    } else if (name == u"Save" || name == u"Remove") {
        painter->fillRect(cell, Qt::white);
        // Remove always shows a button; Save shows one only when its value is 1, and otherwise the
        // cell is plain white.
        if (name == u"Remove" || value.toInt() == 1)
            DrawCellButton(painter, cell, name, option.widget);
    }
    painter->restore();
}

TfrmSpData::TfrmSpData(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmSpData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 0);

    ssbEdit = SpeedButton(this, "ssbEdit", QStringLiteral("State"));
    pupEdit = new QMenu(ssbEdit);
    pupEdit->setObjectName(QStringLiteral("pupEdit"));
    S1 = MenuItem(pupEdit, "S1", "Select All");
    S2 = MenuItem(pupEdit, "S2", "Select None");
    SetSpeedButtonMenu(ssbEdit, pupEdit);

    ssbRemove = SpeedButton(this, "ssbRemove", QStringLiteral("Remove"));
    pupRemove = new QMenu(ssbRemove);
    miRemoveSelData = MenuItem(pupRemove, "miRemoveSelData", "Remove Selected Data");
    miRemoveAllData = MenuItem(pupRemove, "miRemoveAllData", "Remove All Data");
    SetSpeedButtonMenu(ssbRemove, pupRemove);

    ssbFontUp = SpeedButton(this, "ssbFontUp", QString());
    ssbFontUp->setIcon(FontIcon(true));
    ssbFontDown = SpeedButton(this, "ssbFontDown", QString());
    ssbFontDown->setIcon(FontIcon(false));
    for (QToolButton* b : {ssbEdit, ssbRemove}) b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QToolButton* b : {ssbFontUp, ssbFontDown}) b->setIconSize(QSize(24, 24));
    for (QToolButton* b : {ssbEdit, ssbRemove, ssbFontUp, ssbFontDown}) bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);

    dbgTank = new TDataGrid(this);
    dbgTank->setObjectName(QStringLiteral("dbgTank"));
    dbgTank->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTank->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgTank->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    // The view's own sorting stays off. Title clicks go to dbgTankTitleClick, which asks the rules
    // before sorting the proxy.
    dbgTank->setSortingEnabled(false);
    dbgTank->horizontalHeader()->setSectionsClickable(true);
    dbgTank->horizontalHeader()->setHighlightSections(true);
    dbgTank->verticalHeader()->setDefaultSectionSize(20);
    LetTabLeaveTable(dbgTank);
    LetOnlyTheLeftButtonPick(dbgTank);
    layout->addWidget(dbgTank, 1);

    order_ = new TSpDataSortModel(this);
    order_->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Sorting by the edit role compares raw values, not shown texts with units or N/A.
    order_->setSortRole(Qt::EditRole);
    dbgTank->setModel(order_);
    delegate_ = new TSpDataDelegate(&cdsSPTank, dbgTank);
    cdsSPTank.SetRowsFreer(&freedRows);
    dbgTank->setItemDelegate(delegate_);
    setGridFontSize(kStartFont);

    // Each click handler runs inside RunGuarded; the wrapper is built once here for the buttons.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(ssbFontUp, &QToolButton::clicked, this, guarded([this] { ssbFontUpClick(); }));
    connect(ssbFontDown, &QToolButton::clicked, this, guarded([this] { ssbFontDownClick(); }));
    connect(dbgTank->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([this, column] { dbgTankTitleClick(column); }); });
}

TfrmSpData::~TfrmSpData() {
    // model_ is destroyed with the members before QWidget deletes the child proxy, so the view and
    // the proxy let go of it first.
    dbgTank->setModel(nullptr);
    order_->setSourceModel(nullptr);
}

void TfrmSpData::Bind(TSPTankQMgr* list, TSpLang* lang, const IniFile* langFile) {
    list_ = list;
    lang_ = lang;
    langFile_ = langFile;
    // Only the first call builds the data set helper and the models; later calls just repoint
    // list_, lang_ and langFile_.
    if (cds_) return;
    cds_ =
        std::make_unique<TOmlexCDS>(&cdsSPTank, DecimalSeparatorOf(QLocale()),
                                    [](const QString& text) { MessageBoxes().ShowMessage(text); });
    delegate_->SetCds(cds_.get());
    model_ = std::make_unique<TDataTableModel>(&cdsSPTank);
    // The memo is typed into its cell (double click, F2 or typing); saves and
    // reports carry it.
    model_->SetEditableField(cdsSPTank.FieldIndex(u"Memo"));
    // A memo typed after the save is in no file: the row is unsaved again
    // (the close asks before it goes).
    connect(model_.get(), &TDataTableModel::FieldTyped, this, [this](int row) {
        // Only a row saved as Yes, and one that can be put into editing, is marked unsaved again.
        if (cdsSPTank.Value(row, u"Saved").toString() != u"Yes" || !cdsSPTank.EditRow(row)) return;
        cdsSPTank.SetField(u"Saved", QStringLiteral("No"));
        cdsSPTank.Post();
    });
    order_->setSourceModel(model_.get());
    // The grid's current row is the data set's current row.
    connect(dbgTank->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const int row = DataRowAt(current);
                // The data set's current row follows every grid move, whether the user or code
                // made it.
                cdsSPTank.MoveTo(row);
                // The row the user moved to is the row shown.
                if (row >= 0 && dbgTank->Following() && OnRowFollowed) {
                    dbgTank->NoteFollowed();
                    OnRowFollowed(row);
                }
            });
    fitColumnWidths();
    // A title that names both kinds of measurement is wider.
    connect(model_.get(), &QAbstractItemModel::headerDataChanged, this,
            [this] { fitColumnWidths(); });
}

namespace {
// Sets a flag for the time of a call.
class TFlagFor {
public:
    // The flag is set on construction and cleared on destruction, which also happens when the
    // wrapped call throws.
    explicit TFlagFor(bool& flag) : flag_(flag) { flag_ = true; }
    ~TFlagFor() { flag_ = false; }
    TFlagFor(const TFlagFor&) = delete;
    TFlagFor& operator=(const TFlagFor&) = delete;

private:
    bool& flag_;
};
}  // namespace

void TDataGrid::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    dragged_ = false;
    QTableView::mousePressEvent(event);
}

void TDataGrid::mouseMoveEvent(QMouseEvent* event) {
    // Current-row changes made while the move is handled count as followed by the user.
    const TFlagFor following(following_);
    QTableView::mouseMoveEvent(event);
}

void TDataGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    pressed_ = false;
    dragged_ = false;
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
    const TFlagFor following(following_);
    QTableView::keyPressEvent(event);
}

QString TfrmSpData::CellText(int row, QStringView fieldName) const {
    const int field = cdsSPTank.FieldIndex(fieldName);
    // An unknown field, a row out of range or no model yet gives an empty text.
    if (!model_ || field < 0 || row < 0 || row >= cdsSPTank.RowCount()) return QString();
    QStyleOptionViewItem option;
    option.features = QStyleOptionViewItem::HasDisplay;
    // Runs the delegate's text rules on the grid index of the data cell, so the result matches
    // what the table shows.
    delegate_->initStyleOption(&option, order_->mapFromSource(model_->index(row, field)));
    return option.text;
}

void TfrmSpData::AddRow(const TSPTankItem* item) {
    // Only an add that returns 1 moves the selection.
    if (!cds_ || !item || cds_->AddRow(item) != 1) return;
    // While held_ is above zero, only the latest current row is remembered, and EndUpdate selects
    // it.
    if (held_ > 0) {
        heldCurrent_ = cdsSPTank.CurrentRow();
        return;
    }
    SetCurrentDataRow(cdsSPTank.CurrentRow());
}

void TfrmSpData::EndUpdate() {
    // An EndUpdate at zero does nothing. Only the call that brings held_ to zero selects the
    // remembered row, and std::exchange makes that happen once.
    if (held_ == 0 || --held_ > 0) return;
    const int row = std::exchange(heldCurrent_, -1);
    if (row >= 0) SetCurrentDataRow(row);
}

int TfrmSpData::DataRowAt(const QModelIndex& gridIndex) const {
    if (!gridIndex.isValid()) return -1;
    const QModelIndex source = order_->mapToSource(gridIndex);
    return source.isValid() ? source.row() : -1;
}

int TfrmSpData::GridRowOf(int dataRow) const {
    if (!model_ || dataRow < 0 || dataRow >= cdsSPTank.RowCount()) return -1;
    return order_->mapFromSource(model_->index(dataRow, 0)).row();
}

int TfrmSpData::DataRowOfGridRow(int gridRow) const { return DataRowAt(order_->index(gridRow, 0)); }

int TfrmSpData::CurrentDataRow() const { return DataRowAt(dbgTank->currentIndex()); }

void TfrmSpData::SetCurrentDataRow(int row) {
    if (!model_ || row < 0 || row >= cdsSPTank.RowCount()) return;
    // The current column is kept; with no current cell the column is -1, and 0 is used instead.
    const int column = std::max(0, dbgTank->currentIndex().column());
    const QModelIndex at = order_->mapFromSource(model_->index(row, column));
    dbgTank->setCurrentIndex(at);
}

void TfrmSpData::RecomputeCustomPfd(int startNm, int endNm) {
    if (!cds_ || !list_) return;
    // The grid's current row comes first; the data set's current row is used when the grid has
    // none.
    const int current = CurrentDataRow() >= 0 ? CurrentDataRow() : cdsSPTank.CurrentRow();
    const QString currentName =
        current >= 0 ? cdsSPTank.Value(current, u"Name").toString() : QString();
    const int rows = cdsSPTank.RowCount();
    for (int row = 0; row < rows; ++row) {
        // Rows are matched to list items by Name; rows without an item or a result are left as
        // they are.
        TSPTankItem* item = list_->FindByName(cdsSPTank.Value(row, u"Name").toString());
        if (!item || !item->Result) continue;
        // A measurement read from a file without its spectrum cannot give
        // another band: "N/A", not a flux of nothing.
        if (item->Result->Spectrum && SpcValidCount(item->Result->Spectrum) > 0)
            ApplyCustomPfdBand(item->Result, startNm, endNm);
        else
            item->Result->PfdCustom = kNotAvailable;
        cds_->UpdateRow(item);
    }
    if (currentName.isEmpty()) return;
    // The previously current row is found again by its name and reselected, instead of trusting
    // its row number after the updates.
    const int again = cdsSPTank.Locate(cdsSPTank.FieldIndex(u"Name"), currentName, false);
    SetCurrentDataRow(again);
}

void TfrmSpData::ApplyLanguage(const QString& code) {
    const std::vector<TComponent> components{
        {ssbEdit, QStringLiteral("TsSpeedButton")},
        {ssbRemove, QStringLiteral("TsSpeedButton")},
        {ssbFontUp, QStringLiteral("TsSpeedButton")},
        {ssbFontDown, QStringLiteral("TsSpeedButton")},
        // The device page's check box reads "S1": this entry has its own texts.
        {S1, QStringLiteral("TMenuItem"), QStringLiteral("miSelectAllData")},
        {S2, QStringLiteral("TMenuItem")},
        {miRemoveSelData, QStringLiteral("TMenuItem")},
        {miRemoveAllData, QStringLiteral("TMenuItem")},
    };
    // A language file given to Bind wins over the one from the language settings; with neither,
    // null is passed.
    const IniFile* file = langFile_ ? langFile_ : (lang_ ? lang_->LanguageFile() : nullptr);
    ApplyFormTexts(ViewFrameTexts(), this, components, file, code);
}

int TfrmSpData::GridFontSize() const { return dbgTank->font().pointSize(); }

void TfrmSpData::setGridFontSize(int size) {
    QFont f = dbgTank->font();
    f.setPointSize(size);
    dbgTank->setFont(f);
    QFont title = dbgTank->horizontalHeader()->font();
    title.setPointSize(size);
    title.setBold(false);
    dbgTank->horizontalHeader()->setFont(title);
    // Rows are six pixels taller than a line of the new font, and the title keeps the same size
    // without bold.
    dbgTank->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    dbgTank->viewport()->update();
}

void TfrmSpData::ssbFontUpClick() {
    // When the rules give no size, the font stays as it is.
    if (const std::optional<int> size = TSpDataRules::FontUp(GridFontSize()))
        setGridFontSize(*size);
}

void TfrmSpData::ssbFontDownClick() {
    if (const std::optional<int> size = TSpDataRules::FontDown(GridFontSize()))
        setGridFontSize(*size);
}

void TfrmSpData::dbgTankTitleClick(int column) {
    // From the first title click on, clicks select single cells instead of whole rows.
    dbgTank->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The old mark and bold title are cleared before the rules decide, so a refused sort leaves no
    // mark and the order unchanged.
    order_->SetTitleMark(-1, QString());
    QFont title = dbgTank->horizontalHeader()->font();
    title.setBold(false);
    dbgTank->horizontalHeader()->setFont(title);
    const TSpDataSort sort =
        rules_.TitleClicked(column, cdsSPTank.FieldCount(), cdsSPTank.Active());
    if (!sort.Sorts) return;
    order_->sort(column, sort.Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    order_->SetTitleMark(column, sort.Descending ? kDescendingMark : kAscendingMark);
}

void TfrmSpData::fitColumnWidths() {
    // The display width in characters of a digit's width (the values are
    // mostly numbers; an average character is narrower, and an 8-character
    // serial or a time text would be cut short), but never narrower than the
    // title with its sort mark.
    const QFontMetrics fm(dbgTank->font());
    const QFontMetrics title(dbgTank->horizontalHeader()->font());
    const int charWidth = fm.horizontalAdvance(QLatin1Char('0'));
    for (int field = 0; field < cdsSPTank.FieldCount(); ++field) {
        const TDataTable::Field& f = cdsSPTank.FieldAt(field);
        // With a 7-pixel digit and a DisplayWidth of 8, the values need 66 pixels; a title
        // measuring 60 pixels with the mark needs 72, which wins.
        const int titleWidth = title.horizontalAdvance(f.DisplayLabel + kAscendingMark) + 12;
        dbgTank->setColumnWidth(field, std::max(titleWidth, f.DisplayWidth * charWidth + 10));
    }
}
