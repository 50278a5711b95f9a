#include "app/window/main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <stdexcept>

#include "app/fake_pages.h"
#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/window/pictures.h"
#include "app/window/run_guarded.h"
#include "app/window/single_instance.h"
#include "app/window/splash.h"
#include "support/gui_fixture.h"

namespace {

class MainWindow : public ::testing::Test {
protected:
    // A desktop screen unless a test gives the screen's available area.
    std::unique_ptr<TForm1> makeWindow(int edition = 1, bool finishPages = true,
                                       QRect screenArea = QRect(0, 0, 2560, 1600)) {
        library.journal = &pages.Journal.Calls;
        TMainWindowSetup setup;
        setup.ScreenArea = screenArea;
        setup.Library = &library;
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.Edition = edition;
        setup.SplashMs = 0;
        setup.InstanceLock = &lock;
        auto form = std::make_unique<TForm1>(setup);
        if (finishPages) form->FinishPageBuilding();
        return form;
    }
    QStringList sheetNames(const TForm1& form) const {
        QStringList names;
        for (int i = 0; i < form.pcMain->count(); ++i)
            names << form.pcMain->widget(i)->objectName();
        return names;
    }
    TAppFolders folders;
    TFakeInstrumentLibrary library;
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
    TInstanceLock lock;
};

TEST_F(MainWindow, EditionOneHasFiveSheetsAndTheThreePages) {
    auto form = makeWindow(1);
    EXPECT_EQ(sheetNames(*form),
              (QStringList{"tsDEVICE", "fsVIEW", "fsLOG", "fsCHECKER", "tsABOUT"}));
    EXPECT_FALSE(form->pcMain->isTabVisible(4));
    EXPECT_EQ(form->pcMain->currentIndex(), 0);
    EXPECT_TRUE(form->ViewPage && form->LogPage && form->CheckerPage && form->LogReport);
    EXPECT_EQ(form->BinPage, nullptr);
    EXPECT_EQ(form->TransmitPage, nullptr);
    EXPECT_EQ(form->Tm30Page, nullptr);
    EXPECT_EQ(pages.View->parentWidget(), form->plView);
    EXPECT_EQ(pages.Log->parentWidget(), form->Panel_log);
    EXPECT_EQ(pages.Checker->parentWidget(), form->Panel_chk);
    EXPECT_EQ(library.Calls.value(0), "Initialize(1,300)");
    EXPECT_EQ(form->ProductText, "Brenvik Lumora 1.2.0.8");
    EXPECT_FALSE(form->btnDark->isEnabled());
    EXPECT_FALSE(form->chkAutoDark->isVisible());
    EXPECT_EQ(form->Settings.Frequency, 60);
    EXPECT_EQ(form->Settings.MaxTimeMs, 500);
    EXPECT_EQ(form->Settings.Language, "ENG");
    EXPECT_EQ(Form1, form.get());
}

// The settings dialog edits the window's own record; the column setup is
// created hidden.
TEST_F(MainWindow, CreatesBothDialogsFromItsFactory) {
    folders.WriteLanguage("[ENG]\nM_X=x\n");
    auto form = makeWindow();
    ASSERT_NE(dialogs.Settings, nullptr);
    ASSERT_NE(dialogs.ColumnSetup, nullptr);
    EXPECT_EQ(form->SettingsDialog.get(), dialogs.Settings);
    EXPECT_EQ(form->ColumnSetup.get(), dialogs.ColumnSetup);
    EXPECT_EQ(dialogs.Settings->Settings, &form->Settings);
    EXPECT_EQ(dialogs.LangFile, form->LangFile.get());
    EXPECT_NE(dialogs.LangFile, nullptr);
    EXPECT_TRUE(dialogs.ColumnSetup->Hidden);
    EXPECT_EQ(dialogs.Settings->Shown, 0);
}

// Without its page or dialog factory the window is not built: the program's
// start-up reports the failure.
TEST_F(MainWindow, RefusesASetupWithoutPagesOrDialogs) {
    for (const bool withPages : {false, true}) {
        TMainWindowSetup setup;
        setup.Library = &library;
        setup.Pages = withPages ? &pages : nullptr;
        setup.Dialogs = withPages ? nullptr : &dialogs;
        setup.SplashMs = 0;
        EXPECT_THROW(TForm1 form(setup), std::invalid_argument) << withPages;
        EXPECT_EQ(pages.View, nullptr);
        EXPECT_EQ(dialogs.Settings, nullptr);
        EXPECT_EQ(Form1, nullptr);
    }
}

// A factory that makes no pages leaves their sheets empty; the window still
// starts, changes language, connects nothing and closes.
class TNoPages final : public TPageFactory {
public:
    TLogReport* CreateLogReport(const TPageContext&) override { return nullptr; }
    TViewPage* CreateViewPage(const TPageContext&) override { return nullptr; }
    TLogPage* CreateLogPage(const TPageContext&, TLogReport*) override { return nullptr; }
    TDevicePage* CreateCheckerPage(const TPageContext&) override { return nullptr; }
    TBinPage* CreateBinPage(const TPageContext&) override { return nullptr; }
    TSingleDevicePage* CreateTm30Page(const TPageContext&) override { return nullptr; }
    TSingleDevicePage* CreateTransmitPage(const TPageContext&) override { return nullptr; }
};

TEST_F(MainWindow, PagesTheFactoryDoesNotMakeAreLeftOut) {
    TNoPages none;
    TMainWindowSetup setup;
    setup.Library = &library;
    setup.Pages = &none;
    setup.Dialogs = &dialogs;
    setup.Edition = 0;  // every sheet
    setup.SplashMs = 0;
    setup.InstanceLock = &lock;
    ASSERT_TRUE(lock.TryAcquire());
    TForm1 form(setup);
    EXPECT_FALSE(form.ViewPage || form.LogPage || form.CheckerPage || form.LogReport ||
                 form.BinPage || form.TransmitPage || form.Tm30Page);
    EXPECT_TRUE(form.plView->findChildren<QWidget*>().isEmpty());
    form.ApplyLanguage("DEU");
    for (int i = 0; i < form.pcMain->count(); ++i) form.pcMain->setCurrentIndex(i);
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(lock.Held());
}

TEST_F(MainWindow, OtherEditionsKeepTheirSheetsAndPages) {
    {
        auto form = makeWindow(0);
        EXPECT_EQ(sheetNames(*form), (QStringList{"tsDEVICE", "fsVIEW", "fsLOG", "fsBIN",
                                                  "fsCHECKER", "fsTRANSMIT", "fsTM30", "tsABOUT"}));
        EXPECT_FALSE(form->pcMain->isTabVisible(6));
        EXPECT_TRUE(form->BinPage && form->TransmitPage && form->Tm30Page);
        EXPECT_TRUE(pages.Journal.Calls.contains("bin.RefreshDiagrams"));
        form->ApplyLanguage("ENG");
        EXPECT_EQ(pages.Tm30->LanguageCode, "ENG");
    }
    auto zarel = makeWindow(3);
    EXPECT_EQ(sheetNames(*zarel), (QStringList{"tsDEVICE", "fsVIEW", "fsLOG", "fsBIN", "fsCHECKER",
                                               "fsTRANSMIT", "tsABOUT"}));
    EXPECT_EQ(zarel->Tm30Page, nullptr);
}

// The window shows before its pages are built; they are built in turns of
// the event loop after it, in the language the window applied, and a
// sheet opened before its turn has its page (and the view page) at once.
TEST_F(MainWindow, PagesAreBuiltOnePerTurnAfterTheWindowShows) {
    auto form = makeWindow(0, false);
    EXPECT_FALSE(form->ViewPage || form->LogPage || form->CheckerPage || form->BinPage ||
                 form->TransmitPage || form->Tm30Page);
    EXPECT_NE(form->LogReport, nullptr);
    form->pcMain->setCurrentWidget(form->fsCHECKER);
    EXPECT_TRUE(form->ViewPage && form->CheckerPage);
    EXPECT_EQ(pages.Checker->parentWidget(), form->Panel_chk);
    EXPECT_EQ(pages.Checker->LanguageCode, "ENG");
    EXPECT_FALSE(form->LogPage || form->BinPage || form->TransmitPage || form->Tm30Page);
    form->pcMain->setCurrentWidget(form->tsDEVICE);
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
    EXPECT_FALSE(form->LogPage || form->BinPage || form->TransmitPage || form->Tm30Page);
    form->show();
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents();
    EXPECT_TRUE(form->LogPage && form->BinPage && form->TransmitPage && form->Tm30Page);
    EXPECT_EQ(pages.Tm30->LanguageCode, "ENG");
    EXPECT_EQ(pages.Log->parentWidget(), form->Panel_log);
    EXPECT_TRUE(pages.Journal.Calls.contains("bin.RefreshDiagrams"));
}

// Showing the window builds no page and leaves the device sheet in front
// with the start's tab pictures (the device sheet's entered, the others'
// not); the window paints before the first page is built.
TEST_F(MainWindow, TheWindowPaintsBeforeAnyPageIsBuilt) {
    auto form = makeWindow(0, false);
    struct TFirstPaint : QObject {
        TForm1* Form = nullptr;
        int Paints = 0;
        bool PagesAtFirstPaint = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && Paints++ == 0)
                PagesAtFirstPaint = Form->ViewPage || Form->LogPage || Form->CheckerPage;
            return false;
        }
    } watch;
    watch.Form = form.get();
    form->installEventFilter(&watch);
    form->show();
    EXPECT_FALSE(form->ViewPage || form->LogPage || form->CheckerPage || form->BinPage ||
                 form->TransmitPage || form->Tm30Page);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsDEVICE);
    const std::pair<QWidget*, int> pictures[] = {
        {form->tsDEVICE, 6},  {form->fsVIEW, 1},      {form->fsLOG, 2},   {form->fsBIN, 3},
        {form->fsCHECKER, 4}, {form->fsTRANSMIT, 14}, {form->fsTM30, 18}, {form->tsABOUT, 5}};
    for (const auto& [sheet, image] : pictures)
        EXPECT_EQ(form->TabImage(sheet), image) << sheet->objectName().toStdString();
    QElapsedTimer clock;
    clock.start();
    while (!(form->Tm30Page && form->TransmitPage && form->BinPage) && clock.elapsed() < 10000)
        QCoreApplication::processEvents();
    EXPECT_GT(watch.Paints, 0);
    EXPECT_FALSE(watch.PagesAtFirstPaint);
    EXPECT_TRUE(form->ViewPage && form->LogPage && form->CheckerPage && form->Tm30Page &&
                form->TransmitPage && form->BinPage);
    EXPECT_EQ(form->pcMain->currentWidget(), form->tsDEVICE);
    form->removeEventFilter(&watch);
}

