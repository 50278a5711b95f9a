// The program's command line, as Linux programs take theirs:
//   lumora [--simulate MODEL[,MODEL...]] [-v|--verbose] [--debug]
//   lumora -h|--help      the usage on standard output, exit code 0
//   lumora --version      the product and its version, exit code 0
// Anything else is refused: the problem and the usage on standard error,
// exit code 2, and no window. Qt's own options (-platform NAME, -style NAME
// ...) are left to Qt.
#pragma once

#include <QString>
#include <QStringList>

#include "app/settings/app_log.h"

struct TCommandLine {
    enum class TAction { Run, Help, Version, Refuse };
    TAction Action = TAction::Run;
    // The simulated models asked for (blanks trimmed, empty names left out);
    // empty for the instruments on USB.
    QStringList Simulated;
    // The log level (the last of -v, --verbose and --debug wins).
    LogLevel Level = LogLevel::Warning;
    // For Refuse: what is wrong, one line naming the argument.
    QString Problem;
};

// Reads the arguments that follow the program's name, before Qt starts (a
// refusal needs no display). `simulateVariable` is the value of
// LUMORA_SIMULATE; a --simulate argument takes its place. Qt's own options
// are passed over with their values; one that lacks its value
// is refused. The first help or version request, or the first argument that
// cannot be used, decides the action.
TCommandLine ParseCommandLine(const QStringList& arguments, const QString& simulateVariable);

// The usage text (ends with a line break): the options, the models
// --simulate knows (`models`) and the environment variables the program
// reads.
QString CommandLineUsage(const QStringList& models);
