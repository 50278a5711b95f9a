#include "app/capture/engine_hooks.h"

namespace {
TEngineHooks gHooks;  // written at start-up on the window thread, read on it afterwards
}  // namespace

void SetEngineHooks(const TEngineHooks& hooks) { gHooks = hooks; }

const TEngineHooks& EngineHooks() { return gHooks; }