TEST_F(MainWindow, WindowSizeComesFromTheSettingsFileWithinTheMinimum) {
    struct Case {
        const char* settings;
        int width, height;
    };
    const Case cases[] = {
        {"", 1024, 742},
        {"[FORM_INFO]\nWINWIDTH=1300\nWINHEIGHT=900\n", 1300, 900},
        {"[form_info]\nwinwidth=800\nwinheight=600\n", 1024, 736},
        // Not a whole number: the default instead of a start-up that fails.
        {"[FORM_INFO]\nWINWIDTH=12.5e3\nWINHEIGHT=tall\n", 1024, 742},
        {"[FORM_INFO]\nWINWIDTH=-5\nWINHEIGHT=1100\n", 1024, 1100},
    };
    for (const Case& c : cases) {
        folders.WriteSettings(c.settings);
        auto form = makeWindow();
        EXPECT_EQ(form->size(), QSize(c.width, c.height)) << c.settings;
    }
    EXPECT_TRUE(folders.boxes.Shown.isEmpty());
}

// A size kept from a larger screen opens no larger than this screen's
// available area (less its panels), wholly on it, and the close keeps the
// size the user had.
TEST_F(MainWindow, ASizeSavedOnALargerScreenOpensWhollyOnThisOne) {
    struct Case {
        const char* settings;
        QRect area;
        QRect opened;
    };
    const QRect laptop(0, 0, 1366, 768);
    const QRect underPanel(0, 27, 1366, 741);
    const QRect secondScreen(1920, 0, 1280, 1024);
    const Case cases[] = {
        {"[FORM_INFO]\nWINWIDTH=1900\nWINHEIGHT=1150\n", laptop, QRect(0, 0, 1366, 768)},
        {"[FORM_INFO]\nWINWIDTH=1900\nWINHEIGHT=1150\n", underPanel, QRect(0, 27, 1366, 741)},
        {"[FORM_INFO]\nWINWIDTH=1900\nWINHEIGHT=700\n", underPanel, QRect(0, 29, 1366, 736)},
        {"", secondScreen, QRect(2048, 141, 1024, 742)},
    };
    for (const Case& c : cases) {
        folders.WriteSettings(c.settings);
        auto form = makeWindow(1, true, c.area);
        EXPECT_EQ(form->geometry(), c.opened) << c.settings;
        EXPECT_EQ(form->minimumSize(), QSize(TForm1::kMinWidth, TForm1::kMinHeight));
        // Shown, with its frame (the window manager's) wholly on the area,
        // as wide as the area where the saved size was wider.
        form->show();
        QApplication::processEvents();
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(c.area.contains(frame)) << c.settings;
        if (c.opened.width() == c.area.width()) {
            EXPECT_EQ(frame.width(), c.area.width());
        }
        const QSize had = form->size();
        EXPECT_TRUE(form->close());
        IniFile settings(folders.SettingsPath());
        EXPECT_EQ(settings.readString("FORM_INFO", "WINWIDTH", "").toInt(), had.width());
        EXPECT_EQ(settings.readString("FORM_INFO", "WINHEIGHT", "").toInt(), had.height());
    }
}

