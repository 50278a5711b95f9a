// The binning page: capture and classification with an answered instrument,
// files, the exposure entry, the editor's changes and the saved names.
#include "binning/bin_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/window/language_texts.h"
#include "binning/bin_page_rules.h"
#include "binning/capture_wait.h"
#include "binning/editor_fixture.h"
#include "bins/bin_file.h"
#include "bins/bin_mgr.h"
#include "colour/records.h"
#include "device/device.h"
#include "dialogs/switch_button.h"
#include "pages/cie/cie_diagram.h"
#include "support/typed_keys.h"

namespace {

// A small .xlsx whose decoded text passes the workbook import's limit.
const QString kTooLargeWorkbook =
    QStringLiteral(LUMORA_SOURCE_DIR "/tests/files/workbooks/too_large.xlsx");

// Clicks Capture and serves the window's events until the capture's result
// is shown (a refused capture ends at once).
void Capture(TframeBin& page) {
    page.sbtnBinCaptureClick();
    // The check sits in the helper, so every capture in these tests fails at this point when the
    // wait returns false, rather than letting later checks read labels left from an earlier
    // capture.
    EXPECT_TRUE(WaitForCapture(page));
}

// Fixed bin table texts in the source tree; tests load them through the load menu, and
// SavingTheTable compares a saved copy against the demo table byte for byte.
QString ansiPath() {
    return QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/ansi_quadrangles.txt");
}
QString demoTablePath() {
    return QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/demo_table.txt");
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// unequal to any nonempty expected content instead of stopping the test.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh page whose Measure service is answered from the fixture's fields:
// measureOk chooses success, x and y set the chromaticity, and every request is logged in calls.
// Settings live in a temporary folder named by an environment variable, which the destructor
// removes again.
class BinPage : public ::testing::Test {
protected:
    BinPage() {
        EnsureEditorApplication();
        // The variable is set before makePage, so the page's stored files (LoadBIN.xls and
        // tivon.ini in later tests) are looked up in config, never in a real settings folder.
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        // The device is not handed to the page here; tests attach it with SetDevice, and until
        // then a capture is refused with the connect message.
        std::strcpy(device.Serial, "S123");
        std::strcpy(device.ModelName, "RX410S");
        // The context holds pointers to the fixture's fields, so a test that changes passSound or
        // mask after the page is built still reaches the page; WithoutATableNothingIsFound relies
        // on this.
        context.MaskMissingOption = &mask;
        context.PassSound = &passSound;
        context.AveragingCount = &averaging;
        makePage('.');
    }
    // A new page whose value texts take the decimal separator.
    void makePage(char decimalSeparator) {
        // The old page is destroyed before the new one is made, so only one page exists at a time.
        page.reset();
        TBinPageServices services;
        // Every request is logged, even one that then fails. On failure the result is left
        // untouched and false is returned; on success only x, y, u', v' and the CCT are filled.
        services.Measure = [this](const TPageCaptureRequest& request, TMeasureResult* r) {
            calls.push_back({AutoExposureFlag(request.Exposure.Mode), request.Exposure.Time});
            if (!measureOk) return false;
            r->Yxy[1] = x;
            r->Yxy[2] = y;
            r->Yupvp[1] = 0.25f;
            r->Yupvp[2] = 0.52f;
            r->Cct = 3000;
            return true;
        };
        // Messages hands back the key itself, so the expected box texts in these tests are message
        // keys such as M_CAPTURE_FAILED rather than translated sentences.
        services.Messages = [](const QString& key) { return key; };
        services.DecimalSeparator = decimalSeparator;
        // Tests set onEditor to drive the editor's controls in place of a user; with none set, the
        // call returns without touching the editor.
        services.ShowEditor = [this](TBinEdt& editor) {
            if (onEditor) onEditor(editor);
        };
        page = std::make_unique<TframeBin>(context, services);
        page->resize(1000, 700);
    }
    // Cleared so the variable does not reach later tests in the same process.
    ~BinPage() override { qunsetenv("LUMORA_CONFIG_DIR"); }

    // Joins the names of all points on a diagram with commas; an empty diagram gives an empty
    // string, and "0000" means exactly one point named from the list's running number.
    QString pointNames(const TOmlexCIE& d) const {
        QStringList names;
        for (const auto& p : d.Points()) names << p->Name;
        return names.join(u',');
    }
    // Sets the path that services.Files hands out at the next open, runs the load menu's handler
    // and returns the table name label, which holds the loaded title.
    QString loadTable(const QString& path) {
        services.Files.NextOpen = path;
        page->miBinLoadBinClick();
        return page->slbBinName->text();
    }

    TRecordedServices services;
    // config holds settings files, dir holds the files a test writes and loads, so the two never
    // mix.
    QTemporaryDir config;
    QTemporaryDir dir;
    TDevice device{};
    std::uint8_t mask = 0;
    std::uint8_t passSound = 1;
    std::int32_t averaging = 1;
    TPageContext context;
    bool measureOk = true;
    // With the ANSI quadrangle table these defaults classify as "BIN: 3000K" in the first test;
    // other tests change x before capturing.
    float x = 0.4370f;
    float y = 0.4040f;
    // One pair per Measure call: the auto-exposure flag, then the requested exposure time.
    std::vector<std::pair<int, int>> calls;
    std::function<void(TBinEdt&)> onEditor;
    std::unique_ptr<TframeBin> page;
};

TEST_F(BinPage, CaptureClassifiesIntoTheLoadedBinsAndKeepsOnePoint) {
    // Loading fills the title label, the 1931 diagram's table and the editor's bin list from the
    // same file, so the three are compared with each other.
    const QString title = loadTable(ansiPath());
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(title, page->Diagram1931().GetBinTitle());
    ASSERT_GT(page->Diagram1931().BinTable().BinCount(), 0);
    EXPECT_EQ(page->Editor().Bins().size(),
              static_cast<std::size_t>(page->Diagram1931().BinTable().BinCount()));
    // No device yet: the page refuses before calling Measure, so calls stays empty.
    Capture(*page);
    EXPECT_EQ(services.Boxes.Shown, QStringList{"M_DEV_CONNECT_FIRST"});
    EXPECT_TRUE(calls.empty());
    services.Boxes.Shown.clear();

    // The second argument is the unit flag that ExposureEntry varies; here it is 1.
    page->SetDevice(&device, 1, 0);
    Capture(*page);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty()) << services.Boxes.Shown.join(u'|').toStdString();
    EXPECT_EQ(page->slblBinName->text(), "BIN: 3000K");
    // A classified capture with passSound at 1 records one beep, logged as the pair (4000, 300).
    EXPECT_EQ(services.Sounds.Beeps, (QList<std::pair<int, int>>{{4000, 300}}));
    // Auto exposure is the starting mode, as ExposureEntry also finds AutoExposure() true right
    // after SetDevice.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 13}}));
    EXPECT_EQ(page->slName[0]->text(), "CCT");
    EXPECT_EQ(page->slValue[0]->text(), "3000K");
    // The second value label shows x with four decimals: 0.4370f becomes "0.4370".
    EXPECT_EQ(page->slValue[1]->text(), "0.4370");
    EXPECT_EQ(pointNames(page->Diagram1931()), "0000");
    EXPECT_EQ(pointNames(page->Diagram1976()), "0000");

    // The second capture renames the single point to 0001; the list holds one item, and it is the
    // one last shown.
    Capture(*page);
    EXPECT_EQ(pointNames(page->Diagram1931()), "0001");
    EXPECT_EQ(pointNames(page->Diagram1976()), "0001");
    ASSERT_EQ(page->List().Items.size(), 1u);
    EXPECT_EQ(page->LastShownItem(), page->List().First());

    // A failed capture: a message, no item, the point and labels stay.
    measureOk = false;
    Capture(*page);
    EXPECT_EQ(services.Boxes.Shown, QStringList{"M_CAPTURE_FAILED"});
    EXPECT_EQ(pointNames(page->Diagram1931()), "0001");
    EXPECT_EQ(page->slblBinName->text(), "BIN: 3000K");
    // Two beeps from the two classified captures; the failed capture adds none.
    EXPECT_EQ(services.Sounds.Beeps.size(), 2);
}

TEST_F(BinPage, WithoutATableNothingIsFound) {
    page->SetDevice(&device, 1, 0);
    // Set after the page is built; the context's pointer lets the change take effect.
    passSound = 0;
    Capture(*page);
    EXPECT_EQ(page->slblBinName->text(), "M_BIN_GET_NOTHING");
    EXPECT_EQ(page->slSDCM->text(), "0");
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
}

// The step shown is the manager's step for the item's x, y, in either view.
TEST_F(BinPage, EllipseStepOfTheLoadedTable) {
    loadTable(demoTablePath());
    page->SetDevice(&device, 1, 0);
    x = 0.440f;
    Capture(*page);
    // The expected text comes from the table's own GetEllipseStep at the captured point (x changed
    // to 0.440, y the fixture's 0.4040), so the page must pass the item's coordinates through.
    const std::u16string want = page->Diagram1931().BinTable().GetEllipseStep(0.440f, 0.404f);
    EXPECT_EQ(page->slSDCM->text(), QString::fromStdU16String(want));
    // Without this, both sides being "0" would pass the equality above.
    EXPECT_NE(page->slSDCM->text(), "0");
}

// Every button of the page shows a drawn picture; the small ones show
// nothing else.
// Each edition's pictures: the program's own, or the partner's (edition 3),
// whose value labels also sit on raised panels; the capture picture is
// 55 pixels in both.
TEST_F(BinPage, ButtonsCarryTheirEditionsDrawnPictures) {
    // Index 0 holds edition 1's picture and index 1 edition 3's, chosen by the bool edition == 3.
    QImage autoPicture[2];
    for (int edition : {1, 3}) {
        SCOPED_TRACE(edition);
        context.Edition = edition;
        // The page is rebuilt after each edition change so that edition's pictures and panels are
        // the ones checked.
        makePage('.');
        EXPECT_EQ(page->sbtnBinCapture->iconSize(), QSize(55, 55));
        // Rendered at a fixed 32 by 32 so the two editions' auto pictures compare pixel for pixel
        // at the end.
        autoPicture[edition == 3] = page->tbtnBinAuto->icon().pixmap(QSize(32, 32)).toImage();
        for (const char* name :
             {"sPanel11", "sPanel12", "sPanel13", "sPanel14", "sPanel15", "sPanel6"}) {
            const auto* panel = page->findChild<QFrame*>(QLatin1String(name));
            ASSERT_NE(panel, nullptr) << name;
            EXPECT_EQ(panel->frameShape(), edition == 3 ? QFrame::Panel : QFrame::NoFrame) << name;
            EXPECT_EQ(panel->frameShadow() == QFrame::Raised, edition == 3) << name;
        }
        // Ties the first value label and the step label to panels whose frames were just checked.
        EXPECT_EQ(page->slValue[0]->parentWidget()->objectName(), "sPanel11");
        EXPECT_EQ(page->slSDCM->parentWidget()->objectName(), "sPanel6");
        const struct {
            QToolButton* button;
            bool pictureOnly;
        } cases[] = {
            {page->sbtnLoadBinFile, false}, {page->tbtnBinSaveData, false},
            {page->tbtnBinAuto, false},     {page->tbtnBinManual, false},
            {page->sbtnBinEditor, false},   {page->sbtnBinEllipse, false},
            {page->sbtnBinCapture, false},  {page->sbtnZoomIn, true},
            {page->sbtnZoomOut, true},      {page->sbtnZoomFit, true},
            {page->ssbBINlist, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.button->objectName().toStdString());
            ASSERT_FALSE(c.button->icon().isNull());
            // Rendered at the button's own icon size: for Capture that is 55 by 55, 3025 pixels,
            // so more than 3025 / 10 = 302 must be at least half opaque.
            const QImage picture = c.button->icon().pixmap(c.button->iconSize()).toImage();
            // Enough is drawn, and it stands out from the button's ground.
            int drawn = 0;
            double lightness = 0;
            for (int yy = 0; yy < picture.height(); ++yy) {
                for (int xx = 0; xx < picture.width(); ++xx) {
                    const QColor pixel = picture.pixelColor(xx, yy);
                    // Pixels with alpha below 128 count as background and are left out of both the
                    // count and the lightness sum.
                    if (pixel.alpha() < 128) continue;
                    ++drawn;
                    lightness += pixel.lightness();
                }
            }
            ASSERT_GT(drawn, picture.width() * picture.height() / 10);
            const int ground = c.button->palette().color(QPalette::Button).lightness();
            // The mean lightness of the drawn pixels must differ from the palette's button colour
            // by more than 50 of 255; a ground of 240 needs a mean below 190.
            EXPECT_GT(std::abs(lightness / drawn - ground), 50.0);
            // Only the three zoom buttons and the list button show the picture alone; the others
            // also show text.
            EXPECT_EQ(c.button->toolButtonStyle() == Qt::ToolButtonIconOnly, c.pictureOnly);
            for (const char* old : {"+", "-", "[ ]", "..."}) EXPECT_NE(c.button->text(), old);
            // A picture-only button must carry a tool tip, since it shows no text; the buttons
            // with text may have none.
            EXPECT_FALSE(c.button->toolTip().isEmpty() && c.pictureOnly);
        }
    }
    EXPECT_NE(autoPicture[0], autoPicture[1]);
}

// The step follows the decimal separator like the page's other values.
TEST_F(BinPage, EllipseStepFollowsTheDecimalSeparator) {
    for (const char separator : {'.', ','}) {
        SCOPED_TRACE(separator);
        // The separator is a service given at construction, so a new page is made for each one.
        makePage(separator);
        loadTable(demoTablePath());
        page->SetDevice(&device, 1, 0);
        x = 0.440f;
        Capture(*page);
        const std::u16string want =
            page->Diagram1931().BinTable().GetEllipseStep(0.440f, 0.404f, separator);
        // Three characters with the separator at index 1, as the next checks require.
        ASSERT_EQ(want.size(), 3u);
        EXPECT_EQ(page->slSDCM->text(), QString::fromStdU16String(want));
        EXPECT_EQ(page->slSDCM->text()[1], QLatin1Char(separator));
        // x of 0.440 prints as 0, the separator and 4400, so the value labels and the step use the
        // same separator.
        EXPECT_EQ(page->slValue[1]->text(),
                  QStringLiteral("0") + QLatin1Char(separator) + QStringLiteral("4400"));
    }
}

// A table title read as the editor reads it: UTF-8, else Windows-1252.
TEST_F(BinPage, TableTitleShowsAsInTheEditor) {
    // Each case replaces the demo table's title bytes with raw bytes and expects the label to show
    // the given UTF-16 text, including titles that mix both encodings.
    const struct {
        const char* bytes;
        const char16_t* shown;
    } cases[] = {
        {"Lampe \x80 5\xb0", u"Lampe \u20ac 5\u00b0"},
        {"\x93Warm\x94 \x96 3000K", u"\u201cWarm\u201d \u2013 3000K"},
        {"Caf\xc3\xa9", u"Caf\u00e9"},
        {"Caf\xe9 \xc3\xa9", u"Caf\u00e9 \u00e9"},
        {"Plain title", u"Plain title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray table = fileBytes(demoTablePath());
        // The replacement at offset 0 over 4 bytes relies on the file starting with the four-byte
        // title and a line end; this check stops the case if the file changes.
        ASSERT_TRUE(table.startsWith("Demo\r\n"));
        table.replace(0, 4, c.bytes);
        const QString path = dir.filePath(QStringLiteral("title.txt"));
        QFile f(path);
        // The same path serves every case; Truncate keeps a shorter title from leaving bytes of
        // the previous one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(table);
        f.close();
        const QString shown = loadTable(path);
        EXPECT_EQ(shown, QString::fromUtf16(c.shown));
        // No replacement character means no byte was dropped as undecodable.
        EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
        EXPECT_EQ(shown, page->Editor().edtTitle->text());
    }
}

TEST_F(BinPage, MeasurementFileLoadsWithoutAnInstrumentAndNeverBeeps) {
    // A measurement file as the program writes it (no identity lines).
    std::string text = "x\t0.4370\r\ny\t0.4040\r\nu'\t0.2\r\nv'\t0.5\r\nLambdaPValue\t1.5\r\n";
    // One spectrum line for each whole value from 380 to 780, 401 lines in all.
    for (int nm = 380; nm <= 780; ++nm) text += std::to_string(nm) + "\t0.5\r\n";
    const QString path = dir.filePath(QStringLiteral("m.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    f.close();
    // A table is loaded first so the file's point can be classified; the label is a bin or nothing
    // found, depending on where x and y fall in that table.
    loadTable(ansiPath());
    services.Files.NextOpen = path;
    // No SetDevice: loading a file still shows no connect message and makes no beep, although a
    // table is loaded.
    page->miBinLoadMKClick();
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());
    EXPECT_TRUE(services.Sounds.Beeps.isEmpty());
    // A loaded file's point is named by its full path.
    EXPECT_EQ(pointNames(page->Diagram1931()), path);
    EXPECT_TRUE(page->slblBinName->text().startsWith(u"BIN: ") ||
                page->slblBinName->text() == u"M_BIN_GET_NOTHING");
    // An unreadable file: the warning, the point stays.
    services.Files.NextOpen = dir.filePath(QStringLiteral("missing.txt"));
    page->miBinLoadMKClick();
    // One box whose text is the warning key, a colon and space, then the message key.
    EXPECT_EQ(services.Boxes.Shown, QStringList{"M_WARNING: M_LOG_LOAD_WRONG_FILE"});
    EXPECT_EQ(pointNames(page->Diagram1931()), path);
    // A workbook whose text passes the import's limit says so after the
    // page's message.
    services.Boxes.Shown.clear();
    services.Files.NextOpen = kTooLargeWorkbook;
    page->miBinLoadMKClick();
    // Both keys share one box, joined by a line break.
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{"M_WARNING: M_LOG_LOAD_WRONG_FILE\nM_WORKBOOK_TOO_LARGE"});
    EXPECT_EQ(pointNames(page->Diagram1931()), path);
}

// InsertBinPrefix puts BIN_ before the base name and replaces only the last extension with .xls:
// "a.txt" gives "BIN_a.xls", a name without one gains .xls, a dot in a folder name is ignored,
// "a.b.c" keeps "a.b", and an existing prefix is added again.
TEST(BinPageRules, SavedNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.txt", "BIN_a.xls"},
        {"BIN_a.xls", "BIN_BIN_a.xls"},
        {"/d/lamp",
         "/d/BIN_lamp"
         ".xls"},
        {"/d.x/lamp", "/d.x/BIN_lamp.xls"},
        {"/d/a.b.c", "/d/BIN_a.b.xls"},
    };
    for (const auto& [chosen, want] : cases)
        EXPECT_EQ(InsertBinPrefix(QString::fromLatin1(chosen)), want) << chosen;
    EXPECT_EQ(ChangeFileExtension(QStringLiteral("/p/shot.png"), QStringLiteral(".jpg")),
              "/p/shot.jpg");
}

// The header line itself is what makes a bin table text: a title or a bin
// name beginning with "CCT" does not stop the search.
TEST(BinPageRules, BinTableTextIsRecognisedByItsHeaderLine) {
    const std::string header = "CCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n";
    // A title, an empty tab row, then the header: recognised.
    EXPECT_TRUE(IsBinTableText("Demo\r\n\t\t\t\t\t\r\n" + header));
    // A title and a bin name starting with CCT, with four corner rows, come before the header; the
    // search passes over them and finds the header further down.
    EXPECT_TRUE(IsBinTableText(
        "CCT table\r\nCCT1\t\r\n0.1\t0.1\r\n0.2\t0.1\r\n0.2\t0.2\r\n0.1\t0.2\r\n\t\t\t\t\t\r\n" +
        header + "3000\t0.437\t0.404\t0.00940\t0.00400\t53.10\r\n"));
    // A measurement text whose line starts with CCT and a tab is not the header and is refused.
    EXPECT_FALSE(IsBinTableText("Model Name\tRX410S\r\nCCT\t3000\r\n"));
    // A line that only begins like the header, ending in "Point(cy)x" with no further columns, is
    // refused.
    EXPECT_FALSE(IsBinTableText("CCT\tPoint(cx)\tPoint(cy)x\r\n"));
    EXPECT_FALSE(IsBinTableText(""));
}

TEST_F(BinPage, TablesWithCctTitlesReloadAndGarbageIsRefused) {
    // The program's own file with a title beginning "CCT" loads again.
    std::vector<TBinQuad> bins(1);
    // A single square bin whose corners span 0.42 to 0.45 in both coordinates.
    SetBinName(bins[0].Name, "CCT3000");
    bins[0].P[0] = {0.42f, 0.39f};
    bins[0].P[1] = {0.45f, 0.39f};
    bins[0].P[2] = {0.45f, 0.42f};
    bins[0].P[3] = {0.42f, 0.42f};
    const QString own = dir.filePath(QStringLiteral("own.xls"));
    // Written by the program's own writer with title "CCT range", no ellipses and a point as
    // separator.
    ASSERT_TRUE(WriteBinFile(own.toStdString(), "CCT range", bins, {}, '.'));
    EXPECT_EQ(loadTable(own), "CCT range");
    EXPECT_EQ(page->Editor().Bins().size(), 1u);
    EXPECT_TRUE(services.Boxes.Shown.isEmpty());

    // Each content is saved under an .xls name; each load fails with the workbook message while
    // the previous title and its one bin stay.
    for (const char* bytes : {"Model Name\tRX410S\r\n380\t0.5\r\n", "\xD0\xCF\x11 broken workbook",
                              "PK\x03\x04 no zip"}) {
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        services.Boxes.Shown.clear();
        EXPECT_EQ(loadTable(path), "CCT range");
        EXPECT_EQ(services.Boxes.Shown, QStringList{"M_CK_CAN_NOT_OPEN_EXCEL"}) << bytes;
        EXPECT_EQ(page->Editor().Bins().size(), 1u);
        // No converted text file is left in the configuration folder after a refusal.
        EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("filetmp.xls"))));
    }
    // A workbook whose text passes the import's limit says so after the
    // page's message.
    services.Boxes.Shown.clear();
    EXPECT_EQ(loadTable(kTooLargeWorkbook), "CCT range");
    EXPECT_EQ(services.Boxes.Shown, QStringList{"M_CK_CAN_NOT_OPEN_EXCEL\nM_WORKBOOK_TOO_LARGE"});
    EXPECT_EQ(page->Editor().Bins().size(), 1u);
}

