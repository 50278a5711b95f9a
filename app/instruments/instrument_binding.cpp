#include "app/instruments/instrument_binding.h"

#include "app/settings/app_log.h"
#include "app/instruments/device_binding.h"
#include "device/libusb_driver.h"
#include "sim/sim_driver.h"
#include "sim/sim_spectrometer.h"

namespace {
TDeviceManagerLibrary* gProgramLibrary = nullptr;
}  // namespace

TInstrumentLibrary& ProgramInstrumentLibrary(const QStringList& simulatedModels) {
    if (simulatedModels.isEmpty()) {
        static LibusbDriver usb;
        if (!usb.ready()) LogWarning("devices", QStringLiteral("libusb could not be started: no instruments"));
        static TDeviceManagerLibrary library(&usb);
        gProgramLibrary = &library;
        return library;
    }
    static SimDriver simulator;
    int number = 0;
    for (const QString& name : simulatedModels) {
        SimModel model;
        if (!SimModelFor(name.toStdString(), ++number, &model)) {
            LogWarning("devices", QStringLiteral("unknown simulated model \"%1\" left out").arg(name));
            continue;
        }
        SimAttachSpectrometer(simulator, std::move(model));
        LogInfo("devices", QStringLiteral("simulated %1 attached").arg(name));
    }
    static TDeviceManagerLibrary library(&simulator);
    gProgramLibrary = &library;
    return library;
}

TDeviceControl& ProgramDeviceControl() {
    if (!gProgramLibrary) return NoDeviceControl();
    static TDeviceApiControl control(*gProgramLibrary);
    return control;
}
