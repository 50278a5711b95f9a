// A page's widget, not its rules: its widget headers are not faults.
#include <QWidget>

#include "tests/core/rules_check/page_view.h"