TEST_F(BinPage, SavingTheTable) {
    services.Files.NextSave = dir.filePath(QStringLiteral("a.txt"));
    // Nothing loaded: the page refuses with a message, and no file dialog call is recorded.
    page->miBinSaveDataClick();
    EXPECT_EQ(services.Boxes.Shown, QStringList{"M_BIN_NO_BIN_SAVE"});
    EXPECT_TRUE(services.Files.Calls.isEmpty());
    services.Boxes.Shown.clear();
    loadTable(demoTablePath());
    page->miBinSaveDataClick();
    // The chosen a.txt is renamed by InsertBinPrefix to BIN_a.xls in the same folder.
    const QString written = dir.filePath(QStringLiteral("BIN_a.xls"));
    EXPECT_EQ(services.Boxes.Shown, QStringList{written + " M_BIN_SAVE_DONE"});
    // The saved table equals the loaded demo file byte for byte.
    EXPECT_EQ(fileBytes(written), fileBytes(demoTablePath()));
    services.Boxes.Shown.clear();
    // A folder that does not exist: the renamed path is still reported, now with the failure key.
    services.Files.NextSave = dir.filePath(QStringLiteral("no/such/b.txt"));
    page->miBinSaveDataClick();
    EXPECT_EQ(services.Boxes.Shown,
              QStringList{dir.filePath(QStringLiteral("no/such/BIN_b.xls")) + " M_BIN_SAVE_FAIL"});
}

