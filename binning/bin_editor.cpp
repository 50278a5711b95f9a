/*
 * Builds and runs a dialog that edits a table of four-corner bins and of ellipses: two panels of
 * the same size cover the whole client area, and ShowPanel shows only one of them. The widgets
 * only hold texts. Each Add, Modify and Remove button goes through binAction or ellipseAction,
 * which read the edits into a texts struct, hand it to one action of the TBinEditorTable in
 * table_, write the returned texts back, refill that grid when the table reports a change, and
 * show the notice. A grid click or a move of the current row copies that row's texts into the
 * edits; a mouse release on a grid cell reaches the table's release handlers through the event
 * filter. The refilling_ flag keeps the grids' own refills from acting as row moves.
 */
#include "binning/bin_editor.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTableWidget>

#include "app/settings/ini_file.h"
#include "app/store/quantity_text.h"
#include "app/store/text8_decode.h"
#include "app/window/message_boxes.h"
#include "dialogs/form_texts.h"
#include "pages/shared/table_keys.h"
#include "pages/shared/toolbar_pictures.h"

namespace {

// The fixed client size; each panel is given the whole of it, so the two overlap and only
// visibility tells them apart.
constexpr int kClientWidth = 657;
constexpr int kClientHeight = 488;

// The table keeps its texts as std::u16string; these two convert at every edge between the widgets
// and the table.
QString fromU16(const std::u16string& text) { return Utf16Text(text); }
std::u16string toU16(const QString& text) { return text.toStdU16String(); }

QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect where) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(where);
    return l;
}

// 32767 is QLineEdit's own default, so an edit given no length keeps the usual limit.
QLineEdit* edit(QWidget* parent, const QString& name, QRect where, int maxLength = 32767) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(where);
    e->setMaxLength(maxLength);
    return e;
}

// With autoDefault off, focusing a button does not make it the dialog's default, so Enter in an
// edit clicks no button.
QPushButton* button(QWidget* parent, const char* name, const char* text, QRect where) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(where);
    b->setIconSize(QSize(24, 24));
    b->setAutoDefault(false);
    return b;
}

QGroupBox* group(QWidget* parent, const char* name, const char* title, QRect where) {
    auto* g = new QGroupBox(QString::fromLatin1(title), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(where);
    return g;
}

// Column 0 holds the name at firstWidth pixels, column 1 the 33-pixel mark column, and every later
// column is 64 pixels. Rows are picked whole, one at a time, and never edited in place: every
// change goes through the edits and the buttons.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers, int firstWidth,
                   QRect where) {
    auto* g = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(where);
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setShowGrid(true);
    g->setColumnWidth(0, firstWidth);
    g->setColumnWidth(1, 33);
    for (int c = 2; c < headers.size(); ++c) g->setColumnWidth(c, 64);
    LetTabLeaveTable(g);
    LetOnlyTheLeftButtonPick(g);
    return g;
}

// Enabled and selectable but without Qt::ItemIsEditable, so a double-click opens no editor in the
// grid.
QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The picture is drawn at the label's current size, so the label's geometry must be set before
// this is called.
QPixmap picture(QLabel* target, bool ellipses, bool zarel) {
    return BinEditorPanelPicture(ellipses, zarel, target->size());
}

}  // namespace

