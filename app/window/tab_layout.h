// Scrolling of the left tab column: how many tabs fit, which are visible.
#pragma once

#include <vector>

// The scroll panel shows when the tabs do not all fit beside the page.
bool ScrollPanelVisible(int pageCount, int tabWidth, int pageControlHeight);
// Tabs shown beside the page: every one when they all fit, else those that
// fit above the scroll panel, (page control height - panel height) / tab
// width; 0 for a tab width of 0 or less or no room.
int TabRows(int pageCount, int pageControlHeight, int panelHeight, int tabWidth);

// Tab visibility by page index, with the first visible tab.
struct TTabColumn {
    std::vector<bool> Visible;
    int FirstVisible = 0;
    int Rows = 0;
};
// The layout on a resize: the tabs of the pages FirstVisible to
// FirstVisible + Rows - 1 show, FirstVisible moved back as far as the
// last page allows.
void LayoutTabColumn(TTabColumn& column);
// The scroll buttons; false when the click does nothing.
bool ScrollTabsBack(TTabColumn& column);
bool ScrollTabsForward(TTabColumn& column);
