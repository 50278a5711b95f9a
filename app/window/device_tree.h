// The device tree of the device tab: one top node per instrument (its
// serial, bold with a "connected" mark while connected) with its details as
// child nodes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TInstrumentLibrary;
struct TDevice;

// The main window's device tree: it shows the instruments of the main
// window's device list and marks the connected one; it opens, closes and
// polls nothing. Not the device layer's TDeviceManager
// (device/device_manager.cpp), the hot-plug thread that opens and closes
// the instruments as they are plugged in and out.
class TOmlexDevMgr {
public:
    // Message text of a key in the current language.
    using TMessageText = std::function<QString(const QString& key)>;

    // Keeps the tree and rebuilds it from the list; no serial remembered.
    // The model rows show the names of the edition (DisplayModelName).
    TOmlexDevMgr(QTreeWidget* tree, const std::vector<TDevice*>& devices,
                 TInstrumentLibrary& library, TMessageText messageText, int edition = 0);

    // Rebuilds the tree; the number of top nodes.
    int Refresh(const std::vector<TDevice*>& devices);
    // The ordered rebuild for the instruments of one multi-position set.
    void AddDeviceNodes(const std::vector<TDevice*>& devices);
    // The device of the selected top node (first 8 characters of its text
    // equal to the serial; a longer serial equal to the text before the
    // connected mark), or null.
    TDevice* SelectedDevice() const;
    void MarkConnected(TDevice* device);
    void ClearConnected();
    QTreeWidgetItem* FindNode(const QString& serial) const;
    void SetNodeState(QTreeWidgetItem* node, bool bold);
    void MarkBold(QTreeWidgetItem* node);

    // What the user has opened and selected in the tree, by instrument
    // serial, so that a rebuild (a language switch) can put it back.
    struct TTreeView {
        QStringList Expanded;    // serials of the expanded top nodes
        QString SelectedSerial;  // serial of the selected node's top node; empty: none
        int SelectedChild = -1;  // the selected child's row, -1: the top node itself
        int Scroll = 0;
    };
    TTreeView SaveView() const;
    // Expands and selects what `view` names among the present nodes.
    void RestoreView(const TTreeView& view);

    const QByteArray& ConnectedSerial() const { return connectedSerial_; }
    int NodeCount() const { return nodeCount_; }
    // The name the "Model" row of the instrument with this serial shows
    // since the last rebuild; empty for one the tree does not list.
    QByteArray ShownModelName(const QByteArray& serial) const;
    // Called after every rebuild, when the tree shows its new rows.
    void SetRebuiltHandler(std::function<void()> rebuilt) { rebuilt_ = std::move(rebuilt); }

private:
    void addChildren(QTreeWidgetItem* top, TDevice* device);
    // A top node with its children; `withMark`: a connected instrument's
    // node carries the connected mark and shows bold.
    QTreeWidgetItem* addDeviceNode(TDevice* device, bool withMark);

    QTreeWidget* tree_;              // not owned
    std::vector<TDevice*> devices_;  // the list of the last rebuild
    QByteArray connectedSerial_;     // empty when none
    // The model rows' names by serial, as the tree shows them.
    std::map<QByteArray, QByteArray> shownModels_;
    std::function<void()> rebuilt_;
    int nodeCount_ = 0;
    TInstrumentLibrary& library_;
    TMessageText messageText_;
    int edition_;
};
