// Examples for the check of the core's includes: each fault must be named.
#pragma once

#include <QColor>
#include <QString>

#include "colour/records.h"
#include "pages/view/view_page.h"