// On a screen lower than the least size (1280 x 720, or 2560 x 1440 at
// 200 %) the window fits the screen and every control stays in reach: the
// tab column's scroll buttons lie inside the window, and a page taller than
// its sheet scrolls.
TEST_F(MainWindow, OnAScreenBelowTheLeastSizeThePagesScroll) {
    const QRect area(0, 0, 1280, 720);
    auto form = makeWindow(0, true, area);
    EXPECT_EQ(form->minimumSize(), QSize(TForm1::kMinWidth, 720));
    pages.View->setMinimumSize(800, 900);
    form->show();
    form->pcMain->setCurrentWidget(form->fsVIEW);
    QApplication::processEvents();
    // Shown, the window and its frame fit the area, and so may its least size.
    EXPECT_TRUE(area.contains(form->frameGeometry()));
    EXPECT_LE(form->minimumSize().height() + form->frameGeometry().height() - form->height(),
              area.height());
    EXPECT_TRUE(form->plTabScroll->isVisible());
    const QRect buttons(form->plTabScroll->mapTo(form.get(), QPoint(0, 0)),
                        form->plTabScroll->size());
    EXPECT_TRUE(form->rect().contains(buttons)) << buttons.y() << " " << buttons.height();
    auto* scroll = form->fsVIEW->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(pages.View->height(), 900);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QPoint bottom = pages.View->mapTo(form->fsVIEW, QPoint(0, pages.View->height() - 1));
    EXPECT_TRUE(form->fsVIEW->rect().contains(bottom)) << bottom.y();
    // A screen that holds the least size keeps it.
    EXPECT_EQ(makeWindow(0, true, QRect(0, 0, 1366, 768))->minimumSize(),
              QSize(TForm1::kMinWidth, TForm1::kMinHeight));
}

