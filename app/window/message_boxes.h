// Message and question boxes, file and colour dialogs and sounds of the
// application. Everything that shows a box or dialog, or beeps, goes through
// the installed implementation, so tests answer them without a modal loop.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;
class QWidget;

// The program's name, the title of boxes that have no title of their own.
inline constexpr char kProgramName[] = "Brenvik Lumora";

class TMessageBoxes {
public:
    enum Answer { Ok, Cancel };
    // What a box tells, shown by its icon.
    enum Kind { Information, Warning, Error };
    virtual ~TMessageBoxes() = default;
    // A box with one OK button and the icon of its kind; an empty title
    // shows the program's name. The title is never cut short.
    virtual void ShowBox(Kind kind, const QString& title, const QString& text) = 0;
    // An information box titled with the program's name.
    void ShowMessage(const QString& text) { ShowBox(Information, QString(), text); }
    // An information box with a title of its own.
    void ShowInformation(const QString& title, const QString& text) {
        ShowBox(Information, title, text);
    }
    // A warning box (something the user must do or correct first).
    void ShowWarning(const QString& text) { ShowBox(Warning, QString(), text); }
    void ShowWarning(const QString& title, const QString& text) { ShowBox(Warning, title, text); }
    // An error box (something failed).
    void ShowError(const QString& text) { ShowBox(Error, QString(), text); }
    // A box of `kind` titled with the program's name.
    void Show(Kind kind, const QString& text) { ShowBox(kind, QString(), text); }
    // The same information box without waiting for it: it stays over
    // `parent` (which closes it when it goes) while the program goes on.
    virtual void ShowNotice(QWidget* parent, const QString& text) {
        (void)parent;
        ShowMessage(text);
    }
    // A question box with a title and OK and Cancel buttons.
    virtual Answer AskOkCancel(const QString& title, const QString& text) = 0;
    // A question box with a title, one button for each of `choices` (in
    // that order) and a Cancel (the system's own text): the place of the
    // chosen button, or -1 for Cancel (a box closed without a choice too).
    // Boxes that offer no choices of their own ask OK or Cancel: OK is the
    // first choice.
    virtual int AskChoice(const QString& title, const QString& text, const QStringList& choices) {
        (void)choices;
        return AskOkCancel(title, text) == Ok ? 0 : -1;
    }
    // An input box; the typed text (OK), or none when cancelled (Cancel,
    // Escape, the box closed). Boxes that answer no input (the default) are
    // cancelled.
    virtual std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                           const QString& initial) {
        (void)caption;
        (void)prompt;
        (void)initial;
        return std::nullopt;
    }
};

// The kind of box that shows the message of a language key: failures are
// errors, successes and reports of a state are information, everything
// else (a step to take first, a value to correct) is a warning.
TMessageBoxes::Kind MessageKind(const QString& key);

// The installed boxes (modal Qt boxes until something else is installed).
TMessageBoxes& MessageBoxes();
// Shows a problem of the file at `path` (a settings file that cannot be
// opened or written) the first time in this run; later ones for the same
// file are only logged, so one fault is told once however many readers
// meet it.
void ShowFileProblemOnce(const QString& path, const QString& text);
// Installs boxes (not owned); null restores the Qt boxes.
void SetMessageBoxes(TMessageBoxes* boxes);
// A box of MessageBoxes() (not a notice) or another modal window (a dialog,
// a file dialog) is open: its loop serves the window's events, and nothing
// that opens a box of its own may run from them (window thread only).
bool BoxOpen();
// A box that another thread (or a worker's result handed to the window
// thread) asks for: it waits in the one queue that the update's offers and
// end box wait in too, and `show` runs when no box, dialog or wait is open
// and every box queued before it has been shown, one at a time. Nothing
// when `context` has gone by then. Window thread only.
void QueueBox(QObject* context, std::function<void()> show);
// Boxes wait in that queue (or one of them is open).
bool BoxesQueued();
// A box of the queue's waiters (an offer, the update's end box) waits now:
// a box, a dialog or a wait is open, or boxes asked for before it wait.
bool BoxMustWait();
// While one lives, every box of MessageBoxes() with one OK button (not a
// question: its answer is read at once; one whose answer nothing reads is
// handed to QueueBox by its caller) waits in that queue, with its
// texts and kind, instead of opening over what is open: for a worker's
// result handed to the window thread (a capture's posted step, a run's
// tick taking what its worker captured), whose results show at once while
// its boxes wait their turn. Nothing queued is shown once `context` has
// gone. Window thread only; nested ones keep the innermost context.
class TBoxesWaitTheirTurn {
public:
    explicit TBoxesWaitTheirTurn(QObject* context);
    ~TBoxesWaitTheirTurn();
    TBoxesWaitTheirTurn(const TBoxesWaitTheirTurn&) = delete;
    TBoxesWaitTheirTurn& operator=(const TBoxesWaitTheirTurn&) = delete;

private:
    QObject* outer_;  // the context of the scope this one is inside
};
// How often the queue looks whether its next box may open.
inline constexpr int kBoxQueueTickMs = 20;

// ---- File and colour dialogs, sounds ---------------------------------------
//
// Filters are given as the pages write them: pairs of a description and a
// pattern list, separated by '|', patterns separated by ';' ("Txt files
// (*.txt)|*.txt;"); an empty filter offers all files.

class TFileDialogs {
public:
    virtual ~TFileDialogs() = default;
    // One existing file; an empty text when cancelled.
    virtual QString OpenFile(const QString& filter) = 0;
    // One or more existing files; an empty list when cancelled.
    virtual QStringList OpenFiles(const QString& filter) = 0;
    // A file name to write; an empty text when cancelled. The dialog never
    // asks about an existing file: the caller asks its own question.
    virtual QString SaveFile(const QString& filter) = 0;
};

// The least size of Qt's file dialogs and the width of their side bar.
constexpr int kFileDialogWidth = 860;
constexpr int kFileDialogHeight = 500;
constexpr int kFileDialogSideBar = 170;

// The installed file dialogs (Qt's until something else is installed).
TFileDialogs& FileDialogs();
// Installs file dialogs (not owned); null restores Qt's.
void SetFileDialogs(TFileDialogs* dialogs);

class TColorDialog {
public:
    virtual ~TColorDialog() = default;
    // The chosen colour, starting from `initial`; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor(const QColor& initial) = 0;
};

TColorDialog& ColorDialog();
// Installs a colour dialog (not owned); null restores Qt's.
void SetColorDialog(TColorDialog* dialog);

// The sound after a capture and of the checker's verdicts.
constexpr int kBeepFrequencyHz = 4000;
constexpr int kBeepDurationMs = 300;

class TSounds {
public:
    virtual ~TSounds() = default;
    // A tone; the desktop's bell cannot choose pitch or length, so Qt's sounds
    // ring it once whatever the numbers.
    virtual void Beep(int frequencyHz, int durationMs) = 0;
};

TSounds& Sounds();
// Installs sounds (not owned); null restores Qt's.
void SetSounds(TSounds* sounds);
// Sounds().Beep(kBeepFrequencyHz, kBeepDurationMs).
void Beep();

// Qt's filter text ("Txt files (*.txt);;All files (*)") for a filter in the
// pages' form.
QString QtFileFilter(const QString& filter);
