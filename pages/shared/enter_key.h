// Enter in the pages' editable combo boxes. The box, not its line edit,
// holds the focus (the line edit hands it on to the box) and takes every
// key; it passes each one to its line edit directly, past the line edit's
// event filters. So a page watches the box itself for its keys.
#pragma once

#include <functional>

class QComboBox;
class QEvent;

// Whether the event is a press of Return or of the keypad's Enter.
bool IsEnterPress(const QEvent* event);

// Makes the box one the user types a number into: editable, and without the
// completion a combo box offers by default, which would turn a typed "5"
// into its first entry beginning so ("50 ms") and take that on Enter.
void MakeTypedNumberBox(QComboBox* box);

// Runs `entered` on each Enter typed into the box; the box takes that key no
// further. The watcher lives as long as the box.
void OnEnterKey(QComboBox* box, std::function<void()> entered);
