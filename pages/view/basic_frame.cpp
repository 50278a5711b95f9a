/*
 * Builds a five-row grid of name labels beside dark sunken panels holding large white value
 * labels, and fills them from one measurement item. SetNames stores the names in names_. showNames
 * rewrites LUX/Lv in names_ for the naming and sets the labels, putting the band caption on the
 * PFD-custom row. ShowValues then writes each value through the basic rules. The current item and
 * the naming of the last ShowItem are kept, so a click on the PFD-custom name, caught by the event
 * filter, can open the band dialog and redraw with the new band.
 */
#include "pages/view/basic_frame.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>

#include "app/store/quantity_text.h"
#include "app/store/sp_tank_q.h"
#include "app/window/run_guarded.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/omlex_bset.h"
#include "dialogs/plant_dialogs.h"
#include "pages/view/basic_rules.h"

namespace {

// Background of the five value panels; the value labels are painted white so they read against it.
const QColor kDark(0x3B, 0x3B, 0x3B);

void SetPointSize(QLabel* label, int size) {
    QFont f = label->font();
    f.setPointSize(size);
    label->setFont(f);
}

}  // namespace

TfrmBasic::TfrmBasic(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmBasic"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Row i holds name label slName[i] in column 0, and panel sPanel[i] with value label
    // slValue[i] in column 1; the object names count from 1.
    for (int i = 0; i < 5; ++i) {
        QLabel* name = new QLabel(this);
        name->setObjectName(QStringLiteral("slName%1").arg(i + 1));
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The frame filters the name labels' events, so a mouse release on one reaches eventFilter
        // and counts as a click.
        name->installEventFilter(this);
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("sPanel1%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAutoFillBackground(true);
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, kDark);
        panel->setPalette(pal);
        auto* inner = new QHBoxLayout(panel);
        inner->setContentsMargins(6, 2, 6, 2);
        QLabel* value = new QLabel(QStringLiteral("0"), panel);
        value->setObjectName(QStringLiteral("slValue%1").arg(i + 1));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette vp = value->palette();
        vp.setColor(QPalette::WindowText, Qt::white);
        value->setPalette(vp);
        SetPointSize(value, 18);
        inner->addWidget(value);
        grid->addWidget(name, i, 0);
        grid->addWidget(panel, i, 1);
        slName[static_cast<size_t>(i)] = name;
        slValue[static_cast<size_t>(i)] = value;
        sPanel[static_cast<size_t>(i)] = panel;
    }
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    // A default column setup exists from construction, so ColumnSetup() can dereference
    // columnSetup_ before any SetColumnSetup call.
    columnSetup_ = std::make_unique<TOmlexBSet>();
    columnSetup_->Hide();
    // Without the shared dialog this does nothing, and slNameClick still redraws afterwards.
    EditBand = [](TSPTankItem* item) {
        if (!PPFDSET) return;
        PPFDSET->TargetItem = item;
        PPFDSET->ShowModal();
    };
}

TfrmBasic::~TfrmBasic() = default;

void TfrmBasic::SetColumnSetup(std::unique_ptr<TColumnSetupDialog> dialog) {
    // A null dialog is ignored, so columnSetup_ never becomes null.
    if (dialog) columnSetup_ = std::move(dialog);
}

void TfrmBasic::SetNames(const QStringList& names) {
    for (int i = 0; i < 5; ++i) {
        // QStringList::value gives an empty string past the list's end, so a list of three names
        // leaves rows 4 and 5 empty.
        names_[static_cast<size_t>(i)] = names.value(i);
        slName[static_cast<size_t>(i)]->setText(names_[static_cast<size_t>(i)]);
    }
    FitNameFonts();
}

void TfrmBasic::Reset() {
    item_ = nullptr;
    FitNameFonts();
    for (QLabel* v : slValue) v->setText(QStringLiteral("0"));
}

void TfrmBasic::FitNameFonts() {
    // The PFD-custom caption fits as its name does.
    for (size_t i = 0; i < 5; ++i) SetPointSize(slName[i], NameFontSize(names_[i]));
}

bool TfrmBasic::IsCustomPfdName(int i) const {
    // i counts from 1; an i outside 1..5 gives false instead of indexing out of range.
    return i >= 1 && i <= 5 && ::IsCustomPfdName(names_[static_cast<size_t>(i - 1)]);
}

void TfrmBasic::ShowItem(TSPTankItem* item, bool illuminance) {
    item_ = item;
    illuminance_ = illuminance;
    // With an item, ShowValues renames by the item's own kind instead, so the names are set once
    // either way.
    if (!item) showNames(illuminance);
    ShowValues(item);
}

void TfrmBasic::showNames(bool illuminance) {
    const TPfdBand band = TPPFDSET::Band();
    for (int i = 1; i <= 5; ++i) {
        QString& name = names_[static_cast<size_t>(i - 1)];
        // The rename is written back into names_, so Name(i), FitNameFonts and later calls see LUX
        // or Lv as last shown.
        name = NameForNaming(name, illuminance);
        slName[static_cast<size_t>(i - 1)]->setText(
            IsCustomPfdName(i) ? PfdCustomCaption(band.FirstNm, band.LastNm) : name);
    }
}

void TfrmBasic::ShowValues(const TSPTankItem* item) {
    if (item) showNames(ItemIlluminance(item, illuminance_));
    // One decimal separator, taken from the default locale, serves all five rows.
    const char sep = DecimalSeparatorOf(QLocale());
    for (int i = 1; i <= 5; ++i) {
        QLabel* value = slValue[static_cast<size_t>(i - 1)];
        if (IsCustomPfdName(i)) {
            // The caption is no quantity name: the value has no unit.
            std::string text;
            // The text is asked for under the fixed quantity name, and the not-available mark
            // becomes N/A with no unit added.
            QuantityValueText(u"PFD-custom", item, text, sep);
            value->setText(IsNotAvailableText(text) ? QStringLiteral("N/A")
                                                    : QString::fromStdString(text));
        } else {
            value->setText(BasicValueText(names_[static_cast<size_t>(i - 1)], item, sep));
        }
    }
}

void TfrmBasic::slNameClick(int i) {
    if (!IsCustomPfdName(i)) return;
    if (EditBand) EditBand(item_);
    // Redraws with the band the dialog may have changed, in the naming of the last ShowItem; the
    // current item stays.
    ShowItem(item_, illuminance_);
}

bool TfrmBasic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 5; ++i) {
            if (watched == slName[static_cast<size_t>(i)]) {
                // slNameClick counts labels from 1, hence i + 1. The release is consumed, so the
                // label does not handle it itself.
                RunGuarded([this, i] { slNameClick(i + 1); });
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