// Returns five 24 x 24 icons in a fixed order: 0 a plus, 1 up, 2 down, 3 a pencil, 4 a cross. The
// cross is always red; the others take the edition's colour. showEditionPictures picks them by
// these positions (0, 3 and 4).
QList<QPixmap> BinEditorButtonImages(bool zarel) {
    QList<QPixmap> images;
    const QColor face = zarel ? PartnerAccent() : QColor(0x3C, 0x9E, 0xE0);
    for (int index = 0; index < 5; ++index) {
        QPixmap pixmap(24, 24);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(index == 4 ? QColor(0xD0, 0x30, 0x30) : face, 3, Qt::SolidLine, Qt::RoundCap,
                      Qt::RoundJoin));
        switch (index) {
            case 0:  // add: a plus
                p.drawLine(12, 4, 12, 20);
                p.drawLine(4, 12, 20, 12);
                break;
            case 1:  // up
                p.drawPolyline(QPolygon({QPoint(5, 15), QPoint(12, 7), QPoint(19, 15)}));
                break;
            case 2:  // down
                p.drawPolyline(QPolygon({QPoint(5, 9), QPoint(12, 17), QPoint(19, 9)}));
                break;
            case 3: {  // modify: a pencil
                QPainterPath pencil;
                pencil.moveTo(5, 19);
                pencil.lineTo(7, 13);
                pencil.lineTo(16, 4);
                pencil.lineTo(20, 8);
                pencil.lineTo(11, 17);
                pencil.closeSubpath();
                p.drawPath(pencil);
                break;
            }
            default:  // remove: a cross
                p.drawLine(6, 6, 18, 18);
                p.drawLine(18, 6, 6, 18);
                break;
        }
        images << pixmap;
    }
    return images;
}

// Draws grey axes 12 pixels from the left and 14 from the bottom, a red quadratic curve, and at
// 25, 50 and 75 percent along it either nested ellipses or a four-corner shape. For 163 x 208 the
// curve runs from about (29.3, 145.6) to (146.7, 79.0).
QPixmap BinEditorPanelPicture(bool ellipses, bool zarel, QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(30, 30, 30));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    // Axes.
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.drawLine(QPointF(12, h - 14), QPointF(w - 8, h - 14));
    p.drawLine(QPointF(12, h - 14), QPointF(12, 8));
    // A locus-like arc from warm (right) to cool (left).
    QPainterPath locus;
    locus.moveTo(w * 0.18, h * 0.70);
    locus.quadTo(w * 0.50, h * 0.30, w * 0.90, h * 0.38);
    p.setPen(QPen(QColor(220, 60, 60), 2));
    p.drawPath(locus);
    const QColor accent = zarel ? PartnerAccent() : QColor(0x00, 0x54, 0xFF);
    p.setPen(QPen(accent, 2));
    const double ts[] = {0.25, 0.5, 0.75};
    for (double t : ts) {
        const QPointF c = locus.pointAtPercent(t);
        if (ellipses) {
            // Three steps give semi-axes 7 x 3.5, 14 x 7 and 21 x 10.5, each turned by -50 degrees
            // about the point. save and restore undo the translate and rotate, so they do not pile
            // up from step to step.
            for (int step = 1; step <= 3; ++step) {
                p.save();
                p.translate(c);
                p.rotate(-50);
                p.drawEllipse(QPointF(0, 0), 7.0 * step, 3.5 * step);
                p.restore();
            }
        } else {
            // The shape grows with the panel: at 163 x 208, dx is about 14.7 and dy about 16.6.
            const double dx = w * 0.09, dy = h * 0.08;
            p.drawPolygon(QPolygonF({c + QPointF(-dx, dy * 0.6), c + QPointF(-dx * 0.6, -dy),
                                     c + QPointF(dx, -dy * 0.7), c + QPointF(dx * 0.7, dy)}));
        }
    }
    return pixmap;
}

