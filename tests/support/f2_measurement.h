// A measurement of the public test spectrum CIE F2 (tests/data/spectra),
// for the benchmarks of the report pages.
#pragma once

struct TSPTankItem;

// A new item holding CIE F2 with every quantity computed, model "KX-2760"
// and time "2024/05/06_07:08:09"; null when the spectrum cannot be read.
// The caller frees it with FreeTankItem.
TSPTankItem* F2MeasuredItem();
