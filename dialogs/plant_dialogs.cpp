/*
 * Two small dialogs with hand-drawn tick and cross buttons on a dark background. TPlantSet offers
 * five plant curves as radio buttons and leaves the chosen id, or -1, in SelectedCurve. TPPFDSET
 * takes a band of whole nanometres and checks it with CheckPfdBand against the spectrum of a tank
 * item's result. If the band is accepted, it becomes the band in force, is applied to that result,
 * and RangeChanged is set. Both dialogs close with done(1), so callers read those fields rather
 * than the dialog result.
 */
#include "dialogs/plant_dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <cstdint>

#include "app/settings/pfd_band.h"
#include "app/settings/sp_lang.h"
#include "app/store/number_check.h"
#include "app/store/sp_tank_q.h"
#include "app/window/message_boxes.h"
#include "colour/records.h"
#include "dialogs/pfd_band_rules.h"

namespace {

// The "check" and "cancel" pictures, drawn here.
QIcon buttonImage(bool check) {
    // A transparent 24 x 24 pixmap: `check` draws a tick, otherwise a cross, each in its own pen
    // colour.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(check ? QColor(0x30, 0xB0, 0x40) : QColor(0xD0, 0x30, 0x30), 3, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    if (check) {
        p.drawPolyline(QPolygon({QPoint(4, 13), QPoint(10, 19), QPoint(20, 6)}));
    } else {
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
    }
    return QIcon(pixmap);
}

QToolButton* imageButton(QWidget* parent, const char* name, bool check, QRect where) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(buttonImage(check));
    b->setIconSize(QSize(24, 24));
    b->setGeometry(where);
    return b;
}

void darkBackground(QWidget* w) {
    // Auto-fill is needed for the Window colour to paint the background; the font is inherited by
    // the children.
    w->setAutoFillBackground(true);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, QColor(59, 59, 59));
    palette.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(palette);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    w->setFont(font);
}

}  // namespace

TPlantSet::TPlantSet(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("PlantSet"));
    setWindowTitle(QStringLiteral("PlantSet"));
    setFixedSize(444, 272);
    darkBackground(this);
    radgPlant = new QGroupBox(QStringLiteral("Select"), this);
    radgPlant->setObjectName(QStringLiteral("radgPlant"));
    radgPlant->setGeometry(12, 10, 420, 200);
    plantItems = new QButtonGroup(this);
    const char* items[] = {"Chlorophyll A", "Chlorophyll B", "Beta-carotene", "Phytochrome A - red",
                           "Phytochrome A - far red"};
    // Two columns, filled top to bottom.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(items[i]), radgPlant);
        // i / 3 picks the column and i % 3 the row. Items 0 to 2 run down the left at y 30, 80 and
        // 130, and items 3 and 4 run down the right at x 219.
        b->setGeometry(14 + (i / 3) * 205, 30 + (i % 3) * 50, 200, 26);
        // The button id is its index into `items`, which is what SelectedCurve receives.
        plantItems->addButton(b, i);
    }
    btok = imageButton(this, "btok", true, {320, 222, 50, 38});
    btclose = imageButton(this, "btclose", false, {380, 222, 50, 38});
    connect(btok, &QToolButton::clicked, this, [this] { btokClick(); });
    connect(btclose, &QToolButton::clicked, this, [this] { btcloseClick(); });
    hide();
}

// checkedId gives -1 when no button is checked, so OK without a choice also stores -1.
void TPlantSet::StoreSelection() { SelectedCurve = plantItems->checkedId(); }

void TPlantSet::btokClick() {
    StoreSelection();
    done(1);
}

void TPlantSet::btcloseClick() {
    // Close stores -1 whatever is checked.
    SelectedCurve = -1;
    done(1);
}

