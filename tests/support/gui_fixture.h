// Shared helpers of the window tests: one QApplication for the test program,
// the core tests' temporary folders with boxes that record instead of
// showing, and a fake instrument library.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/instruments/instrument_library.h"
#include "app/window/message_boxes.h"
#include "core/core_folders.h"
#include "support/recording_services.h"

// A press and release of a mouse button at a point of a widget, as the user
// makes them.
inline void SendClick(QWidget* widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The QApplication exists before the folders are made.
struct TApplicationFirst {
    TApplicationFirst() { EnsureApplication(); }
};

// Points the program's folders at temporary ones and records the boxes.
class TAppFolders : private TApplicationFirst, public TCoreFolders {
public:
    TAppFolders() { SetMessageBoxes(&boxes); }
    ~TAppFolders() { SetMessageBoxes(nullptr); }

    TRecordingBoxes boxes;
};

// Instruments as the library would report them.
struct TFakeDevice {
    TDeviceFacts Facts;
    int SubModelKind = 0;
};

class TFakeInstrumentLibrary final : public TInstrumentLibrary {
public:
    bool Initialize(bool pollThread, int intervalMs) override {
        Calls << QStringLiteral("Initialize(%1,%2)").arg(pollThread).arg(intervalMs);
        if (journal) journal->append(QStringLiteral("library.Initialize"));
        return true;
    }
    void Shutdown() override {
        Calls << QStringLiteral("Shutdown");
        if (journal) journal->append(QStringLiteral("library.Shutdown"));
    }
    bool TakeListChanged() override {
        const bool changed = ListChanged;
        ListChanged = false;
        return changed;
    }
    std::vector<TDevice*> OpenDevices() override {
        std::vector<TDevice*> list;
        for (auto& d : Devices) list.push_back(Handle(d.get()));
        return list;
    }
    TDeviceFacts Facts(TDevice* device) override { return Device(device)->Facts; }
    int SubModelKind(TDevice* device) override { return Device(device)->SubModelKind; }
    void CoverSensors(const std::vector<TDevice*>& devices, bool covered) override {
        for (TDevice* d : devices)
            Covers << (covered ? QStringLiteral("cover ") : QStringLiteral("uncover ")) +
                          QString::fromLatin1(Device(d)->Facts.Serial);
    }

    // Adds an instrument; returns its handle.
    TDevice* Add(const QByteArray& serial, const QByteArray& model, int modelCode = 100) {
        auto d = std::make_unique<TFakeDevice>();
        d->Facts.Serial = serial;
        d->Facts.UsbSerial = "USB" + serial;
        d->Facts.ModelName = model;
        d->Facts.FirmwareVersion = "FWVer:1.0.3";
        d->Facts.StartNm = 380;
        d->Facts.EndNm = 780;
        d->Facts.ProtocolVersion = 261;
        d->Facts.SpdGain = 1.25f;
        d->Facts.ModelCode = modelCode;
        Devices.push_back(std::move(d));
        ListChanged = true;
        return Handle(Devices.back().get());
    }
    static TDevice* Handle(TFakeDevice* d) { return reinterpret_cast<TDevice*>(d); }
    static TFakeDevice* Device(TDevice* d) { return reinterpret_cast<TFakeDevice*>(d); }

    std::vector<std::unique_ptr<TFakeDevice>> Devices;
    bool ListChanged = false;
    QStringList Calls;
    QStringList Covers;              // "cover SERIAL" / "uncover SERIAL", in order
    QStringList* journal = nullptr;  // also note start and shut-down here
};