TEST_F(MainWindow, CloseIsRefusedWhileLoggingOrCapturing) {
    folders.WriteLanguage(
        "[ENG]\nM_LOG_STOP_LOG_FISRT=stop logging\nM_VIEW_SWITCH_TO_OTHER_MODE=stop capture\n");
    ASSERT_TRUE(lock.TryAcquire());
    auto form = makeWindow();
    pages.Log->SetLogging(1);
    pages.View->SetContinuousCapture(1);
    EXPECT_FALSE(form->close());
    pages.Log->SetLogging(0);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(folders.boxes.Shown, (QStringList{"stop logging", "stop capture"}));
    EXPECT_FALSE(QFile::exists(folders.SettingsPath()));  // nothing saved
    EXPECT_FALSE(library.Calls.contains("Shutdown"));
    EXPECT_FALSE(pages.Journal.Calls.contains("view.StopCapture"));
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(form->LibraryRunning());
}

TEST_F(MainWindow, NormalCloseSavesThenStopsSchedulersBeforeTheLibrary) {
    folders.WriteSettings("[SETTING]\nFREQ=50\n[GLOBAL_INFO]\nLANG=FRA\n");
    ASSERT_TRUE(lock.TryAcquire());
    auto form = makeWindow();
    form->resize(1111, 777);
    pages.Journal.Calls.clear();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(
        pages.Journal.Calls,
        (QStringList{"view.SaveSplitterSizes", "view.StopCapture", "log.StopCapture",
                     "view.QuitCaptureScheduler", "log.QuitCaptureScheduler",
                     "view.JoinCaptureScheduler", "log.JoinCaptureScheduler", "library.Shutdown"}));
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(form->LibraryRunning());
    const QByteArray settings = TAppFolders::ReadFile(folders.SettingsPath());
    EXPECT_EQ(settings,
              QByteArray("[SETTING]\nFREQ=50\n[GLOBAL_INFO]\nLANG=FRA\n[FORM_INFO]\nWINWIDTH=1111\n"
                         "WINHEIGHT=777\n"));
    form.reset();
    EXPECT_EQ(library.Calls.count("Shutdown"), 1);  // not again at destruction
}

TEST_F(MainWindow, FirstCloseWithoutSettingsFileWritesLanguageAndSize) {
    auto form = makeWindow();
    EXPECT_EQ(form->LangCode, "ENG");
    EXPECT_TRUE(form->close());
    IniFile settings(folders.SettingsPath());
    EXPECT_EQ(settings.readString("GLOBAL_INFO", "LANG", ""), "ENG");
    EXPECT_EQ(settings.readString("FORM_INFO", "WINWIDTH", ""), "1024");
    EXPECT_EQ(settings.readString("FORM_INFO", "WINHEIGHT", ""), "742");
}

TEST_F(MainWindow, NoSettingsFolderReadsAndWritesNothing) {
    qputenv("LUMORA_CONFIG_DIR", "");
    auto form = makeWindow();
    EXPECT_EQ(form->size(), QSize(1024, 742));
    EXPECT_EQ(form->LangCode, "ENG");
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QDir(folders.config.path()).isEmpty());
}