TPPFDSET::TPPFDSET(QWidget* owner, QRect mainWindow, TMessageText messages)
    : QDialog(owner), messages_(std::move(messages)) {
    setObjectName(QStringLiteral("PPFDSET"));
    setWindowTitle(QStringLiteral("PFD-custom Range"));
    setFixedSize(277, 85);
    darkBackground(this);
    // The start and end edits begin at 380 and 780.
    edppfstart = new QLineEdit(QStringLiteral("380"), this);
    edppfstart->setObjectName(QStringLiteral("edppfstart"));
    edppfstart->setAlignment(Qt::AlignCenter);
    edppfstart->setGeometry(12, 14, 100, 24);
    Label1 = new QLabel(QStringLiteral("~"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(112, 14, 40, 24);
    edppfend = new QLineEdit(QStringLiteral("780"), this);
    edppfend->setObjectName(QStringLiteral("edppfend"));
    edppfend->setAlignment(Qt::AlignCenter);
    edppfend->setGeometry(152, 14, 100, 24);
    btppfrangeok = imageButton(this, "btppfrangeok", true, {160, 46, 40, 32});
    btppfrangerng = imageButton(this, "btppfrangerng", false, {212, 46, 40, 32});
    connect(btppfrangeok, &QToolButton::clicked, this, [this] { btppfrangeokClick(); });
    connect(btppfrangerng, &QToolButton::clicked, this, [this] { btppfrangerngClick(); });
    // Enter in either edit is OK.
    for (QLineEdit* edit : {edppfstart, edppfend})
        connect(edit, &QLineEdit::returnPressed, this, [this] { btppfrangeokClick(); });
    // Puts the dialog's top-left corner, not its centre, at the main window's centre. For example,
    // a rectangle at (100, 50) sized 800 x 600 moves it to (500, 350). A null rectangle leaves
    // placement to Qt.
    if (!mainWindow.isNull())
        move(mainWindow.left() + mainWindow.width() / 2,
             mainWindow.top() + mainWindow.height() / 2);
    hide();
}

// Band and SetBand both go through the program-wide band in force, not a copy held by the dialog.
TPfdBand TPPFDSET::Band() { return PfdBandInForce(); }

void TPPFDSET::SetBand(int startNm, int endNm) { SetPfdBandInForce({startNm, endNm}); }

void TPPFDSET::ApplyRange(TSPTankItem* item) {
    // Without an item, result or spectrum it returns at once: no message, no stored band, and the
    // dialog stays open.
    if (!item || !item->Result || !item->Result->Spectrum) return;
    TMeasureResult* result = item->Result;
    // Examples against a 380..780 spectrum: "400" and "700" are accepted, "400.5" is NotWhole,
    // "abc" is NotANumber, a start of "300" is OutOfSpectrum, and "700" then "400" is Reversed.
    const TPfdBandCheck check = CheckPfdBand(edppfstart->text(), edppfend->text(),
                                             result->Spectrum->StartNm, result->Spectrum->EndNm);
    if (check.Outcome == TPfdBandCheck::NotANumber || check.Outcome == TPfdBandCheck::NotWhole) {
        // Nothing stored; the dialog stays open for a correction.
        MessageBoxes().ShowWarning(
            DialogMessage(messages_, check.Outcome == TPfdBandCheck::NotANumber
                                         ? QStringLiteral("M_NOT_A_NUMBER")
                                         : QStringLiteral("M_PFD_RANGE_NOT_A_NUMBER")));
        return;
    }
    if (check.Outcome == TPfdBandCheck::OutOfSpectrum || check.Outcome == TPfdBandCheck::Reversed) {
        // The range message joins the error text, a blank and the allowed-range text filled with
        // the spectrum's First and Last.
        MessageBoxes().ShowWarning(
            check.Outcome == TPfdBandCheck::Reversed
                ? DialogMessage(messages_, QStringLiteral("M_START_BELOW_END"))
                : DialogMessage(messages_, QStringLiteral("M_WAVELENGTH_RANGE_ERROR")) + u' ' +
                      AllowedRangeText(DialogMessage(messages_, QStringLiteral("M_ALLOWED_RANGE")),
                                       QString::number(check.First), QString::number(check.Last)));
        // Nothing stored; the dialog stays open with the typed band for a
        // correction (the band in force stays).
        RangeChanged = false;
        return;
    }
    // The band is stored as the one in force before it is applied to this result; the dialog then
    // closes with RangeChanged set.
    SetBand(check.Start, check.End);
    ApplyCustomPfdBand(result, check.Start, check.End);
    RangeChanged = true;
    done(1);
}
