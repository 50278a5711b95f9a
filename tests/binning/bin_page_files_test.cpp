// The binning page's files: bin tables from workbooks, saving ellipses
// alone, a picture that cannot be written, a typed exposure at capture.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "binning/bin_editor.h"
#include "binning/bin_page.h"
#include "binning/capture_wait.h"
#include "binning/editor_fixture.h"
#include "bins/bin_mgr.h"
#include "colour/records.h"
#include "device/device.h"
#include "pages/cie/cie_diagram.h"

namespace {

// Clicks Capture and serves the window's events until the capture's result
// is shown (a refused capture ends at once).
void Capture(TframeBin& page) {
    page.sbtnBinCaptureClick();
    EXPECT_TRUE(WaitForCapture(page));
}

QString fixture(const char* name) {
    return QStringLiteral(LUMORA_SOURCE_DIR "/tests/binning/workbooks/") + QLatin1String(name);
}

class BinPageFiles : public ::testing::Test {
protected:
    BinPageFiles() {
        EnsureEditorApplication();
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        std::strcpy(device.Serial, "S1");
        std::strcpy(device.ModelName, "RX410S");
        context.PassSound = &passSound;
        TBinPageServices s;
        s.Measure = [this](const TPageCaptureRequest& request, TMeasureResult* r) {
            exposures.push_back(request.Exposure.Time);
            r->Yxy[1] = 0.437f;
            r->Yxy[2] = 0.404f;
            return true;
        };
        s.Messages = [](const QString& key) { return key; };
        s.DecimalSeparator = '.';
        page = std::make_unique<TframeBin>(context, s);
    }
    ~BinPageFiles() override { qunsetenv("LUMORA_CONFIG_DIR"); }

    void load(const QString& path) {
        services.Files.NextOpen = path;
        page->miBinLoadBinClick();
    }
    // Names and corners of a diagram's bins.
    static QStringList bins(const TOmlexCIE& d) {
        QStringList out;
        const TBinMgr& m = d.BinTable();
        for (std::uint32_t i = 0; i < m.BinCount(); ++i) {
            const TBinQuad& b = m.Bins()[i];
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(QString::fromLatin1(b.Name))
                       .arg(b.P[0].X)
                       .arg(b.P[2].Y)
                       .arg(b.P[3].X);
        }
        return out;
    }

    TRecordedServices services;
    QTemporaryDir config;
    QTemporaryDir dir;
    TDevice device{};
    std::uint8_t passSound = 1;
    TPageContext context;
    std::vector<int> exposures;
    std::unique_ptr<TframeBin> page;
};

// The same table from the bin file and from .xlsx and .xls workbooks:
// diagrams, title and editor agree, and no temporary file stays.
TEST_F(BinPageFiles, TheTableLoadsAlikeFromTextAndWorkbooks) {
    load(QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/ansi_quadrangles.txt"));
    const QStringList fromText = bins(page->Diagram1931());
    ASSERT_EQ(fromText.size(), 3);
    const QString title = page->slbBinName->text();
    for (const char* name : {"ansi_table.xlsx", "ansi_table.xls"}) {
        load(QStringLiteral(LUMORA_SOURCE_DIR
                            "/tests/bins/data/demo_table.txt"));  // something else first
        services.Boxes.Shown.clear();
        load(fixture(name));
        EXPECT_TRUE(services.Boxes.Shown.isEmpty())
            << name << " " << services.Boxes.Shown.join(u'|').toStdString();
        EXPECT_EQ(bins(page->Diagram1931()), fromText) << name;
        EXPECT_EQ(bins(page->Diagram1976()), fromText) << name;
        ASSERT_EQ(page->Editor().Bins().size(), static_cast<std::size_t>(fromText.size())) << name;
        EXPECT_EQ(QString::fromLatin1(page->Editor().Bins()[1].Name), "3000K") << name;
        // The workbook's title cell is followed by the TAB of its row.
        EXPECT_EQ(page->slbBinName->text().trimmed(), title) << name;
        EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("filetmp.xls")))) << name;
    }
    // The ellipses of a workbook table come along too.
    load(fixture("demo_table.xlsx"));
    EXPECT_EQ(page->Diagram1931().BinTable().EllipseCount(), 1);
    EXPECT_EQ(page->Editor().Ellipses().size(), 1u);
    page->SetDevice(&device, 1, 0);
    Capture(*page);
    EXPECT_NE(page->slSDCM->text(), "0");
}