TEST_F(MainWindow, ClosingAMaximisedWindowStoresTheRestoredSize) {
    auto form = makeWindow();
    form->resize(1200, 800);
    form->show();
    form->showMaximized();
    QApplication::processEvents();
    EXPECT_TRUE(form->close());
    IniFile settings(folders.SettingsPath());
    EXPECT_EQ(settings.readString("FORM_INFO", "WINWIDTH", ""), "1200");
    EXPECT_EQ(settings.readString("FORM_INFO", "WINHEIGHT", ""), "800");
}

// A close that is refused (a log runs) or cancelled (captures and log
// samples not saved, counted together)
// leaves the maximised window maximised; only the close that goes ahead
// restores it, and the restored size is stored.
TEST_F(MainWindow, ARefusedOrCancelledCloseLeavesTheWindowMaximised) {
    auto form = makeWindow();
    form->resize(1200, 800);
    form->show();
    form->showMaximized();
    QApplication::processEvents();
    ASSERT_TRUE(form->isMaximized());
    folders.boxes.Shown.clear();  // what the start said
    folders.boxes.Kinds.clear();
    pages.Log->SetLogging(1);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isMaximized());
    pages.Log->SetLogging(0);
    pages.View->Unsaved = 2;
    pages.Log->Unsaved = 3;  // a log neither saved nor in a temporary file
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(folders.boxes.Kinds, (QStringList{"warning", "question"}));
    EXPECT_EQ(folders.boxes.Shown.last(),
              form->MessageText("M_CONFIRMATION") + ": " +
                  form->MessageText("M_CLOSE_UNSAVED_BOTH").arg(2).arg(3));
    EXPECT_FALSE(QFile::exists(folders.SettingsPath()));
    folders.boxes.NextAnswer = TMessageBoxes::Ok;
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isMaximized());
    IniFile settings(folders.SettingsPath());
    EXPECT_EQ(settings.readString("FORM_INFO", "WINWIDTH", ""), "1200");
    EXPECT_EQ(settings.readString("FORM_INFO", "WINHEIGHT", ""), "800");
}

TEST_F(MainWindow, DestroyingWithoutCloseStillShutsTheLibraryDown) {
    auto form = makeWindow();
    pages.Journal.Calls.clear();
    form.reset();
    EXPECT_EQ(library.Calls.count("Shutdown"), 1);
    EXPECT_EQ(pages.Journal.Calls,
              (QStringList{"view.StopCapture", "log.StopCapture", "view.QuitCaptureScheduler",
                           "log.QuitCaptureScheduler", "view.JoinCaptureScheduler",
                           "log.JoinCaptureScheduler", "library.Shutdown"}));
    EXPECT_EQ(Form1, nullptr);
}

// Every resize lays the tab column out: the tabs that fit beside the page
// show (the about tab, created hidden, among them), the scroll buttons show
// when not all do.
TEST_F(MainWindow, EveryResizeLaysTheTabColumnOut) {
    auto form = makeWindow(0);  // eight sheets
    const int about = form->pcMain->indexOf(form->tsABOUT);
    ASSERT_FALSE(form->pcMain->isTabVisible(about));
    form->show();
    form->resize(TForm1::kMinWidth, 1400);
    QApplication::processEvents();
    for (int i = 0; i < form->pcMain->count(); ++i) EXPECT_TRUE(form->pcMain->isTabVisible(i)) << i;
    EXPECT_FALSE(form->plTabScroll->isVisible());
    // Five of the eight tabs fit at the smallest height.
    form->resize(TForm1::kMinWidth, TForm1::kMinHeight);
    QApplication::processEvents();
    for (int i = 0; i < form->pcMain->count(); ++i)
        EXPECT_EQ(form->pcMain->isTabVisible(i), i < 5) << i;
    EXPECT_TRUE(form->plTabScroll->isVisible());
    // The scroll buttons' own room may take a row; the column moves on by one.
    SendClick(form->ssb_next, form->ssb_next->rect().center());
    EXPECT_EQ(form->FirstVisibleTab, 1);
    EXPECT_FALSE(form->pcMain->isTabVisible(0));
    EXPECT_TRUE(form->pcMain->isTabVisible(1));
    EXPECT_FALSE(form->pcMain->isTabVisible(about));
}

