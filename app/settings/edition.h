// The build's edition and what depends on it here.
#pragma once

#ifndef LUMORA_EDITION
#define LUMORA_EDITION 1
#endif

// 0 the maker's own edition, 1 Ostrel, 2 KIRU, 3 Zarel.
inline constexpr int kBuildEdition = LUMORA_EDITION;

// The optional tab sheets of the main window that an edition keeps.
struct TEditionSheets {
    bool Bin;
    bool Transmit;
    bool Tm30;
};
TEditionSheets SheetsFor(int edition);
// The copyright line of the about page and the notice line of the splash.
const char* CopyrightLineFor(int edition);
// The web address of the edition's distributor (the maker's own for
// edition 0), which the about page shows and opens.
const char* PartnerAddressFor(int edition);
const char* NoticeLineFor(int edition);
// Whether the edition runs the firmware-version check on connect and the
// software update check (every edition but 1).
bool RunsUpdateChecks(int edition);
