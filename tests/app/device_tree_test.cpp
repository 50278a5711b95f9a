#include "app/window/device_tree.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "app/instruments/sub_model.h"
#include "support/gui_fixture.h"

namespace {

class DeviceTree : public ::testing::Test {
protected:
    DeviceTree() {
        EnsureApplication();
        tree = std::make_unique<QTreeWidget>();
        tree->setColumnCount(1);
    }
    std::unique_ptr<TOmlexDevMgr> makeManager(const std::vector<TDevice*>& devices) {
        return std::make_unique<TOmlexDevMgr>(tree.get(), devices, library, [](const QString& key) {
            return QStringLiteral("<%1>").arg(key);
        });
    }
    QStringList topTexts() const {
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) texts << tree->topLevelItem(i)->text(0);
        return texts;
    }
    QStringList childTexts(int top) const {
        QStringList texts;
        const QTreeWidgetItem* node = tree->topLevelItem(top);
        for (int i = 0; i < node->childCount(); ++i) texts << node->child(i)->text(0);
        return texts;
    }
    bool bold(int top) const { return tree->topLevelItem(top)->font(0).bold(); }
    void select(QTreeWidgetItem* node) {
        tree->setCurrentItem(node);
        node->setSelected(true);
    }

    TFakeInstrumentLibrary library;
    std::unique_ptr<QTreeWidget> tree;
};

TEST_F(DeviceTree, ListsEachInstrumentWithItsDetailsAndMarksTheConnectedOne) {
    TDevice* a = library.Add("A1234567", "RX610T");
    TDevice* b = library.Add("B7654321", "RX410N");
    TFakeInstrumentLibrary::Device(b)->Facts.Connected = true;
    TFakeInstrumentLibrary::Device(b)->Facts.ProtocolVersion = 262;
    TFakeInstrumentLibrary::Device(b)->Facts.SpdGain = 0.98766f;
    auto manager = makeManager({a, b});
    ASSERT_EQ(manager->NodeCount(), 2);
    EXPECT_EQ(topTexts(), (QStringList{"A1234567", "B7654321(<M_DEV_CONNECTED>)"}));
    EXPECT_FALSE(bold(0));
    EXPECT_TRUE(bold(1));
    EXPECT_EQ(childTexts(0), (QStringList{"<M_SERIAL_NUMBER> : USBA1234567", "<M_MODEL> : RX610T",
                                          "FWVer:1.0.3", "<M_START_WAVELENGTH> : 380",
                                          "<M_END_WAVELENGTH> : 780", "SPD gain : 1.2500"}));
    // Protocol 262 shows the gain line for any model; 261 only for "RX610T".
    EXPECT_EQ(childTexts(1).back(), "SPD gain : 0.9877");
    TFakeInstrumentLibrary::Device(b)->Facts.ProtocolVersion = 261;
    manager->Refresh({a, b});
    EXPECT_EQ(childTexts(1).back(), "<M_END_WAVELENGTH> : 780");
    EXPECT_TRUE(manager->ConnectedSerial().isEmpty());
}

TEST_F(DeviceTree, SubModelNodesFollowTheKindTable) {
    struct Case {
        int kind;
        int position;
        QStringList expected;  // the nodes between the model and the firmware
    };
    const Case cases[] = {
        {1, 2, {"Sub Model: KX-2774", QString::fromUtf8("Angle ID: 2 (30°)")}},
        {3, 3, {"Sub Model: KX-2773", QString::fromUtf8("Angle ID: 3 (-60°)")}},
        {7, 6, {"Sub Model: KX-2764-6", QString::fromUtf8("Angle ID: 6 (75°)")}},
        {8, 2, {"Sub Model: KX-2764-5", QString::fromUtf8("Angle ID: 2 (30°)")}},
        {6, 2, {"Sub Model: KX-2764-5", QString::fromUtf8("Angle ID: 2 (15°)")}},
        {2, 5, {"Sub Model: KX-2764"}},  // position not in the list: no angle node
        {1, 0, {"Sub Model: KX-2774"}},
        {4, 1, {"Sub Model: PWL-2760"}},
        {5, 2, {"Sub Model: KX-2770B"}},
        {0, 1, {}},
        {9, 1, {}},
        {-1, 1, {}},
    };
    for (const Case& c : cases) {
        library.Devices.clear();
        TDevice* d = library.Add("S0000001", "RX610T");
        TFakeInstrumentLibrary::Device(d)->SubModelKind = c.kind;
        TFakeInstrumentLibrary::Device(d)->Facts.SubModelId = c.position;
        makeManager({d});
        const QStringList children = childTexts(0);
        EXPECT_EQ(children.mid(2, children.size() - 6), c.expected) << "kind " << c.kind;
    }
}