// The tab column's arrows scroll the column and leave the page open; a page
// opened by the keyboard (Ctrl+Tab, Ctrl+Shift+Tab) brings its tab into
// sight. On an 800 x 600 screen four of the five tabs show.
TEST_F(MainWindow, TheTabColumnArrowsScrollAndTheKeyboardsPageShowsItsTab) {
    auto form = makeWindow(1, true, QRect(0, 0, 800, 600));
    form->show();
    QApplication::setActiveWindow(form.get());
    QApplication::processEvents();
    QTabWidget* tabs = form->pcMain;
    const int count = tabs->count();
    ASSERT_EQ(count, 5);
    ASSERT_FALSE(tabs->isTabVisible(count - 1));
    tabs->tabBar()->setFocus(Qt::TabFocusReason);
    const auto press = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Tab, modifiers);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        QApplication::processEvents();
    };
    // Forward to the about page, back to the device page, forward again.
    for (int step = 1; step < count; ++step) {
        press(Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), step);
        EXPECT_TRUE(tabs->isTabVisible(step)) << "page " << step;
    }
    for (int step = count - 2; step >= 0; --step) {
        press(Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), step);
        EXPECT_TRUE(tabs->isTabVisible(step)) << "page " << step;
    }
    for (int step = 1; step < count; ++step) press(Qt::ControlModifier);
    QWidget* about = tabs->currentWidget();
    ASSERT_EQ(about, form->tsABOUT);
    // Up scrolls the about tab out of sight, down back into it; the about
    // page stays open throughout.
    SendClick(form->ssb_pre, form->ssb_pre->rect().center());
    EXPECT_EQ(tabs->currentWidget(), about);
    EXPECT_EQ(form->FirstVisibleTab, 0);
    EXPECT_FALSE(tabs->isTabVisible(count - 1));
    SendClick(form->ssb_next, form->ssb_next->rect().center());
    EXPECT_EQ(tabs->currentWidget(), about);
    EXPECT_EQ(form->FirstVisibleTab, 1);
    EXPECT_TRUE(tabs->isTabVisible(count - 1));
    // The device page's tab scrolled out of sight: the device page stays.
    tabs->setCurrentIndex(1);
    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    ASSERT_TRUE(tabs->isTabVisible(0));
    SendClick(form->ssb_next, form->ssb_next->rect().center());
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(form->FirstVisibleTab, 1);
    EXPECT_FALSE(tabs->isTabVisible(0));
}

// The tab column at every size, from every saved size and screen: every tab
// shows whenever they all fit beside the page; otherwise those that fit
// above the scroll buttons, one run of them. The buttons lie over the foot
// of the column, below its last tab, and the pages keep the window's whole
// height. Each case is a start with the size the one before it saved (a
// session on a small screen, closed, then a start on a larger one).
TEST_F(MainWindow, TheTabColumnShowsEveryTabThatFitsAtEverySize) {
    struct Case {
        int edition;
        QRect screen;
        const char* saved;  // the settings file before the start; null: as the last start left it
        QSize resizedTo;    // a resize after the start; empty: none
    };
    const QRect small(0, 0, 800, 600), laptop(0, 0, 1366, 768), large(0, 0, 1600, 1000);
    const Case cases[] = {
        {1, small, "", {}},
        {1, large, nullptr, {}},  // after the 800 x 600 session: 1024 x 736
        {1, large, "", {}},
        {1, large, "[FORM_INFO]\nWINWIDTH=1300\nWINHEIGHT=900\n", {}},
        {1, laptop, "[FORM_INFO]\nWINWIDTH=1900\nWINHEIGHT=1150\n", {}},
        {1, large, "", QSize(1024, 736)},
        {1, large, "", QSize(1100, 700)},
        {1, large, "", QSize(1100, 680)},
        {1, large, "", QSize(1100, 679)},
        {1, large, "", QSize(1100, 600)},
        {0, small, "", {}},
        {0, large, nullptr, {}},
        {0, large, "", QSize(1024, 1088)},
        {0, large, "", QSize(1024, 1087)},
        {0, large, "", QSize(1024, 950)},
    };
    for (const Case& c : cases) {
        if (c.saved) folders.WriteSettings(c.saved);
        auto form = makeWindow(c.edition, true, c.screen);
        form->show();
        QApplication::processEvents();
        if (!c.resizedTo.isEmpty()) {
            form->setMinimumSize(0, 0);
            form->resize(c.resizedTo);
            QApplication::processEvents();
        }
        const QString where = QStringLiteral("edition %1, screen %2x%3, window %4x%5")
                                  .arg(c.edition)
                                  .arg(c.screen.width())
                                  .arg(c.screen.height())
                                  .arg(form->width())
                                  .arg(form->height());
        SCOPED_TRACE(where.toStdString());
        QTabWidget* tabs = form->pcMain;
        const int count = tabs->count();
        const int height = tabs->height();
        EXPECT_EQ(tabs->mapTo(form.get(), QPoint(0, height)).y(), form->height());
        const bool allFit = count * TForm1::kTabLength <= height;
        const int rows =
            allFit ? count : (height - form->plTabScroll->height()) / TForm1::kTabLength;
        QList<int> shown;
        for (int i = 0; i < count; ++i)
            if (tabs->isTabVisible(i)) shown << i;
        EXPECT_EQ(shown.size(), rows);
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown.last() - shown.first() + 1, rows);
        }
        EXPECT_EQ(form->plTabScroll->isVisible(), !allFit);
        if (!allFit && !shown.isEmpty()) {
            const QRect last = tabs->tabBar()->tabRect(shown.last());
            // In the window's coordinates (the panel is no child of the tabs).
            const QPoint top = tabs->mapTo(form.get(), QPoint(0, 0));
            const QRect buttons(form->plTabScroll->mapTo(form.get(), QPoint(0, 0)) - top,
                                form->plTabScroll->size());
            EXPECT_LE(tabs->tabBar()->mapTo(form.get(), last.bottomLeft()).y() - top.y(),
                      buttons.top());
            EXPECT_EQ(buttons.bottom(), height - 1);
            EXPECT_LE(buttons.right(), tabs->tabBar()->width());
        }
        EXPECT_TRUE(form->close());
    }
}

