/*
 * Lets the user choose and order the quantities of a kind's columns. Source tabs (Basic, PPFD, and
 * HCL except in edition 3) feed a chosen list through TColumnSetupRules, which decides every move;
 * this class only shows rows and reports refusals. Source rows come from the quantity table and
 * the instrument model, and chosen rows come from the kind's settings-file section. Two file-level
 * flags, shared by every instance, decide whether a list's selection counts. Every close path ends
 * in done(1), so only the commit flag tells a commit apart.
 */
#include "dialogs/omlex_bset.h"

#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/store/model_traits.h"
#include "app/store/quantity_table.h"
#include "app/window/message_boxes.h"
#include "device/device.h"
#include "dialogs/column_settings.h"

namespace {

// Shared by every instance for the program's life: a list's selection
// counts only once the user has clicked that list.
bool gChosenListClicked = false;
// Set by the click handlers and cleared only by ResetColumnSetupClicksForTest; this one flag
// serves all three source lists.
bool gSourceListClicked = false;

// The tab widget is this height plus 4 (356), and each list inside a tab is this height minus 30
// (322).
constexpr int kSourceHeight = 352;

// The names a source list offers, in its order.
QStringList setupList(TSetupList list) {
    // Keeps only the quantity-table rows that belong to `list` and sorts them by their setup
    // order.
    std::vector<const TQuantityRow*> rows;
    for (const TQuantityRow& row : kQuantityTable)
        if (row.Setup.List == list) rows.push_back(&row);
    std::sort(rows.begin(), rows.end(), [](const TQuantityRow* a, const TQuantityRow* b) {
        return a->Setup.Order < b->Setup.Order;
    });
    QStringList out;
    for (const TQuantityRow* row : rows) out << QString::fromLatin1(row->Name);
    return out;
}

// Draws picture `index` on a transparent 32 x 32 pixmap: 0 to 3 are arrows, 4 a cross and 5 a
// tick. Only the arrows change colour with `zarel`; 4 and 5 keep their own pen colours.
QPixmap drawImage(int index, bool zarel) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor face = zarel ? QColor(0xE0, 0x8A, 0x1E) : QColor(0x3C, 0x9E, 0xE0);
    QPen pen(index == 4   ? QColor(0xD0, 0x30, 0x30)
             : index == 5 ? QColor(0x30, 0xB0, 0x40)
                          : face,
             4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (index <= 3) {
        // An arrow pointing right, turned for left, up and down.
        p.translate(16, 16);
        // Angles per index: 0 keeps the arrow pointing right, 180 flips it left, -90 turns it up
        // and 90 turns it down, since Qt's y axis points down.
        p.rotate(QList<int>{0, 180, -90, 90}[index]);
        QPainterPath arrow;
        arrow.moveTo(-11, 0);
        arrow.lineTo(11, 0);
        arrow.moveTo(3, -8);
        arrow.lineTo(11, 0);
        arrow.lineTo(3, 8);
        p.drawPath(arrow);
    } else if (index == 4) {
        p.drawLine(8, 8, 24, 24);
        p.drawLine(24, 8, 8, 24);
    } else {
        p.drawPolyline(QPolygon({QPoint(6, 17), QPoint(13, 24), QPoint(26, 8)}));
    }
    return pixmap;
}

// Single-selection list whose style sheet fixes the font size in pixels and the row height, so a
// caller's grid can match it, as slbBS's 27 does.
QListWidget* makeList(QWidget* parent, const char* name, int rowHeight, int fontPx) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setStyleSheet(
        QStringLiteral(
            "QListWidget { background: black; color: silver; font: %1px \"DejaVu Sans\"; }"
            "QListWidget::item { height: %2px; }")
            .arg(fontPx)
            .arg(rowHeight));
    return list;
}

}  // namespace

const QStringList& BasicQuantityNames() {
    static const QStringList names = setupList(TSetupList::Basic);
    return names;
}

const QStringList& PfdQuantityNames() {
    static const QStringList names = setupList(TSetupList::Pfd);
    return names;
}

const QStringList& HclQuantityNames() {
    static const QStringList names = setupList(TSetupList::Hcl);
    return names;
}

bool HasPfdQuantities(const QByteArray& model) { return ModelTraitsOf(model).PfdQuantities; }

