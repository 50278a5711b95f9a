// Rules of the data-logging page's quantities and chart view that need no
// widget: the record window after each sample, the value-axis and record
// window boxes' texts, and the ten quantity names of the settings file.
#pragma once

#include <cstdint>

// The record window after a sample: doubled when the next record index or
// the number of log items has reached it, otherwise unchanged. The chart
// then shows records 1..(the new window).
std::int32_t LogXWindowAfterSample(std::int32_t nextRecord, std::int64_t itemCount, std::int32_t window);
