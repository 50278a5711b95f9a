// Examples for the check that only the window reaches the main form: each
// fault must be named, the look-ups handed in must not.
#include "app/dialogs.h"
#include "app/window/main_window.h"

QString Text(const QString& key) { return Form1 ? Form1->MessageText(key) : key; }
int Width() { return TForm1::kDefaultWidth; }
QString Handed(const QString& key) { return DialogMessageText()(key); }
int Form10 = 0;
