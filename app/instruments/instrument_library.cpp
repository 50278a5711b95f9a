/*
 * A library that starts without fail but never lists a device or reports a change, and gives empty
 * facts and kind 0; NoInstrumentLibrary returns one shared instance.
 */
#include "app/instruments/instrument_library.h"

namespace {
class NoInstruments final : public TInstrumentLibrary {
public:
    bool Initialize(bool, int) override { return true; }
    void Shutdown() override {}
    bool TakeListChanged() override { return false; }
    std::vector<TDevice*> OpenDevices() override { return {}; }
    TDeviceFacts Facts(TDevice*) override { return {}; }
    int SubModelKind(TDevice*) override { return 0; }
};
}  // namespace

TInstrumentLibrary& NoInstrumentLibrary() {
    static NoInstruments library;
    return library;
}