TEST_F(MainWindow, AboutLinkOpensTheAddressAndTheMemosTurnWhiteWhenClicked) {
    auto form = makeWindow(1);
    QStringList opened;
    form->OpenAddress = [&](const QString& address) { opened << address; };
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(form->slbURL, &enter);
    EXPECT_EQ(form->slbURL->cursor().shape(), Qt::PointingHandCursor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(form->slbURL, &leave);
    EXPECT_EQ(form->slbURL->cursor().shape(), Qt::ArrowCursor);
    SendClick(form->slbURL, QPoint(2, 2));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("https://")) << opened[0].toStdString();
    EXPECT_EQ(opened[0], form->slbURL->text());
    for (QPlainTextEdit* memo : {form->memoProduct, form->sMemoSysInfo}) {
        EXPECT_NE(memo->palette().color(QPalette::Text), QColor(Qt::white));
        SendClick(memo->viewport(), QPoint(2, 2));
        EXPECT_EQ(memo->palette().color(QPalette::Text), QColor(Qt::white))
            << memo->objectName().toStdString();
    }
}

// Each edition's about page shows and opens its own distributor's address,
// and without the picture file it shows the drawn picture in the picture's
// place.
TEST_F(MainWindow, AboutPageShowsTheEditionsPartnerAndItsPicture) {
    const char* const addresses[] = {"https://brenvik.example/", "https://ostrel.example/",
                                     "https://kiru.example/", "https://zarel.example/"};
    for (int edition = 0; edition < 4; ++edition) {
        SCOPED_TRACE(edition);
        auto form = makeWindow(edition);
        QStringList opened;
        form->OpenAddress = [&](const QString& address) { opened << address; };
        EXPECT_EQ(form->slbURL->text(), addresses[edition]);
        SendClick(form->slbURL, QPoint(2, 2));
        EXPECT_EQ(opened, QStringList{addresses[edition]});
        EXPECT_FALSE(QFile::exists(ResourcePath("images/Product image/ostrel-about.jpg")));
        const QPixmap picture = form->imgAbout->pixmap();
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(picture.toImage(), DrawStartPicture(picture.width(), picture.height()));
    }
}

TEST_F(MainWindow, DeviceRefreshRebuildsTheTreeWhenTheListChanged) {
    folders.WriteLanguage("[ENG]\nM_MODEL=Model\n");
    auto form = makeWindow(0);  // the edition that lists every model
    EXPECT_EQ(form->tvDeviceList->topLevelItemCount(), 0);
    library.Add("A1234567", "RX610T");
    library.Add("B7654321", "RX410N");
    form->TimerDevRefreshTimer();
    ASSERT_EQ(form->AllDevices.size(), 2u);
    ASSERT_EQ(form->tvDeviceList->topLevelItemCount(), 2);
    EXPECT_EQ(form->tvDeviceList->topLevelItem(1)->text(0), "B7654321");
    EXPECT_EQ(form->tvDeviceList->topLevelItem(1)->child(1)->text(0), "Model : RX410N");
    // No change reported: the tree is left as it is.
    form->tvDeviceList->clear();
    form->TimerDevRefreshTimer();
    EXPECT_EQ(form->tvDeviceList->topLevelItemCount(), 0);
    // A language switch rebuilds it too.
    form->ApplyLanguage("ENG");
    EXPECT_EQ(form->tvDeviceList->topLevelItemCount(), 2);
}

TEST_F(MainWindow, ShowingTheWindowWithoutPicturesOrSkinStillStarts) {
    auto form = makeWindow();
    form->show();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->Splash->isVisible());  // splash time 0 in tests
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 5000);
    EXPECT_TRUE(form->close());
}

}  // namespace

