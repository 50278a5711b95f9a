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
// Leaving the box by the keyboard (Tab, Shift+Tab, a shortcut) takes a text
// typed and not entered or refuses it, as Enter does. Leaving it by a click
// puts the text in force back over a text typed and not entered, so that
// what the box shows is what is in force; once the press is released, so
// that a button that uses the box takes the typed text first
// (TakeTypedText). A box hidden with its page puts its text in force back.
void MakeTypedNumberBox(QComboBox* box);
// The text of the value in force of a typed number box (empty before the
// program has put any text in it).
QString TextInForce(const QComboBox* box);

// What the box shows is in force: the page has taken its text (a text the
// page shows that equals the typed one changes nothing in the box, so the
// box cannot tell by itself).
void KeepShownText(QComboBox* box);

// Whether the box holds a text typed and not entered (it differs from the
// text in force).
bool HoldsTypedText(const QComboBox* box);
// A button that uses the box takes its typed text first, as Enter would:
// when the box holds a text typed and not entered, runs `enter` (the box's
// Enter, answering whether it took the text; a refusal shows its message
// and puts the text in force back), and what the box then shows is in
// force. True when the text was taken or nothing was typed: the button goes
// on; false when the text was refused: the button does nothing more.
bool TakeTypedText(QComboBox* box, const std::function<bool()>& enter);

// Runs `entered` on each Enter typed into the box; the box takes that key no
// further. The watcher lives as long as the box.
void OnEnterKey(QComboBox* box, std::function<void()> entered);
