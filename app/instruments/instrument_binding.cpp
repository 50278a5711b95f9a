/*
 * Picks the instrument library for the run and the device control bound to it. With no simulated
 * models it builds one device-manager library on libusb. Otherwise it attaches one simulated
 * spectrometer per known model name, builds the library on the simulator and lends it the
 * simulator's hand for covering sensors. ProgramInstrumentLibrary records the library in
 * gProgramLibrary, and ProgramDeviceControl needs that record, so the library must be made first.
 */
#include "app/instruments/instrument_binding.h"

#include "app/instruments/device_binding.h"
#include "app/settings/app_log.h"
#include "device/libusb_driver.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

namespace {
// Null until ProgramInstrumentLibrary runs; while it is null, ProgramDeviceControl gives
// NoDeviceControl.
TDeviceManagerLibrary* gProgramLibrary = nullptr;
}  // namespace

QStringList KnownSimulatedModels(const QStringList& models, QStringList* unknown) {
    QStringList known;
    for (const QString& name : models) {
        // Only whether SimModelFor accepts the name matters here; the filled model is thrown away.
        SimModel model;
        if (SimModelFor(name.toStdString(), 1, &model))
            known << name;
        else if (unknown)
            *unknown << name;
    }
    return known;
}

QStringList SimulatedModelNames() {
    QStringList names;
    for (const std::string& name : SimModelNames()) names << QString::fromStdString(name);
    return names;
}

QString UnknownSimulatedModelsText(const QStringList& unknown) {
    QStringList quoted;
    for (const QString& name : unknown) quoted << LogQuoted(name);
    return QStringLiteral("Unknown simulated model left out: %1.\nKnown models: %2.")
        .arg(quoted.join(QStringLiteral(", ")), SimulatedModelNames().join(QStringLiteral(", ")));
}

TInstrumentLibrary& ProgramInstrumentLibrary(const QStringList& simulatedModels,
                                             QStringList* unknownModels) {
    // Each branch keeps its own static library, built on the first call that takes that branch.
    // Its driver is a static made before it, so the driver outlives the library's destruction at
    // exit.
    if (simulatedModels.isEmpty()) {
        static LibusbDriver usb;
        // A driver that did not start is still handed to the library; the log warns that there
        // will be no instruments.
        if (!usb.ready())
            LogWarning("devices", QStringLiteral("libusb could not be started: no instruments"));
        static TDeviceManagerLibrary library(&usb);
        gProgramLibrary = &library;
        return library;
    }
    static SimDriver simulator;
    QStringList unknown;
    // Numbers run over the known models only: for A, unknown X and B, model A gets 1 and model B
    // gets 2.
    int number = 0;
    for (const QString& name : KnownSimulatedModels(simulatedModels, &unknown)) {
        SimModel model;
        SimModelFor(name.toStdString(), ++number, &model);
        // Nothing in the program reads the wire log: it stays off.
        SimAttachSpectrometer(simulator, std::move(model))->setLogging(false);
        LogInfo("devices", QStringLiteral("simulated %1 attached").arg(name));
    }
    if (!unknown.isEmpty()) LogWarning("devices", UnknownSimulatedModelsText(unknown));
    if (unknownModels) *unknownModels = unknown;
    static TDeviceManagerLibrary library(&simulator);
    // Done before the library is returned, so CoverSensors reaches the simulator from the
    // library's first use.
    LendSimulatedHand(library, simulator);
    gProgramLibrary = &library;
    return library;
}

void LendSimulatedHand(TDeviceManagerLibrary& library, SimDriver& simulator) {
    // The lambda keeps a reference to the simulator, so the simulator must outlive every call of
    // the cover.
    library.SetSensorCover([&simulator](const QByteArray& usbSerial, bool covered) {
        SimCoverSensor(simulator, usbSerial.toStdString(), covered);
    });
}

TDeviceControl& ProgramDeviceControl() {
    if (!gProgramLibrary) return NoDeviceControl();
    // Binds to whichever library is recorded at the first call here; a later
    // ProgramInstrumentLibrary call does not rebind it.
    static TDeviceApiControl control(*gProgramLibrary);
    return control;
}
