#include "app/window/tab_layout.h"

int TabRows(int pageControlHeight, int panelHeight, int tabWidth) {
    if (tabWidth <= 0) return 0;
    const int room = pageControlHeight - panelHeight;
    return room > 0 ? room / tabWidth : 0;
}

bool ScrollPanelVisible(int pageCount, int tabWidth, int panelHeight, int pageControlHeight) {
    return static_cast<long long>(pageCount) * tabWidth + panelHeight >= pageControlHeight;
}

namespace {
void setVisible(TTabColumn& c, int page, bool visible) {
    if (page >= 0 && page < static_cast<int>(c.Visible.size())) c.Visible[page] = visible;
}
void showWindow(TTabColumn& c) {
    for (int i = c.FirstVisible; i < c.FirstVisible + c.Rows; ++i) setVisible(c, i, true);
}
}  // namespace

void LayoutTabColumn(TTabColumn& c) {
    const int count = static_cast<int>(c.Visible.size());
    for (int i = 0; i < count; ++i) {
        if (c.Rows + c.FirstVisible <= count || i > c.FirstVisible) {
            c.Visible[i] = c.FirstVisible <= i && i < c.FirstVisible + c.Rows;
        } else {
            // The window reaches past the last page: the tabs before the
            // first visible one come back.
            setVisible(c, c.FirstVisible - i, true);
        }
    }
}

bool ScrollTabsBack(TTabColumn& c) {
    if (c.FirstVisible == 0) return false;
    setVisible(c, c.FirstVisible - 1 + c.Rows, false);
    --c.FirstVisible;
    showWindow(c);
    return true;
}

bool ScrollTabsForward(TTabColumn& c) {
    if (c.FirstVisible + 1 > static_cast<int>(c.Visible.size()) - c.Rows) return false;
    ++c.FirstVisible;
    setVisible(c, c.FirstVisible - 1, false);
    showWindow(c);
    return true;
}
