/*
 * Turns the argument list into one TCommandLine before Qt starts, and builds the usage text.
 * ParseCommandLine walks the arguments once. isQtOption lets it pass over Qt's own options and
 * their values, modelList splits a model list, and refused builds the result for the first
 * argument that cannot be used. Help and version end the walk at once, so later arguments are
 * never looked at. CommandLineUsage fills the known models into the usage text through
 * wrappedList.
 */
#include "app/settings/command_line.h"

namespace {

// Splits on commas and trims each name. SkipEmptyParts drops ",," and the isEmpty check drops " ,
// ", so " A, ,B," gives ["A","B"] and an empty text gives an empty list.
QStringList modelList(const QString& text) {
    QStringList models;
    for (const QString& name : text.split(u',', Qt::SkipEmptyParts))
        if (const QString trimmed = name.trimmed(); !trimmed.isEmpty()) models << trimmed;
    return models;
}

// The names separated by commas, on lines of at most 78 characters
// indented by two blanks.
QString wrappedList(const QStringList& names) {
    QString text;
    QString line;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Every name but the last carries its comma, so a comma never begins a line.
        const QString item = names[i] + (i + 1 < names.size() ? QStringLiteral(",") : QString());
        // A line is ended only when it already holds a name, so a single name longer than 78
        // characters still gets a line of its own. The 1 counts the separating blank: a
        // 75-character line plus 1 plus a 4-character item is 80, over 78, so the line is ended
        // first.
        if (!line.isEmpty() && line.size() + 1 + item.size() > 78) {
            text += line + u'\n';
            line.clear();
        }
        // The first name of a line gets the two-blank indent, which then counts in the line's
        // size; each later name gets one separating blank.
        line += (line.isEmpty() ? QStringLiteral("  ") : QStringLiteral(" ")) + item;
    }
    // The last line gets no line break because the usage text's "%1\n" adds it; an empty list
    // gives an empty text.
    return text + line;
}

// The options QGuiApplication, QApplication and the X11 platform take out
// of the command line: those followed by a value, and those standing alone.
// "-style", "-stylesheet" and "-qmljsdebugger" also come as "-name=value".
constexpr const char* kQtValueOptions[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin",      "qwindowgeometry",
    "geometry", "qwindowtitle",       "title",         "qwindowicon", "icon",
    "style",    "stylesheet",         "session",       "display",     "name",
    "visual",   "qmljsdebugger"};
// These are matched by prefix, so "-style=Fusion" is passed over without taking the next argument
// as its value.
constexpr const char* kQtJoinedOptions[] = {"style=", "stylesheet=", "qmljsdebugger="};
constexpr const char* kQtFlags[] = {"reverse", "testability", "widgetcount", "nograb",
                                    "dograb",  "qdevel",      "qdebug"};

// Whether `argument` is one of the options Qt takes out of the command line
// when it starts (with one dash or two: "-platform", "--style=Fusion"), and
// whether it takes the argument after it as its value.
bool isQtOption(const QString& argument, bool* takesValue) {
    *takesValue = false;
    // Qt reads "--name" as "-name".
    if (!argument.startsWith(u'-')) return false;
    // Both "-platform" and "--platform" give "platform". A lone "-" gives an empty name, which
    // matches nothing and ends up refused as unknown.
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const char* option : kQtValueOptions)
        if (name == QLatin1String(option)) {
            *takesValue = true;
            // takesValue tells the caller to pass over the next argument as well.
            return true;
        }
    for (const char* prefix : kQtJoinedOptions)
        if (name.startsWith(QLatin1String(prefix))) return true;
    for (const char* flag : kQtFlags)
        if (name == QLatin1String(flag)) return true;
    return false;
}

