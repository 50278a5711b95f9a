#include "app/window/device_tree.h"

#include <QLocale>
#include <QScrollBar>
#include <QTreeWidget>

#include "app/instruments/instrument_library.h"
#include "app/instruments/sub_model.h"
#include "app/store/model_traits.h"
#include "app/window/device_page_rules.h"

namespace {
QString narrow(const QByteArray& text) { return QString::fromLocal8Bit(text); }

// The serial a top node shows, without the connected mark that follows it.
QString nodeSerial(const QTreeWidgetItem* top) {
    const QString text = top->text(0);
    const qsizetype mark = text.indexOf(u'(');
    return mark < 0 ? text : text.left(mark);
}
// The SPD gain with four decimals and the system's decimal separator, no
// digit groups ("1,2500" on a German system).
QString GainText(float gain) {
    QLocale system;
    system.setNumberOptions(QLocale::OmitGroupSeparator);
    return system.toString(static_cast<double>(gain), 'f', 4);
}

}  // namespace

TOmlexDevMgr::TOmlexDevMgr(QTreeWidget* tree, const std::vector<TDevice*>& devices,
                           TInstrumentLibrary& library, TMessageText messageText, int edition)
    : tree_(tree), library_(library), messageText_(std::move(messageText)), edition_(edition) {
    Refresh(devices);
    connectedSerial_.clear();
}

void TOmlexDevMgr::addChildren(QTreeWidgetItem* top, TDevice* device) {
    const TDeviceFacts f = library_.Facts(device);
    auto add = [top](const QString& text) { new QTreeWidgetItem(top, QStringList{text}); };
    add(messageText_(QStringLiteral("M_SERIAL_NUMBER")) + QStringLiteral(" : ") +
        narrow(f.UsbSerial));
    const QByteArray model = DisplayModelName(edition_, f.ModelName);
    add(messageText_(QStringLiteral("M_MODEL")) + QStringLiteral(" : ") + narrow(model));
    shownModels_[f.Serial] = model;
    const int kind = library_.SubModelKind(device);
    const TSubModelKind& entry = SubModelKindEntry(kind);
    if (entry.Name) {
        add(QStringLiteral("Sub Model: ") + QLatin1String(entry.Name));
        const QString angle = SubModelAngleNodeText(kind, f.SubModelId);
        if (!angle.isEmpty()) add(angle);
    }
    add(narrow(f.FirmwareVersion));
    add(messageText_(QStringLiteral("M_START_WAVELENGTH")) + QStringLiteral(" : ") +
        QString::number(f.StartNm));
    add(messageText_(QStringLiteral("M_END_WAVELENGTH")) + QStringLiteral(" : ") +
        QString::number(f.EndNm));
    if (f.ProtocolVersion > 261 || ModelTraitsOf(model).SpdGainRow)
        add(QStringLiteral("SPD gain : ") + GainText(f.SpdGain));
}

QTreeWidgetItem* TOmlexDevMgr::addDeviceNode(TDevice* device, bool withMark) {
    const TDeviceFacts f = library_.Facts(device);
    QString text = narrow(f.Serial);
    const bool marked = withMark && f.Connected;
    if (marked) text += u'(' + messageText_(QStringLiteral("M_DEV_CONNECTED")) + u')';
    auto* top = new QTreeWidgetItem(tree_, QStringList{text});
    addChildren(top, device);
    if (marked) SetNodeState(top, true);
    return top;
}

int TOmlexDevMgr::Refresh(const std::vector<TDevice*>& devices) {
    // The instruments the user opened stay open through a rebuild (after a
    // capture, a gain change, a plug).
    QStringList expanded;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->isExpanded()) expanded << nodeSerial(tree_->topLevelItem(i));
    tree_->clear();
    shownModels_.clear();
    devices_ = devices;
    nodeCount_ = 0;
    std::vector<QByteArray> subSerials;
    for (TDevice* device : devices_) {
        addDeviceNode(device, true);
        subSerials.push_back(library_.Facts(device).SubModelSerial);
        ++nodeCount_;
    }
    if (devices_.size() > 1) {
        // Neighbours with the same sub-model serial belong to one
        // multi-position set. Only non-empty serials count: ordinary
        // instruments have none, and equal empty texts would make any two of
        // them look like a set (and empty the tree).
        int tally = 1;
        for (int k = 0; k < nodeCount_; ++k) {
            const QByteArray next = k + 1 < nodeCount_ ? subSerials[k + 1] : QByteArray();
            if (!subSerials[k].isEmpty() && subSerials[k] == next) ++tally;
        }
        if (tally > 2) AddDeviceNodes(devices_);
    }
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        if (expanded.contains(nodeSerial(top))) top->setExpanded(true);
    }
    if (rebuilt_) rebuilt_();
    return nodeCount_;
}

