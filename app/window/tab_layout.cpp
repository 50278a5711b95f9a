/*
 * Works out how many tabs fit in the left column, which of them show, and moves that window of
 * visible tabs by one for each scroll click. Every function works on a TTabColumn whose Visible
 * holds one entry per page. LayoutTabColumn brings FirstVisible back into range after Rows
 * changes, and the scroll functions rely on that.
 */
#include "app/window/tab_layout.h"

#include <algorithm>

bool ScrollPanelVisible(int pageCount, int tabWidth, int pageControlHeight) {
    // The product is taken in long long so that many pages or wide tabs cannot overflow an int.
    return static_cast<long long>(pageCount) * tabWidth > pageControlHeight;
}

int TabRows(int pageCount, int pageControlHeight, int panelHeight, int tabWidth) {
    if (tabWidth <= 0) return 0;
    if (!ScrollPanelVisible(pageCount, tabWidth, pageControlHeight)) return pageCount;
    const int room = pageControlHeight - panelHeight;
    // A height of 500, a panel of 40 and a tab width of 60 give 460 / 60 = 7 rows.
    return room > 0 ? room / tabWidth : 0;
}

namespace {
// An index outside the pages is ignored, so showWindow may run past the end when Rows exceeds the
// pages left.
void setVisible(TTabColumn& c, int page, bool visible) {
    if (page >= 0 && page < static_cast<int>(c.Visible.size())) c.Visible[page] = visible;
}
void showWindow(TTabColumn& c) {
    for (int i = c.FirstVisible; i < c.FirstVisible + c.Rows; ++i) setVisible(c, i, true);
}
}  // namespace

void LayoutTabColumn(TTabColumn& c) {
    const int count = static_cast<int>(c.Visible.size());
    // A window reaching past the last page moves back: the tabs before the
    // first visible one come back, and no more tabs show than fit.
    c.FirstVisible = std::clamp(c.FirstVisible, 0, std::max(0, count - c.Rows));
    for (int i = 0; i < count; ++i)
        c.Visible[i] = c.FirstVisible <= i && i < c.FirstVisible + c.Rows;
}

bool ScrollTabsBack(TTabColumn& c) {
    if (c.FirstVisible == 0) return false;
    // Hides the window's last tab and shows one more in front: FirstVisible 3 with Rows 4 hides
    // tab 6 and shows tabs 2 to 5.
    setVisible(c, c.FirstVisible - 1 + c.Rows, false);
    --c.FirstVisible;
    showWindow(c);
    return true;
}

bool ScrollTabsForward(TTabColumn& c) {
    // With 10 pages and Rows 4, scrolling forward stops once FirstVisible reaches 6.
    if (c.FirstVisible + 1 > static_cast<int>(c.Visible.size()) - c.Rows) return false;
    ++c.FirstVisible;
    setVisible(c, c.FirstVisible - 1, false);
    showWindow(c);
    return true;
}