// The Action is Refuse and Problem holds the text; the other fields keep their defaults.
TCommandLine refused(QString problem) {
    TCommandLine line;
    line.Action = TCommandLine::TAction::Refuse;
    line.Problem = std::move(problem);
    return line;
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments, const QString& simulateVariable) {
    TCommandLine line;
    // The environment value is only the starting list: each --simulate replaces it wholly, so the
    // last of several wins.
    line.Simulated = modelList(simulateVariable);
    const QLatin1String simulateEquals("--simulate=");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (bool takesValue = false; isQtOption(a, &takesValue)) {
            // The value is passed over by advancing i and is never checked itself, so "-platform
            // --help" takes "--help" as the platform. ["-platform"] alone makes i 1, which is not
            // below the size 1, so it is refused as "-platform needs a value".
            if (takesValue && ++i >= arguments.size())
                return refused(QStringLiteral("%1 needs a value").arg(a));
            continue;
        }
        // Returns at once, so arguments after it are never checked; ["--bogus","--help"] is still
        // refused because --bogus comes first.
        if (a == u"-h" || a == u"--help") {
            line.Action = TCommandLine::TAction::Help;
            return line;
        }
        if (a == u"--version") {
            line.Action = TCommandLine::TAction::Version;
            return line;
        }
        if (a == u"--simulate") {
            if (i + 1 >= arguments.size())
                return refused(QStringLiteral("--simulate needs a model list"));
            // ++i consumes the list. An empty list gives an empty Simulated, which means the
            // instruments on USB.
            line.Simulated = modelList(arguments[++i]);
        } else if (a.startsWith(simulateEquals)) {
            // "--simulate=" with nothing after it also leaves Simulated empty.
            line.Simulated = modelList(a.mid(simulateEquals.size()));
        } else if (a == u"-v" || a == u"--verbose") {
            // Level is overwritten on each flag, so in "--debug -v" the last one, Info, wins.
            line.Level = LogLevel::Info;
        } else if (a == u"--debug") {
            line.Level = LogLevel::Debug;
        } else {
            // Any word without a dash also lands here: no positional arguments are taken.
            return refused(QStringLiteral("unknown argument %1").arg(LogQuoted(a)));
        }
    }
    // Reached only when no argument ended the walk, so Action is still Run.
    return line;
}

// %1 is the only placeholder. It takes the wrapped model list, whose own last line has no break.
QString CommandLineUsage(const QStringList& models) {
    return QStringLiteral(
               "Usage: lumora [--simulate MODEL[,MODEL...]] [-v|--verbose] [--debug]\n"
               "       lumora -h|--help\n"
               "       lumora --version\n"
               "\n"
               "Options:\n"
               "  --simulate MODEL[,MODEL...]  run on simulated instruments of these models\n"
               "                               instead of the instruments on USB\n"
               "                               (also --simulate=MODEL[,MODEL...]);\n"
               "                               MODEL@VERSION: the instrument reports this\n"
               "                               protocol version, in hex (HT500N@106 or\n"
               "                               HT500N@0x106: 0x106, the first whose device\n"
               "                               tree menu offers \"Set Gain - SPD\")\n"
               "  -v, --verbose                log what the program does on standard error\n"
               "  --debug                      log more still\n"
               "  -h, --help                   show this text and end\n"
               "  --version                    show the product and its version and end\n"
               "\n"
               "Models --simulate knows (an unknown name is left out and named):\n"
               "%1\n"
               "\n"
               "Environment:\n"
               "  LUMORA_SIMULATE      the model list of --simulate (the argument overrides it)\n"
               "  LUMORA_CONFIG_DIR    folder of the settings file tivon.ini (default: lumora/\n"
               "                       in $XDG_CONFIG_HOME, else in ~/.config)\n"
               "  LUMORA_RESOURCE_DIR  folder of lang/glang.ini and images/ (default: the\n"
               "                       executable's folder)\n"
               "  LUMORA_RUNTIME_DIR   folder of the single-instance lock (default:\n"
               "                       $XDG_RUNTIME_DIR)\n"
               "  LUMORA_SPLASH_MS     how long the start picture shows, in ms (default 2000)\n"
               "\n"
               "Exit status: 0 after a normal end, 1 when the single-instance lock cannot\n"
               "be made, 2 for an argument that cannot be used.\n")
        .arg(wrappedList(models));
}
