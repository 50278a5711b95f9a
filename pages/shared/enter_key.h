// Enter in the pages' editable combo boxes. The box, not its line edit,
// holds the focus (the line edit hands it on to the box) and takes every
// key; it passes each one to its line edit directly, past the line edit's
// event filters. So a page watches the box itself for its keys.
#pragma once

#include <functional>

class QComboBox;
class QEvent;
class QString;

// Whether the event is a press of Return or of the keypad's Enter.
bool IsEnterPress(const QEvent* event);

// Makes the box one the user types a number into: editable, and without the
// completion a combo box offers by default, which would turn a typed "5"
// into its first entry beginning so ("50 ms") and take that on Enter.
//
// A typed text counts only once Enter takes it. The box keeps the text of
// the value in force: each text the program puts in it (an entry chosen or
// selected, a text set), and the text it shows once an Enter has been
// handled (the page took the typed text, or put the value in force back).
// Leaving the box by Tab or a click puts that text back over a text typed
// and not entered, so that what the box shows is what is in force.
void MakeTypedNumberBox(QComboBox* box);
// The text of the value in force of a typed number box (empty before the
// program has put any text in it).
QString TextInForce(const QComboBox* box);

// Runs `entered` on each Enter typed into the box; the box takes that key no
// further. The watcher lives as long as the box.
void OnEnterKey(QComboBox* box, std::function<void()> entered);
