/*
 * Centres an even square image in a panel; for example, 400 by 300 gives side 280 at (60, 10).
 */
#include "pages/cie_page_rules.h"

#include <algorithm>

TCieImagePlace CieImagePlace(int width, int height) {
    int side = (std::min(width, height) - 19) & ~1;
    if (side < 1) side = 0;
    return {QRect((width - side) / 2, (height - side) / 2, side, side), side};
}