TEST_F(DeviceTree, SelectionMatchesTheFirstEightCharactersOfATopNode) {
    TDevice* a = library.Add("A1234567", "RX610T");
    TDevice* b = library.Add("B7654321", "RX410N");
    auto manager = makeManager({a, b});
    EXPECT_EQ(manager->SelectedDevice(), nullptr);  // nothing selected
    select(tree->topLevelItem(1));
    EXPECT_EQ(manager->SelectedDevice(), b);
    manager->MarkConnected(b);
    EXPECT_EQ(manager->ConnectedSerial(), "B7654321");
    EXPECT_EQ(topTexts()[1], "B7654321(<M_DEV_CONNECTED>)");
    EXPECT_TRUE(bold(1));
    select(tree->topLevelItem(1));
    EXPECT_EQ(manager->SelectedDevice(), b);  // the mark does not hide the serial
    select(tree->topLevelItem(0)->child(0));
    EXPECT_EQ(manager->SelectedDevice(), nullptr);  // a child node never matches
    // A serial that names no node changes nothing.
    TDevice* c = library.Add("C0000000", "RX410N");
    manager->MarkConnected(c);
    EXPECT_EQ(topTexts(), (QStringList{"A1234567", "B7654321(<M_DEV_CONNECTED>)"}));
    EXPECT_EQ(manager->FindNode("A1234567"), tree->topLevelItem(0));
    EXPECT_EQ(manager->FindNode("A123"), nullptr);
    manager->ClearConnected();
    EXPECT_TRUE(manager->ConnectedSerial().isEmpty());
}

// Instruments report 8 characters; a longer serial, whose first 8 name no
// device, is found by the node's text before the mark.
TEST_F(DeviceTree, ALongerSerialIsSelectedByTheTextBeforeTheMark) {
    TDevice* longer = library.Add("L12345678", "RX410N");
    TDevice* other = library.Add("L12345679", "RX410N");
    auto manager = makeManager({longer, other});
    manager->MarkConnected(longer);
    EXPECT_EQ(topTexts(), (QStringList{"L12345678(<M_DEV_CONNECTED>)", "L12345679"}));
    select(tree->topLevelItem(0));
    EXPECT_EQ(manager->SelectedDevice(), longer);
    select(tree->topLevelItem(1));
    EXPECT_EQ(manager->SelectedDevice(), other);
}

// The rebuild after a capture or a gain change (the same instruments, new
// details) keeps open what the user opened, the connected instrument's node
// with its mark too; what the user left closed stays closed, and an
// instrument unplugged meanwhile is simply gone.
TEST_F(DeviceTree, ARebuildKeepsTheInstrumentsTheUserOpened) {
    TDevice* a = library.Add("A1234567", "RX610T");
    TDevice* b = library.Add("B7654321", "RX410N");
    TDevice* c = library.Add("C0000001", "RX410N");
    TFakeInstrumentLibrary::Device(b)->Facts.Connected = true;
    auto manager = makeManager({a, b, c});
    manager->MarkConnected(b);
    tree->topLevelItem(0)->setExpanded(true);
    tree->topLevelItem(1)->setExpanded(true);
    const auto expanded = [&] {
        QStringList open;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->isExpanded()) open << tree->topLevelItem(i)->text(0);
        return open;
    };
    TFakeInstrumentLibrary::Device(b)->Facts.SpdGain = 0.5f;
    manager->Refresh({a, b, c});
    EXPECT_EQ(expanded(), (QStringList{"A1234567", "B7654321(<M_DEV_CONNECTED>)"}));
    manager->Refresh({b, c});
    EXPECT_EQ(expanded(), QStringList{"B7654321(<M_DEV_CONNECTED>)"});
    manager->Refresh({a, b, c});  // plugged in again: as new, closed
    EXPECT_EQ(expanded(), QStringList{"B7654321(<M_DEV_CONNECTED>)"});
}

