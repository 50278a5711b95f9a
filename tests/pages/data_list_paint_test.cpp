// What the measurement view's data list shows on screen after loads and
// every other change of its rows: each visible cell as a fresh drawing of the
// rows draws it, none left as an earlier paint drew it. The shown pixels are
// the window as the screen holds it, taken without a repaint (what the last
// paints and scrolls left); the fresh drawing is the grid's viewport
// rendered anew.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtMath>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/capture/engine_hooks.h"
#include "app/dialogs.h"
#include "app/settings/ini_file.h"
#include "app/settings/sp_lang.h"
#include "app/store/data_table.h"
#include "app/store/omlex_cds.h"
#include "app/store/sp_tank_q.h"
#include "colour/compute_all.h"
#include "colour/records.h"
#include "colour/result_ops.h"
#include "files/file_readers.h"
#include "files/measurement_file.h"
#include "files/text_codec.h"
#include "pages/hooked_readers.h"
#include "pages/spectrum_test_files.h"
#include "pages/view/basic_frame.h"
#include "pages/view/data_list.h"
#include "pages/view/quick_view.h"
#include "pages/view/view_page.h"
#include "support/pages_fixture.h"
#include "support/recording_services.h"

namespace {

class ListPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        ASSERT_TRUE(dir.isValid());
        saved = EngineHooks();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
        lang = std::make_unique<TSpLang>();
        langFile = std::make_unique<IniFile>(
            QStringLiteral(LUMORA_SOURCE_DIR "/resources/lang/glang.ini"));
        // Each file's read starts after a pause of its own: the load's ticks
        // then take the rows in the batches the pauses make.
        readers.OnFile = [this](const QString& path) {
            if (const int ms = pauseMs.value(QFileInfo(path).fileName(), 0); ms > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        services.Readers = &readers;
        services.WriteMeasurementFile = [](const QString& path, const TSPTankItem& item) {
            return WriteMeasurementFile(path, &item, '.');
        };
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(dir.path()));
    }
    // A new page, shown at that size.
    void open(const QSize& size) {
        page.reset();
        page = std::make_unique<TfrmView>(nullptr, &averaging, &sound, &mask, langFile.get(),
                                          lang.get(), services);
        page->resize(size);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
    }
    void TearDown() override {
        page.reset();
        SetEngineHooks(saved);
        qunsetenv("LUMORA_CONFIG_DIR");
    }
    // Lets the window take its events and paint, as between a user's steps.
    static void settle() {
        for (int k = 0; k < 5; ++k) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    QString spectrumFile(const char* name) { return WriteTestSpectrumFile(dir, name); }
    void load(const QStringList& files) {
        rec.Files.NextOpenFiles = files;
        page->LoadMeasurementFiles(1);
        settle();
    }
    // Measurement files of the last item of the list, one per ID.
    QStringList measurementFiles(const QStringList& ids) {
        return writtenFiles(page->List().Items.back().get(), ids);
    }
    // Captures of the list's last item, one per ID as the instruments send
    // it (the degree sign as A2 58), put forward as a capture is, the rows
    // before them removed, and saved to numbered files; the files.
    QStringList savedCaptures(const QStringList& ids) {
        TSPTankItem* source = page->List().Items.back().get();
        const QString sourceName = FieldText(source->Name);
        for (int k = 0; k < ids.size(); ++k) {
            TSPTankItem* item = page->List().AddMeasurement(source->Result, u"KX-2774",
                                                            QStringLiteral("SIM%1").arg(k % 2));
            if (!item) return {};
            QByteArray id = ids[k].toUtf8();
            id.replace("\xC2\xB0", "\xA2\x58");
            std::memset(item->Result->IdText, 0, sizeof item->Result->IdText);
            std::memcpy(item->Result->IdText, id.constData(), static_cast<std::size_t>(id.size()));
            page->AddItemToViews(item);
            settle();
        }
        page->RemoveItem(sourceName);
        rec.Files.NextSave = dir.filePath(QStringLiteral("run"));
        page->SaveItemsToFiles(false);
        settle();
        QStringList files;
        for (const QString& f :
             QDir(dir.path()).entryList({QStringLiteral("ZIRI_run*")}, QDir::Files, QDir::Name))
            files << dir.filePath(f);
        return files;
    }
    // Measurement files of the spectrum, one per ID.
    QStringList measurementFilesOf(const QString& spectrum, const QStringList& ids) {
        TSPTankQMgr reader;
        reader.Readers = &readers;
        TSPTankItem* item = reader.AddReadItem(reader.ReadFileItem(spectrum, 1), spectrum);
        return item ? writtenFiles(item, ids) : QStringList();
    }
    QStringList writtenFiles(TSPTankItem* item, const QStringList& ids) {
        QStringList files;
        for (int k = 0; k < ids.size(); ++k) {
            SetIdText(item->Result->IdText, ids[k]);
            const QString path = dir.filePath(QStringLiteral("m%1.txt").arg(k, 2, 10, QChar('0')));
            EXPECT_TRUE(WriteMeasurementFile(path, item, '.'));
            files << path;
        }
        return files;
    }
    // The visible cells whose shown pixels differ from a fresh drawing of
    // the grid, each as "grid row, field: the text it should show".
    QStringList staleCells() {
        QTableView* grid = page->frmSpData1->dbgTank;
        QWidget* viewport = grid->viewport();
        // The window as the screen holds it (without a repaint), and the
        // viewport drawn anew, both in the screen's pixels.
        const QPoint at = viewport->mapTo(page.get(), QPoint(0, 0));
        QImage shown =
            page->screen()
                ->grabWindow(page->winId(), at.x(), at.y(), viewport->width(), viewport->height())
                .toImage();
        QImage fresh = viewport->grab().toImage().convertToFormat(shown.format());
        // At a fractional scale the two may differ by a pixel in size.
        const QSize both = shown.size().boundedTo(fresh.size());
        const QSize over = shown.size().expandedTo(fresh.size()) - both;
        if (both.isEmpty() || over.width() > 1 || over.height() > 1)
            return {QStringLiteral("no picture of the screen")};
        shown = shown.copy(QRect(QPoint(0, 0), both));
        fresh = fresh.copy(QRect(QPoint(0, 0), both));
        // A cell's inside in those pixels (its edges may blend with the
        // neighbours' at a fractional scale).
        const qreal scale = qreal(shown.width()) / viewport->width();
        const auto inside = [scale](const QRect& r) {
            return QRect(
                QPoint(qCeil(r.left() * scale) + 1, qCeil(r.top() * scale) + 1),
                QPoint(qFloor((r.right() + 1) * scale) - 2, qFloor((r.bottom() + 1) * scale) - 2));
        };
        const TDataTable& t = page->frmSpData1->cdsSPTank;
        QStringList stale;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                const QModelIndex index = grid->model()->index(r, c);
                const QRect cell = grid->visualRect(index).intersected(viewport->rect());
                if (cell.isEmpty() || shown.copy(inside(cell)) == fresh.copy(inside(cell)))
                    continue;
                stale << QStringLiteral("%1, %2: %3")
                             .arg(r)
                             .arg(t.FieldAt(c).Name,
                                  page->frmSpData1->CellText(page->frmSpData1->DataRowAt(index),
                                                             t.FieldAt(c).Name));
            }
        return stale;
    }

