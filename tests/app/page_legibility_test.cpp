// Every text the window's pages show can be read: its colour stands out from
// what is drawn behind it by a contrast ratio of at least 4.5:1 (the WCAG
// ratio for normal text), on every page of both editions and in the view
// page's saved picture, which shows what the screen shows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/fake_pages.h"
#include "app/program_pages.h"
#include "app/window/main_window.h"
#include "pages/view/view_page.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

double luminance(QColor c) {
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What the text stands on: the area's pixel of middle luminance (the text
// covers less than half of its area; a button's face may be a gradient).
QColor ground(const QImage& picture, const QRect& area) {
    std::vector<QRgb> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) pixels.push_back(picture.pixel(x, y));
    const auto middle = pixels.begin() + static_cast<std::ptrdiff_t>(pixels.size() / 2);
    std::nth_element(pixels.begin(), middle, pixels.end(), [](QRgb a, QRgb b) {
        return luminance(QColor::fromRgb(a)) < luminance(QColor::fromRgb(b));
    });
    return QColor::fromRgb(*middle | 0xFF000000);
}

// The text a control shows and where it is drawn, in its own coordinates.
std::pair<QString, QRect> shownText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return {label->pixmap().isNull() ? label->text() : QString(), label->contentsRect()};
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return {button->text(), button->rect()};
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.rect = box->rect();
        return {box->title(), box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, box)};
    }
    return {};
}

// The texts of `page` that do not stand out from what `picture` (the page
// drawn, its top left at `origin` of the page) shows behind them, each as
// "name "text" ink on ground ratio".
QStringList illegibleTexts(const QWidget* page, const QImage& picture, QPoint origin = {}) {
    QStringList illegible;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || !w->isEnabled()) continue;
        const auto [text, place] = shownText(w);
        if (text.trimmed().isEmpty()) continue;
        const QRect area = QRect(w->mapTo(page, place.topLeft()) - origin, place.size())
                               .intersected(picture.rect());
        if (area.width() < 2 || area.height() < 2) continue;
        const QColor ink = w->palette().color(QPalette::Active, w->foregroundRole());
        const QColor behind = ground(picture, area);
        const double ratio = contrast(ink, behind);
        if (ratio < 4.5)
            illegible << QStringLiteral("%1 \"%2\" %3 on %4 %5:1")
                             .arg(w->objectName(), text.simplified(), ink.name(), behind.name())
                             .arg(ratio, 0, 'f', 1);
    }
    return illegible;
}

class PageLegibility : public ::testing::TestWithParam<int> {
protected:
    TAppFolders folders;
    TProgramPages program;
    TSimInstruments sim;
    TFakeDialogFactory dialogs;
};

TEST_P(PageLegibility, EveryTextOnEveryPageStandsOutFromItsGround) {
    const int edition = GetParam();
    std::unique_ptr<TForm1> form = MakeSimWindow(sim, program.Factory, dialogs, edition);
    form->resize(TForm1::kDefaultWidth, TForm1::kDefaultHeight);
    form->show();
    QApplication::processEvents();
    for (int i = 0; i < form->pcMain->count(); ++i) {
        QWidget* sheet = form->pcMain->widget(i);
        SCOPED_TRACE(sheet->objectName().toStdString());
        form->pcMain->setCurrentWidget(sheet);
        QApplication::processEvents();
        const QImage shown = sheet->grab().toImage();
        EXPECT_EQ(illegibleTexts(sheet, shown), QStringList());
        if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty())
            shown.save(QString::fromLocal8Bit(shots) +
                       QStringLiteral("/%1_edition%2.png").arg(sheet->objectName()).arg(edition));
    }
    // The saved picture of the view page shows the page as the screen does.
    TfrmView* view = program.Factory.View;
    ASSERT_NE(view, nullptr);
    form->pcMain->setCurrentWidget(form->fsVIEW);
    QApplication::processEvents();
    const QImage picture = view->PagePicture();
    const QImage screen = view->grab(view->Panel1->geometry()).toImage();
    ASSERT_EQ(picture.size(), screen.size());
    EXPECT_EQ(ground(picture, picture.rect()), ground(screen, screen.rect()));
    EXPECT_EQ(illegibleTexts(view->Panel1, picture), QStringList());
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS_DIR"); !shots.isEmpty()) {
        const QString folder = QString::fromLocal8Bit(shots);
        form->grab().save(folder + QStringLiteral("/view_page_edition%1.png").arg(edition));
        picture.save(folder + QStringLiteral("/view_picture_edition%1.png").arg(edition));
    }
    form->close();
}

INSTANTIATE_TEST_SUITE_P(Editions, PageLegibility, ::testing::Values(0, 1));

}  // namespace