QByteArray TOmlexDevMgr::ShownModelName(const QByteArray& serial) const {
    const auto shown = shownModels_.find(serial);
    return shown != shownModels_.end() ? shown->second : QByteArray();
}

void TOmlexDevMgr::AddDeviceNodes(const std::vector<TDevice*>& devices) {
    tree_->clear();
    shownModels_.clear();
    if (devices.empty()) return;
    // The instruments of the set (model codes 193 and 194) by their
    // position, then every other instrument in the list's order: an
    // instrument of another model, or one whose position lies outside the
    // set, is still attached and listed.
    const int count = static_cast<int>(devices.size());
    std::vector<bool> listed(devices.size(), false);
    for (int position = 1; position <= count; ++position) {
        for (size_t i = 0; i < devices.size(); ++i) {
            const TDeviceFacts f = library_.Facts(devices[i]);
            if (listed[i] || (f.ModelCode != 193 && f.ModelCode != 194) || f.SubModelId != position)
                continue;
            addDeviceNode(devices[i], false);
            listed[i] = true;
        }
    }
    for (size_t i = 0; i < devices.size(); ++i)
        if (!listed[i]) addDeviceNode(devices[i], true);
}

TDevice* TOmlexDevMgr::SelectedDevice() const {
    const QTreeWidgetItem* node = tree_->currentItem();
    if (!node || !node->isSelected()) return nullptr;
    // A top node's text is the serial, perhaps followed by the connected
    // mark. Serials of 8 characters match the node's first 8; longer ones
    // (which those 8 would never match) match the text before the mark.
    const QString text = node->text(0);
    const QString head = text.left(8);
    for (TDevice* device : devices_) {
        const QString serial = narrow(library_.Facts(device).Serial);
        if (serial.isEmpty()) continue;
        if (serial == head) return device;
        if (serial.size() > 8 && node->parent() == nullptr &&
            (text == serial || text.startsWith(serial + u'(')))
            return device;
    }
    return nullptr;
}

void TOmlexDevMgr::MarkConnected(TDevice* device) {
    if (!device) return;
    connectedSerial_ = library_.Facts(device).Serial;
    QTreeWidgetItem* node = FindNode(narrow(connectedSerial_));
    if (!node) return;
    node->setText(0, node->text(0) + u'(' + messageText_(QStringLiteral("M_DEV_CONNECTED")) + u')');
    MarkBold(node);
}

void TOmlexDevMgr::ClearConnected() {
    if (QTreeWidgetItem* node = FindNode(narrow(connectedSerial_));
        node && !connectedSerial_.isEmpty())
        SetNodeState(node, false);
    connectedSerial_.clear();
}

QTreeWidgetItem* TOmlexDevMgr::FindNode(const QString& serial) const {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->text(0) == serial) return tree_->topLevelItem(i);
    return nullptr;
}

void TOmlexDevMgr::SetNodeState(QTreeWidgetItem* node, bool bold) {
    QFont font = node->font(0);
    font.setBold(bold);
    node->setFont(0, font);
}

void TOmlexDevMgr::MarkBold(QTreeWidgetItem* node) {
    if (node) SetNodeState(node, true);
}

TOmlexDevMgr::TTreeView TOmlexDevMgr::SaveView() const {
    TTreeView view;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree_->topLevelItem(i);
        if (top->isExpanded()) view.Expanded << nodeSerial(top);
    }
    QTreeWidgetItem* current = tree_->currentItem();
    if (current && current->isSelected()) {
        const QTreeWidgetItem* top = current->parent() ? current->parent() : current;
        view.SelectedSerial = nodeSerial(top);
        view.SelectedChild = current->parent() ? top->indexOfChild(current) : -1;
    }
    view.Scroll = tree_->verticalScrollBar()->value();
    return view;
}

void TOmlexDevMgr::RestoreView(const TTreeView& view) {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        const QString serial = nodeSerial(top);
        if (view.Expanded.contains(serial)) top->setExpanded(true);
        if (view.SelectedSerial.isEmpty() || serial != view.SelectedSerial) continue;
        QTreeWidgetItem* node = top;
        if (view.SelectedChild >= 0 && view.SelectedChild < top->childCount())
            node = top->child(view.SelectedChild);
        tree_->setCurrentItem(node);
        node->setSelected(true);
    }
    tree_->verticalScrollBar()->setValue(view.Scroll);
}