TEST_F(BinPage, SavingAPictureAsksBeforeReplacing) {
    // The page is shown before saving; the saved image must match the main panel's size.
    page->show();
    services.Files.NextSave = dir.filePath(QStringLiteral("shot.png"));
    page->miBinSaveImageClick();
    // The picture is saved as .jpg whatever extension was chosen: shot.png becomes shot.jpg.
    const QString path = dir.filePath(QStringLiteral("shot.jpg"));
    EXPECT_EQ(services.Boxes.Shown, QStringList{path + " M_BIN_SAVE_DONE"});
    const QImage image(path);
    EXPECT_EQ(image.size(), page->sPanelMain->size());
    services.Boxes.Shown.clear();
    // A second save to the same path asks first; answering Cancel leaves only the question, with
    // no done message.
    services.Boxes.NextAnswer = TMessageBoxes::Cancel;
    page->miBinSaveImageClick();
    // The question runs the warning key, the overwrite key, the path and a question mark, with no
    // space before the path.
    EXPECT_EQ(services.Boxes.Shown, QStringList{"M_WARNING: M_BIN_SAVE_OVERWRITE" + path + "?"});
}

// Enter in the exposure box: the limits by unit flag and instrument.
TEST_F(BinPage, ExposureEntry) {
    struct Case {
        std::uint8_t unitFlag;
        bool longExposure;
        const char* typed;
        bool accepted;
        const char* shown;
        const char* range;  // the allowed range a refusal names
    };
    // Unit flag 0 allows 6 to 20000 ms and flag 1 only up to 1000 ms; a device with LongExposure
    // switches to microseconds, 300 to 1000000, whatever the flag.
    const char* const ms1000 = "6 ms to 1000 ms.";
    const char* const ms20000 = "6 ms to 20000 ms.";
    const char* const us = "300 us to 1000000 us.";
    // A unit typed after the number is accepted: "250.4 ms" rounds to 250.
    const Case cases[] = {
        {0, false, "15000", true, "15000 ms", ms20000},
        {0, false, "50000", false, "100 ms", ms20000},
        {1, false, "1000", true, "1000 ms", ms1000},
        {1, false, "1001", false, "100 ms", ms1000},
        {0, false, "5", false, "100 ms", ms20000},
        {1, false, "5", false, "100 ms", ms1000},
        {0, false, "abc", false, "100 ms", ms20000},
        {1, true, "250", false, "1000 us", us},
        {0, true, "1000001", false, "1000 us", us},
        {1, true, "5000", true, "5000 us", us},
        // The decimal separator is kept: the nearest whole time, never 25005.
        {1, true, "2500,5", true, "2501 us", us},
        {0, false, "250.4 ms", true, "250 ms", ms20000},
    };
    for (const Case& c : cases) {
        device.LongExposure = c.longExposure ? 1 : 0;
        page->SetDevice(&device, c.unitFlag, 0);
        // Manual mode is chosen so the typed value is taken; before is what a refused entry must
        // leave unchanged.
        page->tbtnBinManualClick();
        const int before = page->ExposureValue();
        TypeIntoBox(page->cbBinExpTime, QString::fromLatin1(c.typed));
        // A refused entry shows the list's default text for the unit again.
        EXPECT_EQ(page->cbBinExpTime->currentText(), c.shown) << c.typed;
        // Only "abc" gets the not-a-number message; every other refusal names the allowed range
        // for the flag and device.
        EXPECT_EQ(services.Boxes.Shown,
                  c.accepted ? QStringList()
                  : std::string(c.typed) == "abc"
                      ? QStringList{QStringLiteral("M_NOT_A_NUMBER")}
                      : QStringList{QStringLiteral("M_VIEW_WRONG_EXPORE_TIME Allowed: ") +
                                    QLatin1String(c.range)})
            << c.typed;
        // An accepted value is the number before the space of its shown text, "2501 us" giving
        // 2501; a refusal keeps the earlier value.
        EXPECT_EQ(page->ExposureValue(),
                  c.accepted ? QString::fromLatin1(c.shown).split(' ')[0].toInt() : before)
            << c.typed;
        // Cleared per case so each expectation sees only that entry's boxes.
        services.Boxes.Shown.clear();
    }
    // The lists: 23 ms entries with "100 ms", 35 us entries with "1000 us".
    device.LongExposure = 0;
    page->SetDevice(&device, 0, 0);
    EXPECT_EQ(page->cbBinExpTime->count(), 23);
    EXPECT_EQ(page->cbBinExpTime->currentText(), "100 ms");
    EXPECT_TRUE(page->AutoExposure());
    device.LongExposure = 1;
    page->SetDevice(&device, 0, 0);
    EXPECT_EQ(page->cbBinExpTime->count(), 35);
    EXPECT_EQ(page->cbBinExpTime->currentText(), "1000 us");
}

