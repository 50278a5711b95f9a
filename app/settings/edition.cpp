#include "app/settings/edition.h"

// The fields are Bin, Transmit and Tm30 in that order. Edition 1 drops all three, edition 3 drops
// only Tm30, and 0, 2 and any other number keep all three.
TEditionSheets SheetsFor(int edition) {
    switch (edition) {
        case 1:
            return {false, false, false};  // the Ostrel build frees all three sheets
        case 3:
            return {true, true, false};  // the Zarel build frees only the TM-30 sheet
        default:
            return {true, true, true};
    }
}

const char* CopyrightLineFor(int edition) {
    switch (edition) {
        case 1:
            return "Copyright (C) Brenvik. Distributed by Ostrel.";
        case 2:
            return "Copyright (C) Brenvik. Distributed by KIRU.";
        case 3:
            return "Copyright (C) Brenvik. Distributed by Zarel.";
        default:
            return "Copyright (C) Brenvik.";
    }
}

const char* PartnerAddressFor(int edition) {
    switch (edition) {
        case 1:
            return "https://ostrel.example/";
        case 2:
            return "https://kiru.example/";
        case 3:
            return "https://zarel.example/";
        default:
            return "https://brenvik.example/";
    }
}

const char* NoticeLineFor(int edition) {
    switch (edition) {
        case 1:
            return "Ostrel edition";
        case 2:
            return "KIRU edition";
        case 3:
            return "Zarel edition";
        default:
            return "Brenvik edition";
    }
}

// Only edition 1 gives false, so an unknown number runs the checks.
bool RunsUpdateChecks(int edition) { return edition != 1; }