// Which lists get rows depends on model and kind. No model fills all three lists whatever the
// kind, with HCL only when `withHcl` is set. Kind 8 fills only PFD. Kinds 1 to 4 fill Basic and
// HCL, plus PFD when the model has PFD quantities. Any other kind leaves all three empty.
TColumnSourceRows ColumnSourceRows(std::uint32_t kind, bool unitFlag, const QByteArray* model,
                                   bool withHcl) {
    TColumnSourceRows rows;
    auto row = [](const QString& name) { return QStringLiteral("  ") + name; };
    auto basic = [&] {
        for (const QString& name : BasicQuantityNames())
            rows.Basic << row(name == u"LUX" && !unitFlag ? QStringLiteral("Lv") : name);
    };
    auto pfd = [&] {
        for (const QString& name : PfdQuantityNames()) rows.Pfd << row(name);
    };
    auto hcl = [&] {
        if (withHcl)
            for (const QString& name : HclQuantityNames()) rows.Hcl << row(name);
    };
    if (!model) {
        basic();
        hcl();
        pfd();
    } else if (kind == 8) {
        pfd();
    } else if (kind >= 1 && kind <= 4) {
        basic();
        hcl();
        if (HasPfdQuantities(*model)) pfd();
        if (kind == 2) {
            const bool wide = ModelTraitsOf(*model).WideRange;
            // Kind 2 appends one Basic row per nanometre: 350..800 gives 451 rows for a wide-range
            // model, otherwise 360..780 gives 421.
            for (int nm = wide ? 350 : 360; nm <= (wide ? 800 : 780); ++nm)
                rows.Basic << row(QStringLiteral("%1nm").arg(nm));
        }
    }
    return rows;
}

QList<QPixmap> ColumnSetupImages(bool zarel) {
    QList<QPixmap> images;
    for (int i = 0; i < 6; ++i) images << drawImage(i, zarel);
    return images;
}

void ResetColumnSetupClicksForTest() {
    gChosenListClicked = false;
    gSourceListClicked = false;
}

TOmlexBSet::TOmlexBSet(QWidget* owner, TMessageText messageText, int edition)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      messageText_(std::move(messageText)) {
    setObjectName(QStringLiteral("OmlexBSet"));
    setWindowTitle(QStringLiteral("BASIC Setup"));
    setFixedSize(581, 372);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(59, 59, 59); }"));
    const bool zarel = edition == 3;

    pgBasicset = new QTabWidget(this);
    pgBasicset->setObjectName(QStringLiteral("pgBasicset"));
    pgBasicset->setGeometry(8, 8, 336, kSourceHeight + 4);
    // Moves a parentless list into a new page and adds the page to the tab widget, which then owns
    // both.
    auto tab = [&](const char* name, const char* caption, QListWidget* list) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        list->setParent(page);
        list->setGeometry(0, 0, 330, kSourceHeight - 30);
        pgBasicset->addTab(page, QString::fromLatin1(caption));
        return page;
    };
    // DejaVu Sans runs wider than the design's Tahoma: at 16 pixels the
    // longest names ("LambdaPV") keep to their 106-pixel columns as they did.
    slbBS = makeList(nullptr, "slbBS", 27, 16);
    // Three columns, filled top to bottom.
    slbBS->setFlow(QListView::TopToBottom);
    slbBS->setWrapping(true);
    slbBS->setGridSize(QSize(106, 27));
    slbPPFD = makeList(nullptr, "slbPPFD", 27, 19);
    // When this is null, tbsHCL is null too, and sourceList(2) and SourceRowIndex(2) give null and
    // -1.
    slbHCL = zarel ? nullptr : makeList(nullptr, "slbHCL", 27, 19);
    tbsBS = tab("tbsBS", "Basic", slbBS);
    tbsPPFD = tab("tbsPPFD", "PPFD", slbPPFD);
    tbsHCL = slbHCL ? tab("tbsHCL", "HCL", slbHCL) : nullptr;
    pgBasicset->setCurrentWidget(tbsBS);

    slbBasic = makeList(this, "slbBasic", 32, 19);
    // Its bottom edge (8 + 177 = 185) sits 6 pixels above the up and down buttons at y 191;
    // fitChosenList keeps that gap.
    slbBasic->setGeometry(398, 8, 175, 177);

    const QList<QPixmap> images = ColumnSetupImages(zarel);
    auto button = [&](const char* name, int image, int x, int y) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(QIcon(images[image]));
        b->setIconSize(QSize(32, 32));
        b->setGeometry(x, y, 40, 40);
        return b;
    };
    ssbRight = button("ssbRight", 0, 350, 110);
    ssbLeft = button("ssbLeft", 1, 350, 160);  // no action
    ssbUp = button("ssbUp", 2, 398, 191);
    ssbDown = button("ssbDown", 3, 446, 191);
    tbCancel = button("tbCancel", 4, 483, 324);
    tbCommit = button("tbCommit", 5, 533, 324);

    connect(ssbRight, &QToolButton::clicked, this, [this] { ssbRightClick(); });
    connect(ssbUp, &QToolButton::clicked, this, [this] { ssbUpClick(); });
    connect(ssbDown, &QToolButton::clicked, this, [this] { ssbDownClick(); });
    connect(tbCommit, &QToolButton::clicked, this, [this] { tbCommitClick(); });
    connect(tbCancel, &QToolButton::clicked, this, [this] { tbCancelClick(); });
    connect(slbBS, &QListWidget::clicked, this, [this] { slbBSClick(); });
    connect(slbPPFD, &QListWidget::clicked, this, [this] { slbPPFDClick(); });
    if (slbHCL) connect(slbHCL, &QListWidget::clicked, this, [this] { slbHCLClick(); });
    connect(slbBasic, &QListWidget::clicked, this, [this] { slbBasicClick(); });
    hide();
}