// The editor's changes reach both diagrams; "LoadBIN.xls" is read at the
// first opening only; each slider change toggles the ellipse view.
TEST_F(BinPage, EditorChangesAndTheStoredTable) {
    // The stored table is placed in the configuration folder before the editor is first opened.
    ASSERT_TRUE(QFile::copy(demoTablePath(), config.filePath(QStringLiteral("LoadBIN.xls"))));
    // Fills a square bin N1 whose corners span 0.30 to 0.32, adds it and closes the editor.
    onEditor = [](TBinEdt& editor) {
        editor.edtName->setText(QStringLiteral("N1"));
        const char* c[] = {"0.30", "0.30", "0.32", "0.30", "0.32", "0.32", "0.30", "0.32"};
        for (int i = 0; i < 8; ++i) editor.Edits[i]->setText(QString::fromLatin1(c[i]));
        editor.tbBinEdtAddClick();
        editor.tbBinEdtCloseClick();
    };
    // Opening the editor reads the stored table's bin, then N1 is added: two bins reach both
    // diagrams.
    page->sbtnBinEditorClick();
    EXPECT_EQ(page->Diagram1931().BinTable().BinCount(), 2);  // A1 of the stored table and N1
    EXPECT_EQ(page->Diagram1976().BinTable().BinCount(), 2);
    EXPECT_EQ(page->Diagram1931().BinTable().EllipseCount(), 0);  // the bin panel copies bins only
    EXPECT_EQ(page->slbBinName->text(), "Demo");
    // The stored table is not read again.
    QFile::remove(config.filePath(QStringLiteral("LoadBIN.xls")));
    onEditor = [](TBinEdt& editor) { editor.tbElpsEdtCloseClick(); };
    page->sbtnBinEllipseClick();
    // The editor still holds both bins after the stored file is gone.
    EXPECT_EQ(page->Editor().Bins().size(), 2u);
    EXPECT_EQ(page->Diagram1931().BinTable().EllipseCount(), 0);  // nothing changed

    EXPECT_FALSE(page->EllipseView());
    // The slider click toggles the page, the 1931 diagram and the ellipse group box together.
    page->sslBinElps->click();
    EXPECT_TRUE(page->EllipseView());
    EXPECT_TRUE(page->Diagram1931().EllipseView());
    EXPECT_FALSE(page->sgbElps->isHidden());
    page->sslBinElps->click();
    EXPECT_FALSE(page->EllipseView());
    EXPECT_TRUE(page->sgbElps->isHidden());
}