TEST_F(DeviceTree, ClearConnectedShowsTheRememberedNodePlain) {
    TDevice* a = library.Add("A1234567", "RX610T");
    auto manager = makeManager({a});
    manager->MarkConnected(a);
    manager->Refresh({a});  // the rebuilt node carries the bare serial
    manager->MarkBold(tree->topLevelItem(0));
    manager->ClearConnected();
    EXPECT_FALSE(bold(0));
    manager->MarkBold(nullptr);  // no node: nothing
}

TEST_F(DeviceTree, AMultiPositionSetIsListedByPosition) {
    const int positions[] = {2, 1, 3};
    std::vector<TDevice*> devices;
    for (int i = 0; i < 3; ++i) {
        TDevice* d = library.Add(QByteArray("SET0000") + char('a' + i), "KX-2774", 193);
        TFakeInstrumentLibrary::Device(d)->Facts.SubModelSerial = "00001";
        TFakeInstrumentLibrary::Device(d)->Facts.SubModelId = positions[i];
        TFakeInstrumentLibrary::Device(d)->Facts.Connected = i == 0;
        TFakeInstrumentLibrary::Device(d)->SubModelKind = 1;
        devices.push_back(d);
    }
    auto manager = makeManager(devices);
    EXPECT_EQ(topTexts(), (QStringList{"SET0000b", "SET0000a", "SET0000c"}));  // no connected mark
    EXPECT_EQ(childTexts(0)[3], QString::fromUtf8("Angle ID: 1 (0°)"));
    // An instrument whose position lies outside 1..count, and instruments
    // of other models, are listed after the set in the list's order: every
    // attached instrument appears.
    TFakeInstrumentLibrary::Device(devices[2])->Facts.SubModelId = 4;
    manager->Refresh(devices);
    EXPECT_EQ(topTexts(), (QStringList{"SET0000b", "SET0000a", "SET0000c"}));
    TDevice* other = library.Add("OTHER001", "RX410N", 100);
    std::vector<TDevice*> mixed = {other};
    mixed.insert(mixed.end(), devices.begin(), devices.end());
    EXPECT_EQ(manager->Refresh(mixed), 4);
    // Four instruments: position 4 is in the set now.
    EXPECT_EQ(topTexts(), (QStringList{"SET0000b", "SET0000a", "SET0000c", "OTHER001"}));
    // A set of another model code keeps the list's order.
    for (TDevice* d : devices) TFakeInstrumentLibrary::Device(d)->Facts.ModelCode = 100;
    manager->Refresh(devices);
    EXPECT_EQ(topTexts(), (QStringList{"SET0000a(<M_DEV_CONNECTED>)", "SET0000b", "SET0000c"}));
}

TEST_F(DeviceTree, TwoEqualSubModelSerialsKeepTheListOrder) {
    TDevice* a = library.Add("A0000001", "KX-2774", 193);
    TDevice* b = library.Add("B0000001", "KX-2774", 193);
    for (auto [d, position] : {std::pair{a, 2}, std::pair{b, 1}}) {
        TFakeInstrumentLibrary::Device(d)->Facts.SubModelSerial = "00001";
        TFakeInstrumentLibrary::Device(d)->Facts.SubModelId = position;
    }
    auto manager = makeManager({a, b});
    EXPECT_EQ(topTexts(), (QStringList{"A0000001", "B0000001"}));
}

// Ordinary instruments have no sub-model serial; equal empty texts do not
// make a multi-position set (which would empty the tree).
TEST_F(DeviceTree, InstrumentsWithoutSubModelSerialAreAllListed) {
    TDevice* a = library.Add("A0000001", "RX610T");
    TDevice* b = library.Add("B0000001", "RX410N");
    TDevice* c = library.Add("C0000001", "RX410N");
    auto manager = makeManager({a, b});
    EXPECT_EQ(topTexts(), (QStringList{"A0000001", "B0000001"}));
    EXPECT_EQ(manager->Refresh({a, b, c}), 3);
    EXPECT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(manager->Refresh({}), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

}  // namespace
