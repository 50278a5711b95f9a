// A measurement of the public test spectrum CIE F2 (tests/data/spectra),
// for the benchmarks of the report pages.
#pragma once

#include <memory>

#include "app/store/sp_tank_q.h"

// A new item holding CIE F2 with every quantity computed, model "KX-2760"
// and time "2024/05/06_07:08:09"; null when the spectrum cannot be read.
std::unique_ptr<TSPTankItem> F2MeasuredItem();