QString TOmlexBSet::message(const char* key) const {
    return DialogMessage(messageText_, QString::fromLatin1(key));
}

QListWidget* TOmlexBSet::sourceList(int list) const {
    return list == 1 ? slbPPFD : list == 2 ? slbHCL : slbBS;
}

void TOmlexBSet::SetupKind(std::uint32_t kind) {
    // Stored first because fitChosenList and loadColumns read kind_; with an unknown kind, nothing
    // else happens.
    kind_ = kind;
    const TColumnKind* k = FindColumnKind(static_cast<int>(kind));
    if (!k) return;
    setWindowTitle(message(k->CaptionKey.toLatin1().constData()));
    // Kind 4 sizes the list before loading its rows; every other kind sizes it afterwards.
    if (kind == 4) fitChosenList();
    loadColumns();
    if (kind != 4) fitChosenList();
}

void TOmlexBSet::fitChosenList() {
    const int height = TColumnSetupRules::ChosenListHeight(kind_);
    // A height of 0 from the rules leaves list and buttons where they are. For example, a height
    // of 177 puts the buttons at y 191, their constructor position.
    if (!height) return;
    slbBasic->resize(slbBasic->width(), height);
    ssbUp->move(ssbUp->x(), height + 14);
    ssbDown->move(ssbDown->x(), height + 14);
}

void TOmlexBSet::loadColumns() {
    const TColumnKind* k = FindColumnKind(static_cast<int>(kind_));
    if (!k) return;
    const TColumnRead read = ReadColumnSection(k->Section, k->Defaults, nullptr);
    // Without a settings folder, the list stays as it was and no message is shown; an unreadable
    // file shows an error instead.
    if (read.State == TColumnRead::NoFolder) return;
    if (read.State == TColumnRead::Unreadable) {
        MessageBoxes().ShowError(message("M_CAN_OPEN_INI_FILE"));
        return;
    }
    rules_.SetChosen(read.Names);
    slbBasic->clear();
    slbBasic->addItems(rules_.ChosenRows());
    // Selecting row 0 here does not set the chosen-list flag; only a click or a move does.
    slbBasic->setCurrentRow(0);
}

void TOmlexBSet::showChosenRows() {
    const QStringList rows = rules_.ChosenRows();
    // Only the texts of existing items change, so the current row stays; rows beyond the item
    // count are not added.
    for (int i = 0; i < rows.size() && i < slbBasic->count(); ++i)
        slbBasic->item(i)->setText(rows[i]);
}

