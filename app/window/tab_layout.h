// Scrolling of the left tab column: how many tabs fit, which are visible.
#pragma once

#include <vector>

// Tabs that fit beside the page: (page control height - scroll panel
// height) / tab width; 0 for a tab width of 0 or less or no room.
int TabRows(int pageControlHeight, int panelHeight, int tabWidth);
// The scroll panel shows when the tabs do not all fit.
bool ScrollPanelVisible(int pageCount, int tabWidth, int panelHeight, int pageControlHeight);

// Tab visibility by page index, with the first visible tab.
struct TTabColumn {
    std::vector<bool> Visible;
    int FirstVisible = 0;
    int Rows = 0;
};
// The layout on a resize.
void LayoutTabColumn(TTabColumn& column);
// The scroll buttons; false when the click does nothing.
bool ScrollTabsBack(TTabColumn& column);
bool ScrollTabsForward(TTabColumn& column);