// Edition 3 chooses the second set of pictures and the partner colour. The order of steps matters:
// both panels must exist before pictures are set, components listed or signals connected, since
// those steps use their widgets. The decimal separator is also set before the first grid fill, so
// the grids show numbers in the locale's form.
TBinEdt::TBinEdt(QWidget* owner, TMessageText messageText, const IniFile* langFile, int edition)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint),
      messageText_(std::move(messageText)),
      langFile_(langFile) {
    setObjectName(QStringLiteral("BinEdt"));
    setWindowTitle(QStringLiteral("BIN Editor"));
    setFixedSize(kClientWidth, kClientHeight);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    setFont(font);
    const bool zarel = edition == 3;
    const QRect client(0, 0, kClientWidth, kClientHeight);
    buildBinPanel(client);
    buildEllipsePanel(client);
    showEditionPictures(zarel);
    listComponents();
    connectControls();

    table_.DecimalSeparator = DecimalSeparatorOf(QLocale());
    RefreshBinGrid();
    RefreshEllipseGrid();
    // The dialog opens on the bin panel.
    ShowPanel(false);
    // Centred on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

TBinEdt::~TBinEdt() = default;

// Edits[0..7] hold the four points as X, Y pairs (2i for X, 2i+1 for Y), Edits[8] the title and
// Edits[9] the point name. binEdits, setBinEdits and ClearBinEdits touch only the first eight.
void TBinEdt::buildBinPanel(const QRect& client) {
    sPnBIN = new QWidget(this);
    sPnBIN->setObjectName(QStringLiteral("sPnBIN"));
    sPnBIN->setGeometry(client);
    gbBinEdt = group(sPnBIN, "gbBinEdt", "Editor", {8, 4, 470, 214});
    lbBinEdtTitle = label(gbBinEdt, QStringLiteral("lbBinEdtTitle"), QStringLiteral("BIN Title"),
                          {14, 24, 90, 22});
    edtTitle = edit(gbBinEdt, QStringLiteral("edtTitle"), {108, 24, 350, 22}, kBinEditTitleLength);
    lbBinEdtPtName = label(gbBinEdt, QStringLiteral("lbBinEdtPtName"), QStringLiteral("Point Name"),
                           {14, 52, 90, 22});
    edtName = edit(gbBinEdt, QStringLiteral("edtName"), {108, 52, 160, 22}, kBinEditNameLength);
    for (int i = 0; i < 4; ++i) {
        const int y = 82 + i * 28;
        const QString n = QString::number(i + 1);
        lbBinEdtPt[i] = label(gbBinEdt, QStringLiteral("lbBinEdtPt") + n,
                              QStringLiteral("Point") + n + QStringLiteral(" :"), {14, y, 70, 22});
        lbX[i] = label(gbBinEdt, QStringLiteral("lbX") + n, QStringLiteral("X"), {88, y, 14, 22});
        Edits[2 * i] = edit(gbBinEdt, QStringLiteral("edtP%1X").arg(i + 1), {104, y, 70, 22});
        lbY[i] = label(gbBinEdt, QStringLiteral("lbY") + n, QStringLiteral("Y"), {182, y, 14, 22});
        Edits[2 * i + 1] = edit(gbBinEdt, QStringLiteral("edtP%1Y").arg(i + 1), {198, y, 70, 22});
    }
    Edits[8] = edtTitle;
    Edits[9] = edtName;
    tbBinEdtAdd = button(gbBinEdt, "tbBinEdtAdd", "Add Point", {292, 80, 166, 30});
    tbBinEdtModify = button(gbBinEdt, "tbBinEdtModify", "Modify Point", {292, 116, 166, 30});
    tbBinEdtDelete = button(gbBinEdt, "tbBinEdtDelete", "Remove Point", {292, 152, 166, 30});
    sChkBinEdtOverlap = new QCheckBox(QStringLiteral("Allow Overlapping"), gbBinEdt);
    sChkBinEdtOverlap->setObjectName(QStringLiteral("sChkBinEdtOverlap"));
    sChkBinEdtOverlap->setGeometry(14, 190, 260, 20);
    sChkBinEdtOverlap->setToolTip(QStringLiteral("Allow bins that overlap other bins"));
    // sImage1 and sImage3 take the same place; showEditionPictures makes just one of them visible,
    // chosen by edition.
    sImage1 = label(sPnBIN, QStringLiteral("sImage1"), QString(), {486, 10, 163, 208});
    sImage3 = label(sPnBIN, QStringLiteral("sImage3"), QString(), {486, 10, 163, 208});
    sgBinTlb = grid(sPnBIN, "sgBinTlb",
                    {QStringLiteral("Point Name"), QStringLiteral("Del"), QStringLiteral("P1 X"),
                     QStringLiteral("P1 Y"), QStringLiteral("P2 X"), QStringLiteral("P2 Y"),
                     QStringLiteral("P3 X"), QStringLiteral("P3 Y"), QStringLiteral("P4 X"),
                     QStringLiteral("P4 Y")},
                    80, {8, 226, 641, 220});
    tbBinEdtClose = button(sPnBIN, "tbBinEdtClose", "Close", {569, 454, 80, 28});
}

void TBinEdt::buildEllipsePanel(const QRect& client) {
    sPnElps = new QWidget(this);
    sPnElps->setObjectName(QStringLiteral("sPnElps"));
    sPnElps->setGeometry(client);
    gbElpsEdt = group(sPnElps, "gbElpsEdt", "Ellipse Editor", {8, 4, 470, 214});
    // Sets the label and edit through the references passed in; each edit sits 64 pixels right of
    // its label.
    auto ellipseRow = [&](const char* labelName, const char* caption, const char* editName,
                          QPoint at, QLabel*& l, QLineEdit*& e) {
        l = label(gbElpsEdt, QString::fromLatin1(labelName), QString::fromLatin1(caption),
                  {at.x(), at.y(), 60, 22});
        e = edit(gbElpsEdt, QString::fromLatin1(editName), {at.x() + 64, at.y(), 120, 22});
    };
    ellipseRow("lbElpsName", "Name :", "edtElpsName", {14, 28}, lbElpsName, edtElpsName);
    ellipseRow("lbElpsX", "x :", "edtElpsX", {14, 62}, lbElpsX, edtElpsX);
    ellipseRow("lbElpsY", "y :", "edtElpsY", {14, 96}, lbElpsY, edtElpsY);
    ellipseRow("lbElpsA", "a :", "edtElpsA", {230, 28}, lbElpsA, edtElpsA);
    ellipseRow("lbElpsB", "b :", "edtElpsB", {230, 62}, lbElpsB, edtElpsB);
    ellipseRow("lbElpsAngle", "Angle :", "edtElpsAngle", {230, 96}, lbElpsAngle, edtElpsAngle);
    edtElpsName->setMaxLength(kBinEditNameLength);
    // Wide enough for the longer texts of other languages ("Ellipse hinzufügen").
    tbElpsEdtAdd = button(gbElpsEdt, "tbElpsEdtAdd", "Add Ellipse", {10, 150, 148, 30});
    tbElpsEdtModify = button(gbElpsEdt, "tbElpsEdtModify", "Modify Ellipse", {161, 150, 148, 30});
    tbElpsEdtDelete = button(gbElpsEdt, "tbElpsEdtDelete", "Remove Ellipse", {312, 150, 148, 30});
    sImage2 = label(sPnElps, QStringLiteral("sImage2"), QString(), {486, 10, 163, 208});
    sImage4 = label(sPnElps, QStringLiteral("sImage4"), QString(), {486, 10, 163, 208});
    sgElpsTlb = grid(
        sPnElps, "sgElpsTlb",
        {QStringLiteral("Ellipse Name"), QStringLiteral("Del"), QStringLiteral("x"),
         QStringLiteral("y"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Angle")},
        100, {8, 226, 641, 220});
    tbElpsEdtClose = button(sPnElps, "tbElpsEdtClose", "Close", {569, 454, 80, 28});
}

void TBinEdt::showEditionPictures(bool zarel) {
    const QList<QPixmap> images = BinEditorButtonImages(zarel);
    for (QPushButton* b : {tbBinEdtAdd, tbElpsEdtAdd}) b->setIcon(QIcon(images[0]));
    for (QPushButton* b : {tbBinEdtModify, tbElpsEdtModify}) b->setIcon(QIcon(images[3]));
    for (QPushButton* b : {tbBinEdtDelete, tbElpsEdtDelete}) b->setIcon(QIcon(images[4]));
    sImage1->setPixmap(picture(sImage1, false, false));
    sImage2->setPixmap(picture(sImage2, true, false));
    sImage3->setPixmap(picture(sImage3, false, true));
    sImage4->setPixmap(picture(sImage4, true, true));
    sImage1->setVisible(!zarel);
    sImage2->setVisible(!zarel);
    sImage3->setVisible(zarel);
    sImage4->setVisible(zarel);
}

// Component order of the form texts.
void TBinEdt::listComponents() {
    // Each widget is recorded with a class-name string; FormShow hands this list to
    // ApplyFormTexts, so a new widget needs an entry here at its place in the order.
    const auto add = [this](QObject* o, const char* cls) {
        components_.push_back({o, QString::fromLatin1(cls)});
    };
    add(sPnBIN, "TsPanel");
    add(gbBinEdt, "TGroupBox");
    add(lbBinEdtTitle, "TLabel");
    add(edtTitle, "TEdit");
    add(lbBinEdtPtName, "TLabel");
    add(edtName, "TEdit");
    for (int i = 0; i < 4; ++i) {
        add(lbBinEdtPt[i], "TLabel");
        add(lbX[i], "TLabel");
        add(Edits[2 * i], "TEdit");
        add(lbY[i], "TLabel");
        add(Edits[2 * i + 1], "TEdit");
    }
    add(tbBinEdtAdd, "TButton");
    add(tbBinEdtModify, "TButton");
    add(tbBinEdtDelete, "TButton");
    add(sChkBinEdtOverlap, "TsCheckBox");
    add(sgBinTlb, "TsStringGrid");
    add(tbBinEdtClose, "TButton");
    add(sPnElps, "TsPanel");
    add(gbElpsEdt, "TGroupBox");
    for (QLabel* l : {lbElpsName, lbElpsX, lbElpsY, lbElpsA, lbElpsB, lbElpsAngle})
        add(l, "TLabel");
    for (QLineEdit* e : {edtElpsName, edtElpsX, edtElpsY, edtElpsA, edtElpsB, edtElpsAngle})
        add(e, "TEdit");
    add(tbElpsEdtAdd, "TButton");
    add(tbElpsEdtModify, "TButton");
    add(tbElpsEdtDelete, "TButton");
    add(sgElpsTlb, "TsStringGrid");
    add(tbElpsEdtClose, "TButton");
}

void TBinEdt::connectControls() {
    // The title follows every change of its edit.
    connect(edtTitle, &QLineEdit::textChanged, this,
            [this](const QString& text) { table_.Title = toU16(text); });
    connect(tbBinEdtAdd, &QPushButton::clicked, this, [this] { tbBinEdtAddClick(); });
    connect(tbBinEdtModify, &QPushButton::clicked, this, [this] { tbBinEdtModifyClick(); });
    connect(tbBinEdtDelete, &QPushButton::clicked, this, [this] { tbBinEdtDeleteClick(); });
    connect(tbElpsEdtAdd, &QPushButton::clicked, this, [this] { tbElpsEdtAddClick(); });
    connect(tbElpsEdtModify, &QPushButton::clicked, this, [this] { tbElpsEdtModifyClick(); });
    connect(tbElpsEdtDelete, &QPushButton::clicked, this, [this] { tbElpsEdtDeleteClick(); });
    connect(sChkBinEdtOverlap, &QCheckBox::clicked, this, [this] { sChkBinEdtOverlapClick(); });
    connect(tbBinEdtClose, &QPushButton::clicked, this, [this] { tbBinEdtCloseClick(); });
    connect(tbElpsEdtClose, &QPushButton::clicked, this, [this] { tbElpsEdtCloseClick(); });
    // The grids count rows from 0 and the table from 1, hence row + 1 here and in every handler
    // below.
    connect(sgBinTlb, &QTableWidget::cellClicked, this,
            [this](int row, int) { sgBinTlbClick(row + 1); });
    connect(sgElpsTlb, &QTableWidget::cellClicked, this,
            [this](int row, int) { sgElpsTlbClick(row + 1); });
    // A drag or a key that moves a grid's current row shows that row as a
    // click on it does; the grids' own refills move nothing shown.
    connect(sgBinTlb, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int before, int) {
                // refilling_ is true while RefreshBinGrid or RefreshEllipseGrid runs, so a row
                // change caused by setRowCount does not overwrite the edits. A row of -1 (no
                // current cell) or an unchanged row is also ignored.
                if (!refilling_ && row >= 0 && row != before) sgBinTlbClick(row + 1);
            });
    connect(sgElpsTlb, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int before, int) {
                if (!refilling_ && row >= 0 && row != before) sgElpsTlbClick(row + 1);
            });
    // The filter watches the viewports, because mouse events over the cells reach the viewport and
    // not the table widget.
    sgBinTlb->viewport()->installEventFilter(this);
    sgElpsTlb->viewport()->installEventFilter(this);
}

void TBinEdt::ShowPanel(bool ellipses) {
    sPnBIN->setVisible(!ellipses);
    sPnElps->setVisible(ellipses);
}

// Returns QDialog::Accepted whatever exec returned; closeDialog ends the dialog with Accepted as
// well.
int TBinEdt::ShowModal() {
    exec();
    return QDialog::Accepted;
}

// Both grids are refilled so their numbers appear with the new separator.
void TBinEdt::SetDecimalSeparator(char separator) {
    table_.DecimalSeparator = separator;
    RefreshBinGrid();
    RefreshEllipseGrid();
}

// The edit is set only when its text differs, because setting it fires textChanged, which writes
// the title back into table_. The grids are refilled even when Load fails, and Load's result is
// returned.
bool TBinEdt::LoadBinFile(const QString& path) {
    const bool ok = table_.Load(path.toStdU16String());
    const QString title = fromU16(table_.Title);
    if (edtTitle->text() != title) edtTitle->setText(title);
    RefreshBinGrid();
    RefreshEllipseGrid();
    return ok;
}

// Writes the spans it is given, not the table's own lists, so the caller decides what is saved;
// table_ supplies the title and separator.
bool TBinEdt::SaveBinFile(const QString& path, std::span<const TBinQuad> bins,
                          std::span<const TBinEllipse> ellipses) {
    return table_.Save(path.toStdU16String(), bins, ellipses);
}

void TBinEdt::FormShow() {
    ApplyFormTexts(BinEditorTexts(), this, components_, langFile_, languageCode_);
}

// The form texts are applied before the base class shows the dialog, so the first frame already
// shows them.
void TBinEdt::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// A notice of kind None shows no box. Keys are turned into text through messageText_.
void TBinEdt::showNotice(const TBinEditNotice& notice) {
    if (notice.kind == TBinEditNotice::None) return;
    const QString text = BinEditNoticeText(
        notice, [this](const QString& key) { return DialogMessage(messageText_, key); });
    // A key's box shows the key's kind; a literal text informs; a missing
    // title or a wrong ellipse name warns.
    const TMessageBoxes::Kind kind =
        notice.kind == TBinEditNotice::Key       ? MessageKind(QString::fromLatin1(notice.Text))
        : notice.kind == TBinEditNotice::Literal ? TMessageBoxes::Information
                                                 : TMessageBoxes::Warning;
    MessageBoxes().Show(kind, text);
}

// The title (Edits[8]) is not part of these texts; it reaches table_ only through the textChanged
// connection.
TBinEditTexts TBinEdt::binEdits() const {
    TBinEditTexts edits;
    edits.Name = toU16(edtName->text());
    for (int i = 0; i < 8; ++i)
        edits.Corners[static_cast<std::size_t>(i)] = toU16(Edits[i]->text());
    return edits;
}

void TBinEdt::setBinEdits(const TBinEditTexts& edits) {
    edtName->setText(fromU16(edits.Name));
    for (int i = 0; i < 8; ++i)
        Edits[i]->setText(fromU16(edits.Corners[static_cast<std::size_t>(i)]));
}

BinEllipseTexts TBinEdt::ellipseEdits() const {
    return {toU16(edtElpsName->text()), toU16(edtElpsX->text()), toU16(edtElpsY->text()),
            toU16(edtElpsA->text()),    toU16(edtElpsB->text()), toU16(edtElpsAngle->text())};
}

void TBinEdt::setEllipseEdits(const BinEllipseTexts& edits) {
    edtElpsName->setText(fromU16(edits.Name));
    edtElpsX->setText(fromU16(edits.X));
    edtElpsY->setText(fromU16(edits.Y));
    edtElpsA->setText(fromU16(edits.A));
    edtElpsB->setText(fromU16(edits.B));
    edtElpsAngle->setText(fromU16(edits.Angle));
}

void TBinEdt::tbBinEdtAddClick() { binAction(&TBinEditorTable::AddBin); }
void TBinEdt::tbBinEdtModifyClick() { binAction(&TBinEditorTable::ModifyBin); }
void TBinEdt::tbBinEdtDeleteClick() { binAction(&TBinEditorTable::RemoveMarkedBins); }
void TBinEdt::tbElpsEdtAddClick() { ellipseAction(&TBinEditorTable::AddEllipse); }
void TBinEdt::tbElpsEdtModifyClick() { ellipseAction(&TBinEditorTable::ModifyEllipse); }
void TBinEdt::tbElpsEdtDeleteClick() { ellipseAction(&TBinEditorTable::RemoveMarkedEllipses); }

// The table may rewrite the texts it is given (a reordered set of corners, or empty edits after a
// change), so they are always written back, even when nothing changed.
void TBinEdt::binAction(TBinEditNotice (TBinEditorTable::*action)(TBinEditTexts&)) {
    TBinEditTexts edits = binEdits();
    const TBinEditNotice notice = (table_.*action)(edits);
    setBinEdits(edits);  // a repaired corner order, or empty after a change
    if (notice.Changed) RefreshBinGrid();
    showNotice(notice);
}

void TBinEdt::ellipseAction(TBinEditNotice (TBinEditorTable::*action)(BinEllipseTexts&)) {
    BinEllipseTexts edits = ellipseEdits();
    const TBinEditNotice notice = (table_.*action)(edits);
    setEllipseEdits(edits);  // the plain name, or empty after a change
    if (notice.Changed) RefreshEllipseGrid();
    showNotice(notice);
}

// Runs on clicked, after the box has toggled, so isChecked is already the new state.
void TBinEdt::sChkBinEdtOverlapClick() { table_.OverlapAllowed = sChkBinEdtOverlap->isChecked(); }

void TBinEdt::sgBinTlbClick(int row) {
    // For a row with no texts the optional is empty and the edits stay as they were.
    if (const std::optional<TBinEditTexts> edits = table_.BinRowEdits(row)) setBinEdits(*edits);
}

void TBinEdt::sgElpsTlbClick(int row) {
    if (const std::optional<BinEllipseTexts> edits = table_.EllipseRowEdits(row))
        setEllipseEdits(*edits);
}

void TBinEdt::sgBinTlbMouseUp(int row, int column) {
    // The table acts on the release first; then, for a mark cell of a valid row, the check box is
    // redrawn from the bin's DeleteMark, so it always shows the table's state, not the click's.
    const TBinEditNotice notice = table_.ReleaseOnBinGrid(row, column);
    if (IsMarkCell(row, column, Bins().size()))
        setMarkCell(sgBinTlb, row - 1, Bins()[static_cast<std::size_t>(row - 1)].DeleteMark != 0);
    showNotice(notice);
}

void TBinEdt::sgElpsTlbMouseUp(int row, int column) {
    const TBinEditNotice notice = table_.ReleaseOnEllipseGrid(row, column);
    if (IsMarkCell(row, column, Ellipses().size()))
        setMarkCell(sgElpsTlb, row - 1,
                    Ellipses()[static_cast<std::size_t>(row - 1)].DeleteMark != 0);
    showNotice(notice);
}

// A release over a cell is passed to the matching MouseUp handler with a 1-based row. The base
// result is returned, so the grid still handles the event itself (selection and cellClicked).
bool TBinEdt::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QTableWidget* g : {sgBinTlb, sgElpsTlb}) {
            if (watched != g->viewport()) continue;
            const QModelIndex index =
                g->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (index.isValid()) {
                if (g == sgBinTlb)
                    sgBinTlbMouseUp(index.row() + 1, index.column());
                else
                    sgElpsTlbMouseUp(index.row() + 1, index.column());
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The mark item is created once per cell; later calls only change its check state.
void TBinEdt::setMarkCell(QTableWidget* g, int tableRow, bool marked) {
    QTableWidgetItem* item = g->item(tableRow, 1);
    if (!item) {
        // The mark cell: black, with a check box drawn over it.
        item = cell(QString());
        item->setBackground(Qt::black);
        g->setItem(tableRow, 1, item);
    }
    item->setData(Qt::CheckStateRole, marked ? Qt::Checked : Qt::Unchecked);
}

void TBinEdt::RefreshBinGrid() {
    // QScopedValueRollback sets refilling_ for the refill and restores it at scope end, even on an
    // early exit.
    const QScopedValueRollback refilling(refilling_, true);
    const auto& bins = Bins();
    sgBinTlb->setRowCount(static_cast<int>(bins.size()));
    for (int r = 0; r < static_cast<int>(bins.size()); ++r) {
        // The grid row shows what a click on it puts into the edits.
        const TBinEditTexts texts = *table_.BinRowEdits(r + 1);
        sgBinTlb->setItem(r, 0, cell(fromU16(texts.Name)));
        setMarkCell(sgBinTlb, r, bins[static_cast<std::size_t>(r)].DeleteMark != 0);
        for (int c = 0; c < 8; ++c)
            sgBinTlb->setItem(r, c + 2, cell(fromU16(texts.Corners[static_cast<std::size_t>(c)])));
    }
}

void TBinEdt::RefreshEllipseGrid() {
    const QScopedValueRollback refilling(refilling_, true);
    const auto& ellipses = Ellipses();
    sgElpsTlb->setRowCount(static_cast<int>(ellipses.size()));
    for (int r = 0; r < static_cast<int>(ellipses.size()); ++r) {
        const BinEllipseTexts texts = *table_.EllipseRowEdits(r + 1);
        sgElpsTlb->setItem(r, 0, cell(fromU16(texts.Name)));
        setMarkCell(sgElpsTlb, r, ellipses[static_cast<std::size_t>(r)].DeleteMark != 0);
        // Columns from 2 onward are x, y, a, b and angle, in the header's order.
        int c = 2;
        for (const std::u16string* text : {&texts.X, &texts.Y, &texts.A, &texts.B, &texts.Angle})
            sgElpsTlb->setItem(r, c++, cell(fromU16(*text)));
    }
}

// Clears the point name and the eight corner edits, not the title.
void TBinEdt::ClearBinEdits() {
    edtName->clear();
    for (int i = 0; i < 8; ++i) Edits[i]->clear();
}

void TBinEdt::ClearEllipseEdits() { setEllipseEdits({}); }

// Only the bin panel's Close refuses while CheckBinTitle reports a notice; the ellipse panel's
// Close and reject end without that check.
void TBinEdt::tbBinEdtCloseClick() {
    const TBinEditNotice notice = CheckBinTitle(table_.Title);
    if (notice.kind != TBinEditNotice::None) {
        showNotice(notice);
        return;
    }
    closeDialog();
}

void TBinEdt::tbElpsEdtCloseClick() { closeDialog(); }

// Escape and the window's close button also end here, so the dialog never ends Rejected and the
// title is always recorded.
void TBinEdt::reject() { closeDialog(); }

void TBinEdt::closeDialog() {
    // titleResult_ keeps the table's title when the dialog ends, for the caller to read.
    titleResult_ = fromU16(table_.Title);
    done(QDialog::Accepted);
}