    // The text every cell shows, by its row's name and its field.
    QHash<QString, QString> shownTexts() const {
        const TfrmSpData* l = page->frmSpData1;
        const TDataTable& t = l->cdsSPTank;
        QHash<QString, QString> texts;
        for (int r = 0; r < t.RowCount(); ++r)
            for (int f = 0; f < t.FieldCount(); ++f)
                texts.insert(t.Value(r, u"Name").toString() + u'|' + t.FieldAt(f).Name,
                             l->CellText(r, t.FieldAt(f).Name));
        return texts;
    }
    // A user's click on the cell of the data set row and field.
    void clickCell(int dataRow, const char16_t* field) {
        TfrmSpData* l = page->frmSpData1;
        const QModelIndex at =
            l->dbgTank->model()->index(l->GridRowOf(dataRow), l->cdsSPTank.FieldIndex(field));
        l->dbgTank->scrollTo(at);
        settle();
        QTest::mouseClick(l->dbgTank->viewport(), Qt::LeftButton, {},
                          l->dbgTank->visualRect(at).center());
        settle();
    }

    QTemporaryDir dir;
    TEngineHooks saved;
    TRecordedServices rec;
    std::unique_ptr<TSpLang> lang;
    std::unique_ptr<IniFile> langFile;
    std::int32_t averaging = 1;
    std::uint8_t sound = 1;
    std::uint8_t mask = 0;
    THookedReaders readers;
    QHash<QString, int> pauseMs;  // by file name: how long its reading waits
    TViewServices services;
    std::unique_ptr<TfrmView> page;
};

