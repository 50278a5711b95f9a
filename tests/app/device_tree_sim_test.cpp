// The device tree and the main window on device objects of simulated
// instruments.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTreeWidget>
#include <cstring>

#include "app/fake_pages.h"
#include "app/instruments/device_binding.h"
#include "app/window/device_page_rules.h"
#include "app/window/device_tree.h"
#include "app/window/main_window.h"
#include "device/device.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"
#include "support/gui_fixture.h"
#include "support/sim_instruments.h"

namespace {

// attach adds a simulated spectrometer of a named model, with a number that becomes its serial, to
// the shared driver. texts returns a node's own text followed by its direct children's texts, one
// level only.
class SimulatedTree : public ::testing::Test {
protected:
    void attach(const char* name, int number) {
        SimModel model;
        // An ASSERT inside a void helper returns from the helper alone, so the test itself carries
        // on after a failed attach.
        ASSERT_TRUE(SimModelFor(name, number, &model)) << name;
        SimAttachSpectrometer(sim.driver, std::move(model));
    }
    QStringList texts(const QTreeWidgetItem* node) const {
        QStringList list{node->text(0)};
        for (int i = 0; i < node->childCount(); ++i) list << node->child(i)->text(0);
        return list;
    }
    TSimInstruments sim;
    TDeviceManagerLibrary& library = sim.library;
};

TEST_F(SimulatedTree, ShowsTheInstrumentsWithTheirDetailsAndTheConnectedMark) {
    EnsureApplication();
    attach("RX610T", 1);
    attach("RX410N", 2);
    // Initialize and TwoPasses must both succeed before OpenDevices lists the attached
    // instruments.
    ASSERT_TRUE(library.Initialize(true, 300));
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    const std::vector<TDevice*> devices = library.OpenDevices();
    ASSERT_EQ(devices.size(), 2u);
    // TakeListChanged reports a change once and then clears it.
    EXPECT_TRUE(library.TakeListChanged());
    EXPECT_FALSE(library.TakeListChanged());
    QTreeWidget tree;
    TOmlexDevMgr manager(&tree, devices, library,
                         [](const QString& key) { return '<' + key + '>'; });
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    // RX610T gets sub-model, angle and SPD gain rows; RX410N gets none of them.
    EXPECT_EQ(texts(tree.topLevelItem(0)),
              (QStringList{"SIM00001", "<M_SERIAL_NUMBER> : SIM00001", "<M_MODEL> : RX610T",
                           "Sub Model: KX-2773", QString::fromUtf8("Angle ID: 2 (60°)"),
                           "FWVer:2.3.4", "<M_START_WAVELENGTH> : 380", "<M_END_WAVELENGTH> : 780",
                           "SPD gain : 1.0000"}));
    EXPECT_EQ(
        texts(tree.topLevelItem(1)),
        (QStringList{"SIM00002", "<M_SERIAL_NUMBER> : SIM00002", "<M_MODEL> : RX410N",
                     "FWVer:2.3.4", "<M_START_WAVELENGTH> : 380", "<M_END_WAVELENGTH> : 780"}));

    // The connected instrument: bold, the mark right after the serial.
    devices[1]->Connected = 1;
    // The tree does not follow Connected by itself; Refresh rebuilds it and adds the mark and bold
    // font.
    manager.Refresh(devices);
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "SIM00002(<M_DEV_CONNECTED>)");
    EXPECT_TRUE(tree.topLevelItem(1)->font(0).bold());
    EXPECT_FALSE(tree.topLevelItem(0)->font(0).bold());

    // Selection: the node's first 8 characters are the whole serial, with or
    // without the mark.
    tree.setCurrentItem(tree.topLevelItem(1));
    // A top node selects its device by the serial, mark or no mark; a child node selects nothing.
    EXPECT_EQ(manager.SelectedDevice(), devices[1]);
    tree.setCurrentItem(tree.topLevelItem(0));
    EXPECT_EQ(manager.SelectedDevice(), devices[0]);
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(manager.SelectedDevice(), nullptr);
    // Connected is cleared again before Shutdown; after Shutdown no device stays open.
    devices[1]->Connected = 0;
    library.Shutdown();
    EXPECT_TRUE(library.OpenDevices().empty());
}

TEST_F(SimulatedTree, APositionSetIsListedByPosition) {
    EnsureApplication();
    const int positions[] = {2, 1, 3};
    for (int i = 0; i < 3; ++i) {
        SimModel model;
        ASSERT_TRUE(SimModelFor("RX610T", i + 1, &model));
        // Every instrument gets an info file that names its position (ID) and the same SN, making
        // the three one position set.
        const std::string info = "Ver:3\r\nID:" + std::to_string(positions[i]) + "\r\nSN:A123\r\n";
        model.files[u"/SYS1/KX2774_Info.CFG"] = std::vector<std::uint8_t>(info.begin(), info.end());
        model.paramBytes[21] = 1;
        SimAttachSpectrometer(sim.driver, std::move(model));
    }
    ASSERT_TRUE(library.Initialize(true, 300));
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    const std::vector<TDevice*> devices = library.OpenDevices();
    ASSERT_EQ(devices.size(), 3u);
    QTreeWidget tree;
    TOmlexDevMgr manager(&tree, devices, library, [](const QString& key) { return key; });
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    // Positions 2, 1 and 3 belong to SIM00001, SIM00002 and SIM00003, so ordering by position puts
    // SIM00002 first.
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "SIM00002");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "SIM00001");
    EXPECT_EQ(tree.topLevelItem(2)->text(0), "SIM00003");
    // Child 3 of the first node is its angle row, where position 1 shows as 0°.
    EXPECT_EQ(tree.topLevelItem(0)->child(3)->text(0), QString::fromUtf8("Angle ID: 1 (0°)"));
    library.Shutdown();
}