// Ellipses alone may be saved.
TEST_F(BinPageFiles, EllipsesAloneAreSaved) {
    TBinEdt& editor = page->Editor();
    editor.edtTitle->setText(QStringLiteral("E"));
    editor.edtElpsName->setText(QStringLiteral("3000"));
    editor.edtElpsX->setText(QStringLiteral("0.437"));
    editor.edtElpsY->setText(QStringLiteral("0.404"));
    editor.edtElpsA->setText(QStringLiteral("0.0094"));
    editor.edtElpsB->setText(QStringLiteral("0.004"));
    editor.edtElpsAngle->setText(QStringLiteral("53.1"));
    editor.tbElpsEdtAddClick();
    services.Boxes.Shown.clear();
    services.Files.NextSave = dir.filePath(QStringLiteral("e"));
    page->miBinSaveDataClick();
    const QString path = dir.filePath(QStringLiteral("BIN_e.xls"));
    EXPECT_EQ(services.Boxes.Shown, QStringList{path + " M_BIN_SAVE_DONE"});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        f.readAll(),
        QByteArray("E\r\n\t\t\t\t\t\r\nCCT\tPoint(cx)\tPoint(cy)\ta\tb\tEllipse Rotation Angle\r\n"
                   "3000\t0.437\t0.404\t0.00940\t0.00400\t53.10\r\n"));
}

TEST_F(BinPageFiles, APictureThatCannotBeWrittenIsReported) {
    page->resize(800, 600);
    page->show();
    services.Files.NextSave = dir.filePath(QStringLiteral("no/such/folder/p"));
    page->miBinSaveImageClick();
    EXPECT_EQ(
        services.Boxes.Shown,
        QStringList{dir.filePath(QStringLiteral("no/such/folder/p.jpg")) + " M_BIN_SAVE_FAIL"});
}

// A typed time outside the instrument's range never reaches it.
TEST_F(BinPageFiles, TypedExposureIsCheckedAtCapture) {
    page->SetDevice(&device, 1, 0);
    page->tbtnBinManualClick();
    for (const char* typed : {"5000", "fast", "5"}) {
        services.Boxes.Shown.clear();
        page->cbBinExpTime->setEditText(QString::fromLatin1(typed));
        Capture(*page);
        // A text that is no number says so.
        EXPECT_EQ(
            services.Boxes.Shown,
            QStringList{std::string(typed) == "fast"
                            ? QStringLiteral("M_NOT_A_NUMBER")
                            : QStringLiteral("M_VIEW_WRONG_EXPORE_TIME Allowed: 6 ms to 1000 ms.")})
            << typed;
    }
    EXPECT_TRUE(exposures.empty());
    EXPECT_EQ(page->List().Items.size(), 0u);
    page->cbBinExpTime->setEditText(QStringLiteral("500"));
    Capture(*page);
    EXPECT_EQ(exposures, std::vector<int>{500});
}

}  // namespace

// Bin tables saved by a spreadsheet (tests/calc_saved): tab text with LF
// line ends and workbooks after a blank row load their bins; a workbook
// with a corner row deleted or its rows sorted is refused with its line and
// bin, and the table in force stays on the diagrams, in the title and in
// the editor.
TEST_F(BinPageFiles, SpreadsheetSavedTablesLoadOrAreRefusedKeepingTheTableInForce) {
    const auto calcSaved = [](const char* name) {
        return QStringLiteral(LUMORA_SOURCE_DIR "/tests/calc_saved/") + QLatin1String(name);
    };
    load(calcSaved("bin_table.txt"));
    const QStringList own = bins(page->Diagram1931());
    ASSERT_EQ(own.size(), 3);
    const struct {
        const char* file;
        const char* refusal;  // the box shown, else none
    } cases[] = {
        {"bins_calc.txt", nullptr},
        {"bins_blank_row.txt", nullptr},
        {"bins_blank_row.xlsx", nullptr},
        {"bins_corner_deleted.xlsx", "M_BIN_LINE_CORNERS_MISSING"},
        {"bins_sorted.xlsx", "M_BIN_LINE_NO_NAME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Another table in force first.
        load(QStringLiteral(LUMORA_SOURCE_DIR "/tests/bins/data/demo_table.txt"));
        const QStringList before = bins(page->Diagram1931());
        const QString title = page->slbBinName->text();
        ASSERT_EQ(before.size(), 1);
        services.Boxes.Shown.clear();
        load(calcSaved(c.file));
        if (!c.refusal) {
            EXPECT_TRUE(services.Boxes.Shown.isEmpty())
                << services.Boxes.Shown.join(u'|').toStdString();
            EXPECT_EQ(bins(page->Diagram1931()), own);
            EXPECT_EQ(bins(page->Diagram1976()), own);
            EXPECT_EQ(page->Editor().Bins().size(), 3u);
            EXPECT_EQ(page->Editor().Ellipses().size(), 2u);
            EXPECT_EQ(page->slbBinName->text(), "Quadrangles and ellipses");
            continue;
        }
        EXPECT_EQ(services.Boxes.Shown.size(), 1);
        EXPECT_TRUE(services.Boxes.Shown.join(u'|').contains(QLatin1String(c.refusal)))
            << services.Boxes.Shown.join(u'|').toStdString();
        EXPECT_EQ(bins(page->Diagram1931()), before);
        EXPECT_EQ(page->slbBinName->text(), title);
        EXPECT_EQ(page->Editor().Bins().size(), 1u);
        EXPECT_FALSE(QFile::exists(config.filePath(QStringLiteral("filetmp.xls"))));
    }
}
