// Boxes, file and colour dialogs and sounds that record what the code asked
// and give prepared answers, for the tests of every library with windows.
// Header only: test programs other than test_app include it as well.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

#include "app/window/message_boxes.h"

class TRecordingBoxes final : public TMessageBoxes {
public:
    // A box without a title of its own is noted by its text, one with a
    // title as "title: text"; Kinds notes its icon in the same order.
    void ShowBox(Kind kind, const QString& title, const QString& text) override {
        Kinds << (kind == Error     ? QStringLiteral("error")
                  : kind == Warning ? QStringLiteral("warning")
                                    : QStringLiteral("information"));
        show(title.isEmpty() ? text : title + QStringLiteral(": ") + text);
    }
    Answer AskOkCancel(const QString& title, const QString& text) override {
        Kinds << QStringLiteral("question");
        show(title + QStringLiteral(": ") + text);
        return NextAnswer;
    }
    // Noted as "title: text" with the choices after " [", "|" between them
    // and "]"; the answer is the first of Choices (taken), else NextChoice.
    int AskChoice(const QString& title, const QString& text, const QStringList& choices) override {
        Kinds << QStringLiteral("choice");
        show(title + QStringLiteral(": ") + text + QStringLiteral(" [") + choices.join(u'|') +
             u']');
        return Choices.isEmpty() ? NextChoice : Choices.takeFirst();
    }
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString&) override {
        Shown << caption + QStringLiteral(": ") + prompt;
        Kinds << QStringLiteral("input");
        return NextText;
    }
    QStringList Shown;
    QStringList Kinds;
    Answer NextAnswer = Ok;
    QList<int> Choices;
    int NextChoice = 0;
    std::optional<QString> NextText = QString();  // none: the box is cancelled
    // Runs while a box is "open" (a test runs the event loop in it, as a
    // modal box does).
    std::function<void(const QString& text)> WhileOpen;

private:
    void show(const QString& text) {
        Shown << text;
        if (WhileOpen) WhileOpen(text);
    }
};

// Each call is noted as "<kind> <filter>"; the answers are the Next* fields
// (empty: the user cancelled).
class TRecordingFileDialogs final : public TFileDialogs {
public:
    QString OpenFile(const QString& filter) override {
        Calls << QStringLiteral("open ") + filter;
        return NextOpen;
    }
    QStringList OpenFiles(const QString& filter) override {
        Calls << QStringLiteral("open files ") + filter;
        return NextOpenFiles;
    }
    QString SaveFile(const QString& filter) override {
        Calls << QStringLiteral("save ") + filter;
        return Saves.isEmpty() ? NextSave : Saves.takeFirst();
    }
    QStringList Calls;
    QString NextOpen;
    QStringList NextOpenFiles;
    QString NextSave;
    QStringList Saves;  // the names of the next save dialogs, then NextSave
};

class TRecordingColorDialog final : public TColorDialog {
public:
    std::optional<QColor> ChooseColor(const QColor& initial) override {
        Offered << initial;
        return Next;
    }
    QList<QColor> Offered;       // the starting colour of each call
    std::optional<QColor> Next;  // nothing: cancelled
};

class TRecordingSounds final : public TSounds {
public:
    void Beep(int frequencyHz, int durationMs) override {
        Beeps << std::pair{frequencyHz, durationMs};
    }
    QList<std::pair<int, int>> Beeps;  // (Hz, ms) of each beep
};

// Installs recorders for all four services while it lives.
class TRecordedServices {
public:
    TRecordedServices() {
        SetMessageBoxes(&Boxes);
        SetFileDialogs(&Files);
        SetColorDialog(&Colors);
        SetSounds(&Sounds);
    }
    ~TRecordedServices() {
        SetMessageBoxes(nullptr);
        SetFileDialogs(nullptr);
        SetColorDialog(nullptr);
        SetSounds(nullptr);
    }
    TRecordedServices(const TRecordedServices&) = delete;
    TRecordedServices& operator=(const TRecordedServices&) = delete;

    TRecordingBoxes Boxes;
    TRecordingFileDialogs Files;
    TRecordingColorDialog Colors;
    TRecordingSounds Sounds;
};
