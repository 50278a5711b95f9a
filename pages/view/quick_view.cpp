/*
 * Builds the quick view: radio buttons pick one of four panels stacked in one grid cell, each
 * filled by the BASIC, CRI, GAI or radar frame. ShowItem gives a measurement to the BASIC frame,
 * binds it to the radar, marks every chart out of date in rules_ and draws only the chart in view.
 * SelectPanel draws an out-of-date chart when it comes into view. ForgetItem must run before an
 * item is freed, so that no panel keeps it. The list button reopens the column setup, then shows
 * the data list's current row again under the new names.
 */
#include "pages/view/quick_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "app/settings/app_paths.h"
#include "app/settings/sp_lang.h"
#include "app/store/data_table.h"
#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
#include "app/window/run_guarded.h"
#include "dialogs/column_settings.h"
#include "pages/cri/cri_bar_frame.h"
#include "pages/cri/cri_radar_frame.h"
#include "pages/cri/gai_frame.h"
#include "pages/view/basic_frame.h"
#include "pages/view/basic_rules.h"

namespace {

constexpr int kBasicKind = 1;

// The "list" picture of the column-setup button: three lines with bullets.
QIcon ListIcon() {
    // On the 24x24 picture the rows sit at y 5, 11 and 17, each a 3x3 bullet at x 3 and a 12x3
    // line from x 9 to 21.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    // Light on the page's dark grey, so the button shows without hovering.
    p.setBrush(Qt::white);
    for (int row = 0; row < 3; ++row) {
        p.drawRect(3, 5 + row * 6, 3, 3);
        p.drawRect(9, 5 + row * 6, 12, 3);
    }
    return QIcon(pm);
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QRadioButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

TfrmQuickView::TfrmQuickView(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmQuickView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    srbBASIC = Radio(this, "srbBASIC", "BASIC");
    srbBASIC->setChecked(true);
    srbCRI = Radio(this, "srbCRI", "CRI");
    srbCIR2 = Radio(this, "srbCIR2", "CRI PIE");
    srbGAI = Radio(this, "srbGAI", "GAI/CRI");
    srbGAI->hide();  // the view page shows it
    fk = Radio(this, "fk", "TM30");
    fk->hide();
    sButton1 = new QPushButton(QStringLiteral("+"), this);
    sButton2 = new QPushButton(QStringLiteral("-"), this);
    sButton3 = new QPushButton(QStringLiteral("fit"), this);
    // Numbers the hidden buttons sButton1, sButton2 and sButton3 in the order listed.
    int n = 1;
    for (QPushButton* b : {sButton1, sButton2, sButton3}) {
        b->setObjectName(QStringLiteral("sButton%1").arg(n++));
        b->hide();
    }
    ssbBASIClist = new QToolButton(this);
    ssbBASIClist->setObjectName(QStringLiteral("ssbBASIClist"));
    ssbBASIClist->setToolTip(QStringLiteral("Set the BASIC features"));
    ssbBASIClist->setIcon(ListIcon());
    ssbBASIClist->setIconSize(QSize(24, 24));
    ssbBASIClist->setAutoRaise(true);
    for (QWidget* w : std::initializer_list<QWidget*>{srbBASIC, srbCRI, srbCIR2, srbGAI, fk,
                                                      sButton1, sButton2, sButton3})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(ssbBASIClist);
    layout->addLayout(bar);

    // The four panels fill one place; one is shown.
    auto* place = new QWidget(this);
    auto* stack = new QGridLayout(place);
    stack->setContentsMargins(0, 0, 0, 0);
    // Every panel goes into cell (0, 0) of the same grid and starts hidden, so showing one panel
    // and hiding the rest switches the view.
    const auto panel = [&](const char* name, QWidget* frame, const char* frameName) {
        auto* p = new QWidget(place);
        p->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        frame->setParent(p);
        frame->setObjectName(QString::fromLatin1(frameName));
        l->addWidget(frame);
        stack->addWidget(p, 0, 0);
        p->hide();
        return p;
    };
    frmBasic1 = new TfrmBasic;
    frmCRI1 = new TfrmCRI;
    frmGAI1 = new TfrmGAI;
    TfrmCRI21 = new TTfrmCRI2;
    plBasic = panel("plBasic", frmBasic1, "frmBasic1");
    plCRI = panel("plCRI", frmCRI1, "frmCRI1");
    plGAI = panel("plGAI", frmGAI1, "frmGAI1");
    plCRI2 = panel("plCRI2", TfrmCRI21, "TfrmCRI21");
    plBasic->show();
    layout->addWidget(place, 1);

    // Each handler runs through RunGuarded, so what it throws is handled there and does not reach
    // Qt's event loop.
    const auto guarded = [](auto f) { return [f] { RunGuarded(f); }; };
    connect(srbBASIC, &QRadioButton::clicked, this, guarded([this] { SelectPanel(0); }));
    connect(srbCRI, &QRadioButton::clicked, this, guarded([this] { SelectPanel(1); }));
    connect(srbGAI, &QRadioButton::clicked, this, guarded([this] { srbGAIClick(); }));
    // Kind 3 is none of 1, 2 or 4, so rules_ maps it to BASIC and this button shows the BASIC
    // panel.
    connect(fk, &QRadioButton::clicked, this, guarded([this] { SelectPanel(3); }));
    connect(srbCIR2, &QRadioButton::clicked, this, guarded([this] { SelectPanel(4); }));
    connect(ssbBASIClist, &QToolButton::clicked, this, guarded([this] { ssbBASIClistClick(); }));

    // Runs last because LoadColumns falls back on frmBasic1's names, so that frame must already
    // exist.
    LoadColumns(true);
}

TfrmQuickView::~TfrmQuickView() = default;

QString TfrmQuickView::message(const char* key) const {
    const QString k = QString::fromLatin1(key);
    // Without a language holder the message is looked up with no holder and the code "ENG".
    return lang_ ? lang_->GetMessage(k) : LanguageMessage(nullptr, k, QStringLiteral("ENG"));
}

void TfrmQuickView::Bind(TSPTankQMgr* list, TSpLang* lang) {
    list_ = list;
    lang_ = lang;
    ResetPanels();
}

void TfrmQuickView::ResetPanels() {
    frmBasic1->Reset();
    frmCRI1->ClearCRI();
    frmGAI1->ClearGAI();
    // The radar keeps its item to draw on resize: it lets go here, so that
    // a reset list can free its items.
    TfrmCRI21->ShowItem(nullptr);
    current_ = nullptr;
    // Clears the out-of-date marks, so panels just reset are not redrawn with an item that is
    // gone.
    rules_.Reset();
}

void TfrmQuickView::SetDevice(bool illuminance, bool special, const QByteArray* modelName) {
    illuminance_ = illuminance;
    special_ = special;
    // hasDevice_ keeps a missing instrument apart from an empty model name. The copy is what the
    // column setup later gets a pointer to.
    hasDevice_ = modelName != nullptr;
    deviceModel_ = modelName ? *modelName : QByteArray();
    LoadColumns(illuminance);
}

void TfrmQuickView::ShowItemByName(const QString& name) {
    ShowItem(list_ ? list_->FindByName(name) : nullptr, illuminance_);
}

void TfrmQuickView::ShowItem(TSPTankItem* item, bool illuminance) {
    current_ = item;
    frmBasic1->ShowItem(item, illuminance);
    // A chart panel draws the item when it is shown, a hidden one when it is
    // selected: a continuous capture redraws only the panel in view.
    TfrmCRI21->BindItem(item);
    // Marks all three charts out of date; refreshPanels then draws only the one in view, and the
    // others wait until they are selected.
    rules_.ItemShown();
    refreshPanels(false);
}

void TfrmQuickView::refreshPanels(bool all) {
    const TQuickCharts draw = rules_.TakeCharts(all);
    // Index 0 is the CRI bars, 1 the GAI chart and 2 the radar, the order TakeCharts uses.
    if (draw[0]) frmCRI1->ShowCRI(current_);
    if (draw[1]) frmGAI1->ShowGAI(current_);
    if (draw[2]) TfrmCRI21->DrawRadar();
}

void TfrmQuickView::ForgetItem(const TSPTankItem* item) {
    if (!item) return;
    // The hidden panels keep what the item showed, as the shown ones do.
    if (current_ == item) refreshPanels(true);
    if (TfrmCRI21->BoundItem() == item) TfrmCRI21->ShowItem(nullptr);
    if (current_ == item) current_ = nullptr;
    if (frmBasic1->CurrentItem() == item) frmBasic1->ShowItem(nullptr, illuminance_);
}

void TfrmQuickView::SelectPanel(int kind) {
    rules_.Select(kind);
    const std::array<QWidget*, 4> panels{plBasic, plCRI, plGAI, plCRI2};
    for (QWidget* p : panels) p->hide();
    // The panel enum runs Basic, Cri, Gai, CriPie, so its value indexes plBasic, plCRI, plGAI and
    // plCRI2 in that order.
    panels[static_cast<std::size_t>(rules_.Shown())]->show();
    refreshPanels(false);
}

void TfrmQuickView::srbGAIClick() {
    SelectPanel(2);
    // SelectPanel comes first, so the panel is shown and any out-of-date chart is drawn before the
    // reference is drawn.
    frmGAI1->DrawReference();
}

void TfrmQuickView::ShowValuesByName(const QString& name) {
    const TSPTankItem* item = list_ ? list_->FindByName(name) : nullptr;
    frmBasic1->ShowValues(item);
}

void TfrmQuickView::LoadColumns(bool illuminance) {
    const TColumnKind* kind = FindColumnKind(kBasicKind);
    const std::uint8_t flag = illuminance ? 1 : 0;
    const TColumnRead read = ReadColumnSection(kind->Section, kind->Defaults, &flag);
    // With no settings folder the names stay as they are and nothing is reported.
    if (read.State == TColumnRead::NoFolder) return;
    if (read.State == TColumnRead::Unreadable) {
        ShowFileProblemOnce(SettingsFilePath(), message("M_CAN_OPEN_INI_FILE"));
        return;
    }
    QStringList names;
    // Fills five names: for example, with three read names the fourth and fifth keep frmBasic1's
    // current names 3 and 4.
    for (int i = 0; i < 5; ++i)
        names << (i < read.Names.size() ? read.Names[i] : frmBasic1->Name(i));
    frmBasic1->SetNames(names);
}

void TfrmQuickView::ssbBASIClistClick() {
    TColumnSetupDialog& setup = frmBasic1->ColumnSetup();
    setup.SetupKind(kBasicKind);
    setup.SetDeviceItems(kBasicKind, illuminance_, hasDevice_ ? &deviceModel_ : nullptr, special_);
    setup.ShowModal();
    // Nothing is reloaded unless the dialog reports a commit.
    if (!setup.TakeCommitFlag()) return;
    LoadColumns(illuminance_);
    if (!dataSet_) return;
    // Prefers the grid's highlighted row over the data set's own current row. A row of -1 or past
    // the end shows nothing.
    const int row = currentRow_ ? currentRow_() : dataSet_->CurrentRow();
    if (row >= 0 && row < dataSet_->RowCount())
        ShowValuesByName(dataSet_->Value(row, u"Name").toString());
}
