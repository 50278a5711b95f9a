// One bar of the pages' bar charts, each bar with its own colour.
#pragma once

#include "draw/bar.h"