namespace {

TEST(RunGuarded, AnExceptionIsShownAndTheExitCodeIsZero) {
    EnsureApplication();
    TRecordingBoxes boxes;
    SetMessageBoxes(&boxes);
    EXPECT_EQ(RunGuarded([] { throw std::runtime_error("no memory for the pages"); }), 0);
    EXPECT_EQ(RunGuarded([] { throw 42; }), 0);
    int ran = 0;
    EXPECT_EQ(RunGuarded([&] { ++ran; }), 0);
    SetMessageBoxes(nullptr);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(boxes.Shown, (QStringList{"no memory for the pages", ""}));
}

TEST_F(MainWindow, UnreadableSettingsFileIsReportedAndDefaultsKept) {
    ASSERT_TRUE(QDir().mkpath(folders.SettingsPath()));  // a folder in place of the file
    folders.WriteLanguage("[ENG]\nM_CAN_OPEN_INI_FILE=cannot open\n");
    auto form = makeWindow();
    EXPECT_EQ(form->LangCode, "ENG");
    EXPECT_EQ(form->size(), QSize(1024, 742));
    EXPECT_TRUE(folders.boxes.Shown.contains("cannot open"));
    EXPECT_TRUE(form->close());  // nothing can be saved; the close still ends in order
    EXPECT_EQ(library.Calls.count("Shutdown"), 1);
}

// The close on a termination signal while the log page logs and the view
// page captures: both runs are stopped as their Stop does, the settings are
// written and the window closes, with no box.
TEST_F(MainWindow, TerminationStopsTheRunsWritesTheSettingsAndCloses) {
    ASSERT_TRUE(lock.TryAcquire());
    auto form = makeWindow();
    form->resize(1111, 777);
    pages.Log->SetLogging(1);
    pages.View->SetContinuousCapture(1);
    pages.Journal.Calls.clear();
    folders.boxes.Shown.clear();
    form->CloseForTermination();
    EXPECT_EQ(pages.Log->Logging(), 0);
    EXPECT_EQ(pages.View->ContinuousCapture(), 0);
    EXPECT_TRUE(folders.boxes.Shown.isEmpty()) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(form->LibraryRunning());
    EXPECT_TRUE(pages.Journal.Calls.contains("library.Shutdown"));
    IniFile settings(folders.SettingsPath());
    EXPECT_EQ(settings.readString("FORM_INFO", "WINWIDTH", ""), "1111");
}

// A termination with captures or log samples not saved asks nothing (a box the termination
// closed would count as Cancel): every close-time setting is written, the
// schedulers are stopped and joined before the library shuts down, and the
// log says how many captures and log samples were not saved.
TEST_F(MainWindow, TerminationWithUnsavedCapturesAsksNothingAndWritesEverything) {
    folders.WriteSettings("[GLOBAL_INFO]\nLANG=FRA\n[FORM_INFO]\nWINWIDTH=1200\nWINHEIGHT=800\n");
    ASSERT_TRUE(lock.TryAcquire());
    auto form = makeWindow();
    form->resize(1111, 777);
    form->show();
    form->showMaximized();
    QApplication::processEvents();
    form->LangCode = QStringLiteral("ENG");
    folders.boxes.Shown.clear();  // what the start said
    pages.View->Unsaved = 3;
    pages.Log->Unsaved = 4;
    folders.boxes.NextAnswer = TMessageBoxes::Cancel;
    pages.Journal.Calls.clear();
    const LogLevel level = CurrentLogLevel();
    SetLogLevel(LogLevel::Info);
    testing::internal::CaptureStderr();
    form->CloseForTermination();
    const std::string log = testing::internal::GetCapturedStderr();
    SetLogLevel(level);
    EXPECT_TRUE(folders.boxes.Shown.isEmpty()) << folders.boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(
        pages.Journal.Calls,
        (QStringList{"view.SaveSplitterSizes", "view.StopCapture", "log.StopCapture",
                     "view.QuitCaptureScheduler", "log.QuitCaptureScheduler",
                     "view.JoinCaptureScheduler", "log.JoinCaptureScheduler", "library.Shutdown"}));
    EXPECT_FALSE(lock.Held());
    IniFile settings(folders.SettingsPath());
    EXPECT_EQ(settings.readString("GLOBAL_INFO", "LANG", ""), "ENG");
    EXPECT_EQ(settings.readString("FORM_INFO", "WINWIDTH", ""), "1111");
    EXPECT_EQ(settings.readString("FORM_INFO", "WINHEIGHT", ""), "777");
    EXPECT_NE(log.find("termination: 3 captured measurement(s) not saved"), std::string::npos)
        << log;
    EXPECT_NE(log.find("termination: 4 logged sample(s) not saved"), std::string::npos) << log;
    EXPECT_NE(log.find("main window closed"), std::string::npos) << log;
}

}  // namespace
