#include "app/instrument_binding.h"

#include "app/app_log.h"
#include "app/instrument_library.h"

TInstrumentLibrary& ProgramInstrumentLibrary(const QStringList& simulatedModels) {
    // The per-index device API of the instrument library is bound here once
    // its device manager is part of the build; until then the program runs
    // without instruments.
    if (!simulatedModels.isEmpty())
        LogWarning("devices", QStringLiteral("simulated instruments %1 requested, but this build has no device "
                                             "manager yet: running without instruments")
                                  .arg(simulatedModels.join(u',')));
    else
        LogWarning("devices", QStringLiteral("this build has no device manager yet: running without instruments"));
    return NoInstrumentLibrary();
}
