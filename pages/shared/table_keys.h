// The keys of the pages' tables: Tab and Shift+Tab leave a table for the
// next or previous control, as they leave every other control, so that the
// controls after a table are reached by keyboard; Ctrl+Tab and
// Ctrl+Shift+Tab (and the arrows) move the current cell inside it.
#pragma once

class QTableView;

// Gives the table those keys. The watcher lives as long as the table.
void LetTabLeaveTable(QTableView* table);
