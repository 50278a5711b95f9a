// Without the language file the program shows the English texts it carries,
// everywhere the user looks: on every page of the window over simulated
// instruments, in the pages' menus and in every dialog they open. No
// control shows the class name of its kind ("TsSpeedButton", "TMenuItem"
// ...), a component's own name ("sltimes") or "Put Right Message Here", and
// every dialog has a title.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "app/capture/capture_tasks.h"
#include "app/program_pages.h"
#include "app/store/qr_item_info.h"
#include "app/window/language_texts.h"
#include "app/window/main_window.h"
#include "binning/bin_page.h"
#include "binning/checker_page.h"
#include "dialogs/dialog_factory.h"
#include "dialogs/plant_dialogs.h"
#include "dialogs/report_info_dialog.h"
#include "log/frame_log.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"
#include "support/sim_window.h"

namespace {

// The classes whose names the language rules show for a missing key.
const char* const kClassNames[] = {
    "TButton",    "TsButton",   "TsSpeedButton", "TGroupBox",  "TsGroupBox",   "TMenuItem",
    "TLabel",     "TsLabel",    "TCheckBox",     "TsCheckBox", "TRadioButton", "TsRadioButton",
    "TsComboBox", "TsTrackBar", "TsTimePicker",  "TsMemo",     "TsPanel",      "TsSlider",
    "TsEdit",     "TsRichEdit", "TQRLabel"};

// One text on the screen and where it is ("window/control").
struct TShownText {
    QString Where;
    QString Text;
};

// Every text a window and its controls show: titles, captions, hints, tab
// names, menu entries and the captions of on/off switches.
std::vector<TShownText> textsOf(QWidget* window) {
    std::vector<TShownText> texts;
    const auto add = [&](const QObject* object, const QString& text) {
        if (!text.isEmpty())
            texts.push_back({window->objectName() + u'/' + object->objectName(), text});
    };
    add(window, window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        add(w, w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(w, b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(w, g->title());
        if (auto* l = qobject_cast<QLabel*>(w)) add(w, l->text());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) {
                add(t->widget(i), t->tabText(i));
                add(t->widget(i), t->tabToolTip(i));
            }
        for (QAction* a : w->actions()) {
            add(a, a->text());
            add(a, a->toolTip());
        }
        add(w, w->property(kSliderCaptionOff).toString());
        add(w, w->property(kSliderCaptionOn).toString());
    }
    return texts;
}

// What a dialog showed while it was open.
struct TDialogLook {
    bool Opened = false;
    QString Title;
    std::vector<TShownText> Texts;
};

// Looks at the dialog that `open` shows (it runs the dialog's own loop),
// then closes it as Cancel closes it.
TDialogLook lookAtDialog(const std::function<void()>& open) {
    TDialogLook look;
    QObject guard;  // drops the look when no dialog opened
    QTimer::singleShot(0, &guard, [&look] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        look = {true, modal->windowTitle(), textsOf(modal)};
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    open();
    QCoreApplication::processEvents();
    return look;
}

class TextsWithoutLanguageFile : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        startupDialogs_.reset();
        if (form_) {
            EXPECT_TRUE(form_->close());
        }
        form_.reset();
        EXPECT_TRUE(WaitCaptureTasksIdle(20000));
    }

    // The window of the edition on the screen, as the program builds it,
    // with two instruments connected.
    void showConnected(int edition) {
        sim_.AttachWithPhysics(edition == 3 ? "VS900N" : "RX610T", 1);
        sim_.AttachWithPhysics(edition == 3 ? "VS900N" : "TS140N", 2);
        form_ = MakeSimWindow(sim_, pages_, dialogs_, edition);
        startupDialogs_ = std::make_unique<TStartupDialogs>(form_.get());
        form_->show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(ConnectEveryListed(*form_));
        ASSERT_EQ(form_->AllDevices.size(), 2u);
        ASSERT_EQ(form_->ConnectedDevices.size(), 2u);
    }

    TAppFolders folders_;  // without a language file
    TProgramPages program_;
    TSimInstruments sim_;
    TPagesFactory& pages_ = program_.Factory;
    TDialogs dialogs_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TStartupDialogs> startupDialogs_;
};

TEST_P(TextsWithoutLanguageFile, EveryPageAndDialogShowsEnglishTexts) {
    const int edition = GetParam();
    showConnected(edition);
    if (HasFatalFailure()) return;
    TForm1& form = *form_;
    // The user was told where the file was looked for, in English.
    ASSERT_FALSE(folders_.boxes.Shown.isEmpty());
    EXPECT_TRUE(folders_.boxes.Shown[0].contains("The program shows its English texts"));

    // Every page, entered as the user enters it.
    std::vector<TShownText> shown;
    std::vector<TShownText> titles;  // of the dialogs
    QSet<QString> pages;
    for (int i = 0; i < form.pcMain->count(); ++i) {
        form.pcMain->setCurrentIndex(i);
        QCoreApplication::processEvents();
        pages << form.pcMain->currentWidget()->objectName();
    }
    form.pcMain->setCurrentWidget(form.tsDEVICE);
    EXPECT_EQ(pages.size(), edition == 1 ? 5 : 8)
        << QStringList(pages.values()).join(u' ').toStdString();
    // The dialogs, opened as the user opens them: the settings, the column
    // setups of the pages, the report information (as a report asks for
    // it), the plant curve and the PFD band; on the binning page the bin
    // editor.
    TQRItemInfo report;
    report.FileName = QStringLiteral("report.pdf");
    report.LangIni = form.LangFile.get();
    report.LangCode = form.LangCode;
    std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        {"settings", [&] { form.btnSetting->click(); }},
        {"view column setup", [&] { pages_.View->frmQuickView1->ssbBASIClistClick(); }},
        {"log column setup", [&] { static_cast<TframeLog*>(form.LogPage)->ssbLOGlistClick(); }},
        {"checker column setup",
         [&] { static_cast<TframeChecker*>(form.CheckerPage)->ssbCHKlistClick(); }},
        {"report information",
         [&] {
             fmReportInfomation->BindInfo(&report);
             fmReportInfomation->ShowModal();
         }},
        {"plant curve", [] { PlantSet->ShowModal(); }},
        {"PFD band", [] { PPFDSET->ShowModal(); }},
    };
    if (auto* bin = static_cast<TframeBin*>(form.BinPage)) {
        dialogs.push_back({"binning column setup", [bin] { bin->ssbBINlistClick(); }});
        dialogs.push_back({"bin editor", [bin] { bin->sbtnBinEditorClick(); }});
    }
    for (const auto& [name, open] : dialogs) {
        const TDialogLook look = lookAtDialog(open);
        EXPECT_TRUE(look.Opened) << name << " did not open";
        titles.push_back({QString::fromLatin1(name), look.Title});
        shown.insert(shown.end(), look.Texts.begin(), look.Texts.end());
    }
    // The window with its pages and menus, and every other window of the
    // program, shown or not (the dialogs made at the start and kept hidden).
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const std::vector<TShownText> texts = textsOf(window);
        shown.insert(shown.end(), texts.begin(), texts.end());
    }
    ASSERT_GT(shown.size(), 300u);

    // The names of the program's components.
    QSet<QString> componentNames;
    for (QWidget* window : QApplication::topLevelWidgets())
        for (const QObject* o : window->findChildren<QObject*>())
            if (!o->objectName().isEmpty()) componentNames << o->objectName();
    for (const TShownText& s : shown) {
        const std::string where = s.Where.toStdString() + ": \"" + s.Text.toStdString() + "\"";
        EXPECT_FALSE(s.Text.contains(QLatin1String("Put Right Message Here"))) << where;
        for (const char* name : kClassNames)
            EXPECT_FALSE(s.Text == QLatin1String(name) ||
                         s.Text.startsWith(QLatin1String(name) + u' '))
                << where;
        EXPECT_FALSE(componentNames.contains(s.Text)) << where;
    }
    for (const TShownText& t : titles) {
        EXPECT_FALSE(t.Text.isEmpty()) << t.Where.toStdString() << " has no title";
        EXPECT_NE(t.Text, "lumora") << t.Where.toStdString();
    }
    for (const QString& box : folders_.boxes.Shown)
        EXPECT_FALSE(box.contains(QLatin1String("Put Right Message Here"))) << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Editions, TextsWithoutLanguageFile, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Edition" + std::to_string(info.param);
                         });

}  // namespace
