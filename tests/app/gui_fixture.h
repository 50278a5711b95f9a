// Shared helpers of the application tests: one QApplication for the test
// program, temporary settings, resource and runtime folders, boxes that
// record instead of showing, and a fake instrument library.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <ostream>
#include <vector>

#include "app/instruments/instrument_library.h"
#include "app/recording_services.h"
#include "app/window/message_boxes.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// A press and release of a mouse button at a point of a widget, as the user
// makes them.
inline void SendClick(QWidget* widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
    // The point is given in the widget's coordinates, and the global position is mapped from it so
    // both agree.
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    // The press reports the button as held; the release below reports no held buttons, as a real
    // click does.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the widget has handled the click when
    // SendClick returns.
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

inline void EnsureApplication() {
    // argc and argv are static because QApplication keeps references to them for its whole life.
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    // Created once and never deleted, so every test in the program shares one application object.
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Points the program's folders at temporary ones and records the boxes.
class TAppFolders {
public:
    // The temporary folders are members, built before this body runs, so their paths already exist
    // when they are exported.
    TAppFolders() {
        EnsureApplication();
        // Each variable names a temporary folder that is removed when this object is destroyed.
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(resources.path()));
        qputenv("LUMORA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SetMessageBoxes(&boxes);
    }
    ~TAppFolders() {
        // The destructor body runs before the members are destroyed, so the recorder is unhooked
        // while it still exists.
        SetMessageBoxes(nullptr);
        qunsetenv("LUMORA_CONFIG_DIR");
        qunsetenv("LUMORA_RESOURCE_DIR");
        qunsetenv("LUMORA_RUNTIME_DIR");
    }
    // The settings and language files sit at fixed names inside the temporary folders; WriteFile
    // creates the lang subfolder when needed.
    QString SettingsPath() const { return config.path() + QStringLiteral("/tivon.ini"); }
    QString LanguagePath() const { return resources.path() + QStringLiteral("/lang/glang.ini"); }
    static void WriteFile(const QString& path, const QByteArray& text);
    static QByteArray ReadFile(const QString& path);
    void WriteSettings(const QByteArray& text) const { WriteFile(SettingsPath(), text); }
    void WriteLanguage(const QByteArray& text) const { WriteFile(LanguagePath(), text); }

    QTemporaryDir config, resources, runtime;
    TRecordingBoxes boxes;
};

// Instruments as the library would report them.
struct TFakeDevice {
    TDeviceFacts Facts;
    int SubModelKind = 0;
};

class TFakeInstrumentLibrary final : public TInstrumentLibrary {
public:
    // Records the call with its arguments in Calls and, when journal is set, a plain entry there
    // too; always reports success.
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
        // Reads and clears the flag, so any number of Adds since the last call are reported once.
        const bool changed = ListChanged;
        ListChanged = false;
        return changed;
    }
    std::vector<TDevice*> OpenDevices() override {
        std::vector<TDevice*> list;
        // Each handle is the fake record's own address, valid while the record stays in Devices.
        for (auto& d : Devices) list.push_back(Handle(d.get()));
        return list;
    }
    // Accepts only handles made by Handle, since the cast relies on that.
    TDeviceFacts Facts(TDevice* device) override { return Device(device)->Facts; }
    int SubModelKind(TDevice* device) override { return Device(device)->SubModelKind; }

    // Adds an instrument; returns its handle.
    TDevice* Add(const QByteArray& serial, const QByteArray& model, int modelCode = 100) {
        auto d = std::make_unique<TFakeDevice>();
        d->Facts.Serial = serial;
        // For example, Add("A1", "M") gives UsbSerial "USBA1". The other facts are the same for
        // every fake instrument.
        d->Facts.UsbSerial = "USB" + serial;
        d->Facts.ModelName = model;
        d->Facts.FirmwareVersion = "FWVer:1.0.3";
        d->Facts.StartNm = 380;
        d->Facts.EndNm = 780;
        d->Facts.ProtocolVersion = 261;
        d->Facts.SpdGain = 1.25f;
        d->Facts.ModelCode = modelCode;
        Devices.push_back(std::move(d));
        // Sets the flag so that the next TakeListChanged reports the new instrument.
        ListChanged = true;
        return Handle(Devices.back().get());
    }
    // TDevice serves only as an opaque handle here: the pointer is cast both ways and never used
    // as a TDevice.
    static TDevice* Handle(TFakeDevice* d) { return reinterpret_cast<TDevice*>(d); }
    static TFakeDevice* Device(TDevice* d) { return reinterpret_cast<TFakeDevice*>(d); }

    std::vector<std::unique_ptr<TFakeDevice>> Devices;
    bool ListChanged = false;
    QStringList Calls;
    QStringList* journal = nullptr;  // also note start and shut-down here
};
