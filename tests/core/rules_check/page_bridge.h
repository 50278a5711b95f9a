// A header between the rules and the widget; it holds no fault itself.
#include <QString>

#include "tests/core/rules_check/page_view.h"