// A column stored as "Lv" is written back as "LUX" with unit flag 1.
TEST_F(BinPage, ColumnsFollowTheUnitFlag) {
    // Written before SetDevice, so the page reads these columns when the device is attached.
    QFile ini(config.filePath(QStringLiteral("tivon.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[BIN_INFO]\r\nCOLUMN1=Lv\r\nCOLUMN2=x\r\nCOLUMN3=y\r\nCOLUMN4=u'\r\nCOLUMN5=CCT\r\n");
    ini.close();
    page->SetDevice(&device, 1, 0);
    // With unit flag 1 the stored Lv column is shown as LUX, and the file is rewritten with that
    // name.
    EXPECT_EQ(page->slName[0]->text(), "LUX");
    EXPECT_EQ(page->slName[4]->text(), "CCT");
    EXPECT_TRUE(fileBytes(config.filePath(QStringLiteral("tivon.ini"))).contains("COLUMN1=LUX"));
}

// The shipped language file gives every translated text of the page in
// every language; the load menu keeps its two fixed captions.
TEST_F(BinPage, ShippedLanguageFileCoversThePage) {
    IniFile shipped(QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
    context.LangFile = &shipped;
    // Built with empty services; only captions are checked, so no capture or file service is
    // called.
    TframeBin translated(context, {});
    for (const QString& code : LanguageCodes()) {
        translated.ApplyLanguage(code);
        for (const TComponent& c : translated.Components()) {
            const std::string where =
                code.toStdString() + " " + c.Object->objectName().toStdString();
            // A caption or hint that starts with the component's class name counts as
            // untranslated.
            EXPECT_FALSE(ComponentCaption(c.Object).startsWith(c.ClassName)) << where;
            EXPECT_FALSE(ComponentHint(c.Object).startsWith(c.ClassName)) << where;
            EXPECT_FALSE(c.Object->property(kSliderCaptionOn).toString().startsWith(u"TsSlider"))
                << where;
            EXPECT_FALSE(c.Object->property(kSliderCaptionOff).toString().startsWith(u"TsSlider"))
                << where;
        }
        // The load menu's two captions stay the same in each language.
        EXPECT_EQ(translated.miBinLoadBin->text(), "BIN File");
        EXPECT_EQ(translated.miBinLoadMK->text(), "KX-2760 File");
    }
    translated.ApplyLanguage(QStringLiteral("DEU"));
    // The German editor caption splits over two lines.
    EXPECT_EQ(translated.sbtnBinEditor->text(), "BIN-\nEditor");
}

}  // namespace