// Simulated instruments of the position-set family side by side are separate
// instruments, not the positions of one set: each is listed in the list's
// order with its connected mark.
TEST_F(SimulatedTree, SimulatedFamilyInstrumentsSideBySideKeepTheirConnectedMarks) {
    EnsureApplication();
    attach("RX610T", 1);
    attach("TS140N", 2);
    attach("TS140N-197", 3);
    ASSERT_TRUE(library.Initialize(true, 300));
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    const std::vector<TDevice*> devices = library.OpenDevices();
    ASSERT_EQ(devices.size(), 3u);
    // Every instrument is marked connected, to show that none loses its mark.
    for (TDevice* d : devices) d->Connected = 1;
    QTreeWidget tree;
    TOmlexDevMgr manager(&tree, devices, library,
                         [](const QString& key) { return '<' + key + '>'; });
    QStringList tops;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) tops << tree.topLevelItem(i)->text(0);
    EXPECT_EQ(tops, (QStringList{"SIM00001(<M_DEV_CONNECTED>)", "SIM00002(<M_DEV_CONNECTED>)",
                                 "SIM00003(<M_DEV_CONNECTED>)"}));
    for (TDevice* d : devices) d->Connected = 0;
    library.Shutdown();
}

// The program's refresh timer brings simulated instruments into the tree; a
// normal close closes them. Edition 1 shows its two instruments under the
// names the README gives, in the tree and in the product picture drawn for
// them; the sub-model row and a capture's sub-model name stay the
// instrument's own.
TEST_F(SimulatedTree, MainWindowListsSimulatedInstrumentsUnderTheEditionsNames) {
    TAppFolders folders;
    attach("RX610T", 1);
    attach("TS140N", 2);
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
    TMainWindowSetup setup;
    setup.Library = &library;
    setup.Pages = &pages;
    setup.Dialogs = &dialogs;
    // No splash delay. Edition 1 is what renames RX610T and TS140N in the tree.
    setup.SplashMs = 0;
    setup.Edition = 1;
    TForm1 form(setup);
    ASSERT_TRUE(TSimInstruments::TwoPasses());
    // The refresh timer's slot is called directly, so the tree fills without an event loop.
    form.TimerDevRefreshTimer();
    ASSERT_EQ(form.tvDeviceList->topLevelItemCount(), 2);
    EXPECT_EQ(form.tvDeviceList->topLevelItem(0)->text(0), "SIM00001");
    EXPECT_EQ(form.tvDeviceList->topLevelItem(1)->text(0), "SIM00002");

    // The README is read from the source tree; each edition name shown must appear in it.
    const QString readme =
        QString::fromUtf8(TAppFolders::ReadFile(QStringLiteral(LUMORA_SOURCE_DIR "/README.md")));
    const struct {
        const char* shown;  // the model row, with the built-in English "Model"
        const char* subModel;
    } cases[] = {{"Model : KX-2760", "Sub Model: KX-2773"},
                 {"Model : KX-2760B", "Sub Model: KX-2773"}};
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem* top = form.tvDeviceList->topLevelItem(i);
        EXPECT_EQ(top->child(1)->text(0), cases[i].shown);
        EXPECT_EQ(top->child(2)->text(0), cases[i].subModel);
        // mid(8) drops the eight characters of "Model : ", leaving the edition's model name.
        const QString name = QString::fromLatin1(cases[i].shown).mid(8);
        EXPECT_TRUE(readme.contains(name)) << name.toStdString();
        TDevice* device = form.AllDevices[std::size_t(i)];
        device->Connected = 1;
        // Connected is set only around ShowImage, so the connected picture is drawn and the device
        // is left as before.
        form.ShowImage(device);
        device->Connected = 0;
        const QImage shown = form.ImgProduct->pixmap().toImage();
        // The shown pixmap must equal a fresh drawing of the edition name at the same size,
        // converted to the same pixel format.
        EXPECT_EQ(shown, DrawProductPicture(name, true, shown.width(), shown.height())
                             .convertToFormat(shown.format()))
            << name.toStdString();
    }
    // The file name still follows the sub-model of the last device shown, even though the drawing
    // uses the edition's name.
    EXPECT_EQ(form.ProductPictureFile,
              "KX-2773C.jpg");  // the sub-model's picture, drawn with the model's name
    // After a capture the instrument carries its sub-model name.
    std::strcpy(form.AllDevices[1]->ModelName, "KX-2773");
    form.DevMgr->Refresh(form.AllDevices);
    EXPECT_EQ(form.tvDeviceList->topLevelItem(1)->child(1)->text(0), "Model : KX-2773");

    // A normal close succeeds and leaves no device open.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(library.OpenDevices().empty());
}

}  // namespace
