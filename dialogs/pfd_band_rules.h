// What the PFD-custom band dialog decides, without widgets: a typed band
// checked against the measurement's spectrum.
#pragma once

#include <QString>

struct TPfdBandCheck {
    enum TOutcome {
        Accepted,       // Start..End lies within the spectrum
        NotANumber,     // a text is no number: the dialog stays open
        NotWhole,       // a text is a number, not a whole one: the dialog stays open
        OutOfSpectrum,  // outside First..Last: the edits show First and Last
        Reversed,       // the start above the end: the edits show First and Last
    };
    TOutcome Outcome = NotANumber;
    int Start = 0, End = 0;     // the typed band when accepted
    float First = 0, Last = 0;  // the spectrum's limits
};

// The band typed as `startText` and `endText` (whole numbers of nanometres,
// WholeNumberText) against a spectrum from `firstNm` to `lastNm`.
TPfdBandCheck CheckPfdBand(const QString& startText, const QString& endText, float firstNm,
                           float lastNm);
