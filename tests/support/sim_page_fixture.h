// Pages that capture from simulated instruments: the device layer started
// over the simulator, every quantity computed on capture, the device API as
// the capture dispatch; at the end the capture tasks are awaited and all of
// it undone. A test makes its QApplication before SetUp and frees its page
// before TearDown. Used by the page tests of pages/ and binning/.
#pragma once

#include <memory>
#include <string>

#include "app/capture/engine_hooks.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "device/device_manager.h"
#include "support/capture_sim_fixture.h"

// Every quantity computed on capture, and spectra imported from text.
class SimPageTest : public CaptureSimTest {
protected:
    void SetUp() override {
        CaptureSimTest::SetUp();
        SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
    }

    // Plugs instrument `number` of the model and gives its opened device
    // (null when it did not open); `sim` receives the instrument.
    TDevice* openDevice(const std::string& name, int number = 1,
                        std::shared_ptr<SimSpectrometer>* sim = nullptr) {
        return DevGetByIndex(openIndex(name, number, sim));
    }
};
