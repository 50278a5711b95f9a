// The keys of the pages' tables: Tab and Shift+Tab leave a table for the
// next or previous control, as they leave every other control, so that the
// controls after a table are reached by keyboard; Ctrl+Tab and
// Ctrl+Shift+Tab (and the arrows) move the current cell inside it. A row
// is picked by the left button only.
#pragma once

class QTableView;

// Gives the table those keys. The watcher lives as long as the table.
void LetTabLeaveTable(QTableView* table);

// Only a left click on a row's cells picks the row: what a page shows of a
// row follows such a click, so the right, middle and side buttons, and a
// click on the row's number, move neither the highlight nor the current
// row. The watcher lives as long as the table.
void LetOnlyTheLeftButtonPick(QTableView* table);
