// A rules file that reaches a widget through two project headers.
#include "tests/core/rules_check/page_bridge.h"