// Ten measurement files whose IDs alternate (captures the list holds and
// saved, or files written for the test) loaded three times into a list that
// holds rows, the rows taken in batches over several ticks (each batch holds
// the list), with the list in its own order or sorted by a column.
TEST_F(ListPaintTest, LoadedRowsShowTheirOwnIdsOnScreen) {
    const struct {
        const char* Case;
        int Before;            // spectra the list holds before (0: the captures)
        const char16_t* Sort;  // the column clicked before the loads (none: null)
        bool Paced;            // rows taken in batches of 1, 4, 4, 1
        int Clicks = 1;        // on the sort column (2: descending)
        bool Top = false;      // the first row current, the grid at its top
        QSize Size = QSize(1000, 700);
    } cases[] = {
        {"saved captures", 0, nullptr, false},
        {"saved captures, in batches", 0, nullptr, true},
        {"saved captures, sorted by ID", 0, u"ID", true},
        {"in batches, scrolled", 30, nullptr, true, 1, false, QSize(600, 400)},
        {"sorted by name, descending, from the top", 30, u"Name", true, 2, true},
    };
    QStringList ids;
    for (int k = 0; k < 10; ++k)
        ids << (k % 2 == 0 ? QStringLiteral("A1232_60°") : QStringLiteral("A1242_60°"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        open(c.Size);
        QStringList before;
        for (int k = 0; k < std::max(1, c.Before); ++k)
            before << spectrumFile(k % 3 == 0 ? "CIE_A" : k % 3 == 1 ? "CIE_D65" : "CIE_F2");
        load(before);
        const QStringList files = c.Before > 0 ? measurementFiles(ids) : savedCaptures(ids);
        ASSERT_EQ(files.size(), 10);
        pauseMs.clear();
        if (c.Paced)
            for (int k : {1, 5, 9}) pauseMs.insert(QFileInfo(files[k]).fileName(), 120);
        for (int k = 0; c.Sort && k < c.Clicks; ++k)
            page->frmSpData1->dbgTankTitleClick(page->frmSpData1->cdsSPTank.FieldIndex(c.Sort));
        if (c.Top) {
            page->frmSpData1->SetCurrentDataRow(page->frmSpData1->DataRowOfGridRow(0));
            page->frmSpData1->dbgTank->scrollToTop();
        }
        settle();
        for (int pass = 0; pass < 3; ++pass) {
            load(files);
            EXPECT_EQ(staleCells(), QStringList()) << pass;
        }
        // The rows loaded show their files' IDs, in the files' order.
        const TDataTable& t = page->frmSpData1->cdsSPTank;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(page->frmSpData1->CellText(t.RowCount() - 10 + k, u"ID"), ids[k]) << k;
    }
}

// Every way the rows change, each with the column it writes in view and the
// list in its own order, then sorted by that column: the grid shows every
// visible cell as the rows now are.
TEST_F(ListPaintTest, EveryChangeOfTheRowsIsShown) {
    using TChange = std::function<void(TfrmView&)>;
    TfrmSpData* list = nullptr;
    const auto name = [&list](int row) { return list->cdsSPTank.Value(row, u"Name").toString(); };
    const auto item = [&](int row) { return page->List().FindByName(name(row)); };
    const struct {
        const char* Case;
        const char16_t* Field;  // the column it writes: in view, and sorted by in turn
        TChange Change;
    } cases[] = {
        {"a row rewritten", u"ID",
         [&](TfrmView&) {
             SetIdText(item(1)->Result->IdText, QStringLiteral("B0001_60°"));
             list->Cds()->UpdateRow(item(1));
         }},
        {"a row rewritten while held", u"ID",
         [&](TfrmView&) {
             list->BeginUpdate();
             SetIdText(item(2)->Result->IdText, QStringLiteral("A0000_60°"));
             list->Cds()->UpdateRow(item(2));
             list->EndUpdate();
         }},
        {"the PFD band", u"PFD-custom", [&](TfrmView&) { list->RecomputeCustomPfd(400, 500); }},
        {"a check", u"State", [&](TfrmView& p) { p.CellClicked(1, QStringLiteral("State")); }},
        {"all checked", u"State", [&](TfrmView& p) { p.CheckAllItems(); }},
        {"all unchecked", u"State",
         [&](TfrmView& p) {
             // Each row checked by its own click and shown so first.
             for (int row = 0; row < list->cdsSPTank.RowCount(); ++row)
                 p.CellClicked(row, QStringLiteral("State"));
             settle();
             p.UncheckAllItems();
         }},
        {"a colour", u"Color",
         [&](TfrmView& p) {
             rec.Colors.Next = QColor(10, 200, 30);
             p.CellClicked(2, QStringLiteral("Color"));
         }},
        {"a memo typed", u"Memo",
         [&](TfrmView&) {
             QAbstractItemModel* m = list->dbgTank->model();
             const QModelIndex at =
                 m->index(list->GridRowOf(1), list->cdsSPTank.FieldIndex(u"Memo"));
             m->setData(at, QStringLiteral("typed"));
         }},
        {"saved", u"Saved",
         [&](TfrmView& p) {
             rec.Files.NextSave = dir.filePath(QStringLiteral("run"));
             p.SaveItemsToFiles(false);
         }},
        {"a row removed", u"ID", [&](TfrmView& p) { p.RemoveItem(name(1)); }},
        {"rows removed", u"ID",
         [&](TfrmView& p) {
             p.RemoveItems({name(0), name(2)});
         }},
        {"rows added while held, one of a listed name", u"ID",
         [&](TfrmView& p) {
             list->BeginUpdate();
             for (const QString& named : {name(1), QStringLiteral("added")}) {
                 TSPTankItem* added = page->List().Add(NewTankItem());
                 CopyToField(added->Name, named);
                 SetIdText(added->Result->IdText, QStringLiteral("A1111_60°"));
                 p.AddItemToViews(added);
             }
             list->EndUpdate();
         }},
    };
    for (const auto& c : cases)
        for (const char16_t* sort : {static_cast<const char16_t*>(nullptr), c.Field}) {
            SCOPED_TRACE(std::string(c.Case) + (sort ? " (sorted)" : ""));
            open(QSize(1000, 700));
            list = page->frmSpData1;
            QStringList files = measurementFilesOf(
                spectrumFile("CIE_A"), {QStringLiteral("A1232_60°"), QStringLiteral("A1242_60°"),
                                        QStringLiteral("A1232_60°"), QStringLiteral("A1242_60°")});
            load(files);
            const int field = list->cdsSPTank.FieldIndex(c.Field);
            if (sort) list->dbgTankTitleClick(field);
            list->dbgTank->scrollTo(list->dbgTank->model()->index(0, field));
            settle();
            ASSERT_EQ(staleCells(), QStringList());
            c.Change(*page);
            settle();
            EXPECT_EQ(staleCells(), QStringList());
        }
}

// Every change of the state a cell's shown text takes from outside its row
// (the list holding measurements of both kinds, which puts the unit after
// the illuminance values; the instrument's naming, the language, the font,
// the order) and of the rows themselves: a cell whose shown text changed is
// told to the grid (a change of those cells, or a reset or new layout of the
// whole grid), whatever the columns' widths do.
TEST_F(ListPaintTest, EveryChangeOfAShownTextIsToldToTheGrid) {
    using TStep = std::function<void(TfrmView&)>;
    TfrmSpData* list = nullptr;
    const auto name = [&list](int row) { return list->cdsSPTank.Value(row, u"Name").toString(); };
    const auto item = [&](int row) { return page->List().FindByName(name(row)); };
    const auto addLuminance = [&](TfrmView& p) {
        TSPTankItem* added = page->List().Add(NewTankItem());
        CopyToField(added->Name, u"luminance");
        added->UnitFlag = 1;
        added->Result->Lux = 120.5f;
        p.AddItemToViews(added);
    };
    const TStep none = [](TfrmView&) {};
    const struct {
        const char* Case;
        TStep Before;
        TStep Change;
        bool UnitsChange = false;  // the illuminance values gain or lose their unit
    } cases[] = {
        {"a luminance row added: both kinds listed", none, addLuminance, true},
        {"a row rewritten as luminance", none,
         [&](TfrmView&) {
             item(0)->UnitFlag = 1;
             list->Cds()->UpdateRow(item(0));
         },
         true},
        {"the luminance row rewritten as illuminance", addLuminance,
         [&](TfrmView&) {
             TSPTankItem* lum = page->List().FindByName(QStringLiteral("luminance"));
             lum->UnitFlag = 0;
             list->Cds()->UpdateRow(lum);
         },
         true},
        {"the luminance row removed: one kind listed", addLuminance,
         [&](TfrmView& p) { p.RemoveItem(QStringLiteral("luminance")); }, true},
        {"the luminance row removed with another", addLuminance,
         [&](TfrmView& p) {
             p.RemoveItems({QStringLiteral("luminance"), name(0)});
         },
         true},
        {"a luminance row added while held", none,
         [&](TfrmView& p) {
             list->BeginUpdate();
             addLuminance(p);
             list->EndUpdate();
         },
         true},
        {"the instrument's naming", addLuminance,
         [&](TfrmView&) { list->Cds()->SetNaming(false); }},
        {"the language", addLuminance,
         [&](TfrmView& p) { p.ApplyLanguage(QStringLiteral("DEU")); }},
        {"the font", addLuminance, [&](TfrmView&) { list->ssbFontUpClick(); }},
        {"sorted by LUX", addLuminance,
         [&](TfrmView&) { list->dbgTankTitleClick(list->cdsSPTank.FieldIndex(u"LUX")); }},
        {"saved", addLuminance,
         [&](TfrmView& p) {
             rec.Files.NextSave = dir.filePath(QStringLiteral("run"));
             p.SaveItemsToFiles(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        open(QSize(1000, 700));
        list = page->frmSpData1;
        load({spectrumFile("CIE_A"), spectrumFile("CIE_D65"), spectrumFile("CIE_F2")});
        c.Before(*page);
        settle();
        const QHash<QString, QString> before = shownTexts();
        // The cells told changed, by row name and field; all of them at a
        // reset or a new layout.
        QSet<QString> told;
        bool all = false;
        QAbstractItemModel* grid = list->dbgTank->model();
        const QMetaObject::Connection changed =
            QObject::connect(grid, &QAbstractItemModel::dataChanged,
                             [&](const QModelIndex& from, const QModelIndex& to) {
                                 for (int r = from.row(); r <= to.row(); ++r)
                                     for (int f = from.column(); f <= to.column(); ++f)
                                         told.insert(name(list->DataRowAt(grid->index(r, f))) +
                                                     u'|' + list->cdsSPTank.FieldAt(f).Name);
                             });
        const QMetaObject::Connection reset =
            QObject::connect(grid, &QAbstractItemModel::modelReset, [&] { all = true; });
        const QMetaObject::Connection layout =
            QObject::connect(grid, &QAbstractItemModel::layoutChanged, [&] { all = true; });
        c.Change(*page);
        settle();
        for (const QMetaObject::Connection& k : {changed, reset, layout}) QObject::disconnect(k);
        const QHash<QString, QString> after = shownTexts();
        QStringList untold;
        int changes = 0;
        for (auto k = after.cbegin(); k != after.cend(); ++k) {
            const auto was = before.constFind(k.key());
            if (was == before.cend() || *was == *k) continue;
            ++changes;
            if (!all && !told.contains(k.key()))
                untold << QStringLiteral("%1: %2 -> %3").arg(k.key(), *was, *k);
        }
        untold.sort();
        EXPECT_EQ(untold, QStringList());
        if (c.UnitsChange) {
            EXPECT_GT(changes, 0);
        }
    }
}

// The column setup of the quick view shows the values of the row the grid
// highlights again, after each write that finds its row by name (the data
// set's own current row then moves) and after the highlighted row's remove.
TEST_F(ListPaintTest, TheQuickViewShowsTheHighlightedRowAfterEveryWrite) {
    // Commits with the names as they stand.
    class TCommittingSetup final : public TColumnSetupDialog {
    public:
        void Hide() override {}
        void SetupKind(std::uint32_t) override {}
        void SetDeviceItems(std::uint32_t, bool, const QByteArray*, bool) override {}
        int ShowModal() override { return 1; }
        bool TakeCommitFlag() override { return true; }
    };
    using TStep = std::function<void(TfrmView&)>;
    TfrmSpData* list = nullptr;
    const auto item = [&](int row) {
        return page->List().FindByName(list->cdsSPTank.Value(row, u"Name").toString());
    };
    const struct {
        const char* Case;
        int Highlighted;  // data set row clicked first
        TStep Change;
    } cases[] = {
        {"the highlighted row removed by its button", 1,
         [&](TfrmView&) {
             clickCell(1, u"Remove");
             EXPECT_EQ(list->cdsSPTank.RowCount(), 3);
         }},
        {"the rows saved", 0,
         [&](TfrmView& p) {
             rec.Files.NextSave = dir.filePath(QStringLiteral("run"));
             p.SaveItemsToFiles(false);
         }},
        {"a capture rewriting another row", 0, [&](TfrmView&) { list->Cds()->UpdateRow(item(3)); }},
        {"another row's colour chosen", 0,
         [&](TfrmView&) {
             rec.Colors.Next = QColor(10, 200, 30);
             clickCell(2, u"Color");
         }},
        {"another row checked", 0, [&](TfrmView&) { clickCell(2, u"State"); }},
    };
    const auto values = [&] {
        QStringList texts;
        for (QLabel* l : page->frmQuickView1->frmBasic1->slValue) texts << l->text();
        return texts;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        open(QSize(1000, 700));
        list = page->frmSpData1;
        load({spectrumFile("CIE_A"), spectrumFile("CIE_D65"), spectrumFile("CIE_F2"),
              spectrumFile("CIE_F11")});
        clickCell(c.Highlighted, u"ID");
        c.Change(*page);
        settle();
        page->frmQuickView1->frmBasic1->SetColumnSetup(std::make_unique<TCommittingSetup>());
        page->frmQuickView1->ssbBASIClist->click();
        const QStringList shown = values();
        const int highlighted = list->CurrentDataRow();
        ASSERT_GE(highlighted, 0);
        page->frmQuickView1->ShowValuesByName(
            list->cdsSPTank.Value(highlighted, u"Name").toString());
        EXPECT_EQ(shown, values()) << "highlighted data set row " << highlighted;
    }
}

}  // namespace
