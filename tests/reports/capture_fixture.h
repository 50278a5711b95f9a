// A simulated instrument captured through the measurement dispatch, as the
// view page captures, for the report tests.
#pragma once

#include <memory>
#include <string>

#include "app/capture/measure_dispatch.h"
#include "app/store/sp_tank_q.h"
#include "colour/records.h"
#include "support/capture_sim_fixture.h"

using TankItemPtr = std::unique_ptr<TSPTankItem>;

class ReportCaptureTest : public CaptureSimTest {
protected:
    // Plugs the simulated model, captures once and returns a live item of that
    // model with the given time text; null when the capture failed.
    TankItemPtr Capture(const std::string& simModel, const char16_t* modelText,
                        const char16_t* time) {
        const int index = openIndex(simModel, 1);
        TankItemPtr item(NewTankItem());
        if (index < 0 || !MeasureDevice(index, item->Result, 1, 13, 1)) return nullptr;
        CopyToField(item->Model, modelText);
        CopyToField(item->Time, time);
        item->Live = 1;
        return item;
    }
};