void TOmlexBSet::apply(const TColumnSetupMove& move) {
    if (!move.RefusalKey.isEmpty())
        return MessageBoxes().ShowWarning(message(move.RefusalKey.toLatin1().constData()));
    showChosenRows();
    if (move.SelectRow >= 0) {
        slbBasic->setCurrentRow(move.SelectRow);
        // Counts as a click, so ChosenRowIndex honours the new row on the next move.
        slbBasicClick();
    }
}

void TOmlexBSet::SetDeviceItems(std::uint32_t kind, bool unitFlag, const QByteArray* modelName,
                                bool pfdModel) {
    (void)pfdModel;
    kind_ = kind;
    // The HCL rows are filled only when this edition has the HCL list.
    const TColumnSourceRows rows = ColumnSourceRows(kind, unitFlag, modelName, slbHCL != nullptr);
    rules_.SetSources(rows.Basic, rows.Pfd, rows.Hcl);
    slbBS->clear();
    slbPPFD->clear();
    if (slbHCL) slbHCL->clear();
    slbBS->addItems(rows.Basic);
    slbPPFD->addItems(rows.Pfd);
    if (slbHCL) slbHCL->addItems(rows.Hcl);
}

// Blocks until done(1). Every close path returns 1, so the result says nothing about a commit.
int TOmlexBSet::ShowModal() { return exec(); }

bool TOmlexBSet::TakeCommitFlag() {
    // Read and clear: a second call without a new commit returns false.
    const bool committed = committed_;
    committed_ = false;
    return committed;
}

int TOmlexBSet::SourceRowIndex(int list) const {
    const QListWidget* l = sourceList(list);
    if (!l) return -1;
    // A missing list (HCL in edition 3) gives -1. Otherwise the rules combine the shared click
    // flag, whether the current item is really selected, and its row.
    return TColumnSetupRules::CountedRow(
        gSourceListClicked, l->currentItem() && l->currentItem()->isSelected(), l->currentRow());
}

int TOmlexBSet::ChosenRowIndex() const {
    return TColumnSetupRules::CountedRow(
        gChosenListClicked, slbBasic->currentItem() && slbBasic->currentItem()->isSelected(),
        slbBasic->currentRow());
}

void TOmlexBSet::slbBSClick() {
    activeSource_ = 0;
    gSourceListClicked = true;
}

void TOmlexBSet::slbPPFDClick() {
    activeSource_ = 1;
    gSourceListClicked = true;
}

void TOmlexBSet::slbHCLClick() {
    activeSource_ = 2;
    gSourceListClicked = true;
}

void TOmlexBSet::slbBasicClick() { gChosenListClicked = true; }

void TOmlexBSet::ssbRightClick() {
    // Marks the chosen list as clicked first, so its current row counts in the Place call even if
    // the user never clicked that list.
    slbBasicClick();
    apply(rules_.Place(activeSource_, SourceRowIndex(activeSource_), ChosenRowIndex()));
}

void TOmlexBSet::ssbUpClick() { apply(rules_.MoveUp(ChosenRowIndex())); }

void TOmlexBSet::ssbDownClick() { apply(rules_.MoveDown(ChosenRowIndex())); }

void TOmlexBSet::tbCommitClick() {
    if (const TColumnKind* k = FindColumnKind(static_cast<int>(kind_))) {
        // Without a known kind or a settings path, nothing is written and the dialog still closes
        // as committed.
        if (const QString path = SettingsFilePath(); !path.isEmpty()) {
            IniFile file(path);
            // One name per default column of the kind, written to keys ColumnKey(1), ColumnKey(2)
            // and so on in the kind's section.
            const QStringList names = rules_.NamesToCommit(k->Defaults.size());
            // An unreadable file counts as a failure before any key is tried, and the loop stops
            // at the first failed write.
            bool written = file.isReadable();
            for (int i = 0; written && i < names.size(); ++i)
                written = file.writeString(k->Section, ColumnKey(i + 1), names[i]);
            if (!written) {
                // The dialog stays open with its rows; nothing is reported as committed.
                MessageBoxes().ShowError(message("M_CAN_OPEN_INI_FILE"));
                return;
            }
        }
    }
    committed_ = true;
    done(1);
}

void TOmlexBSet::tbCancelClick() {
    // Cancel clears the flag, unlike the close box, which keeps it.
    committed_ = false;
    done(1);
}

// The close box (and Escape): hidden, the commit flag as it was.
void TOmlexBSet::reject() { done(1); }
