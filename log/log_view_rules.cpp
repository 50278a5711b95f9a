#include "log/log_view_rules.h"

#include <limits>

std::int32_t LogXWindowAfterSample(std::int32_t nextRecord, std::int64_t itemCount, std::int32_t window) {
    if (nextRecord != window && itemCount != window) return window;
    // The window stops growing where the record numbers end.
    if (window > std::numeric_limits<std::int32_t>::max() / 2) return window;
    return window * 2;
}
