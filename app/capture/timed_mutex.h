// The hand-over mutex of the capture scheduler: a mutex with bounded waits.
#pragma once

#include "base/bounded_mutex.h"

using TTimedMutex = TBoundedMutex;
