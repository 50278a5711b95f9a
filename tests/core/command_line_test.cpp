// The command line: what each argument asks for, what is refused, and the
// usage text.
#include "app/settings/command_line.h"

#include <gtest/gtest.h>

#include <QFile>

#include "app/instruments/instrument_binding.h"

namespace {

using TAction = TCommandLine::TAction;

// Each row gives the arguments and the LUMORA_SIMULATE value, then the expected action, simulated
// models, log level and problem text. The rows show that an unknown argument refuses only when it
// comes before --help: "-v --help --bogus" gives Help, but "--bogus --help" is refused.
TEST(CommandLine, EachArgumentAndWhatIsRefused) {
    // The rows also show these rules: --simulate wins over the variable, and spaces and empty
    // entries in a list are dropped, while a space inside a name is kept. The later of -v and
    // --debug sets the level, and a Qt option's value is taken even when it looks like --help.
    const struct {
        QStringList arguments;
        QString variable;  // LUMORA_SIMULATE
        TAction action;
        QStringList simulated;
        LogLevel level;
        // Empty unless the action is Refuse. Then it is the exact message, with the argument
        // quoted.
        QString problem;
    } cases[] = {
        {{}, "", TAction::Run, {}, LogLevel::Warning, ""},
        {{}, "RX610T, TS140N,,", TAction::Run, {"RX610T", "TS140N"}, LogLevel::Warning, ""},
        {{"--simulate", "RX410N"}, "RX610T", TAction::Run, {"RX410N"}, LogLevel::Warning, ""},
        {{"--simulate=RX610T,RX410S PREMIUM", "-v"},
         "",
         TAction::Run,
         {"RX610T", "RX410S PREMIUM"},
         LogLevel::Info,
         ""},
        {{"--debug", "--verbose"}, "", TAction::Run, {}, LogLevel::Info, ""},
        {{"-v", "--debug"}, "", TAction::Run, {}, LogLevel::Debug, ""},
        {{"-h"}, "", TAction::Help, {}, LogLevel::Warning, ""},
        {{"-v", "--help", "--bogus"}, "", TAction::Help, {}, LogLevel::Info, ""},
        {{"--version"}, "", TAction::Version, {}, LogLevel::Warning, ""},
        {{"--bogus", "--help"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "unknown argument \"--bogus\""},
        {{"RX610T"}, "", TAction::Refuse, {}, LogLevel::Warning, "unknown argument \"RX610T\""},
        {{"-simulate", "RX610T"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "unknown argument \"-simulate\""},
        {{"--simulate"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "--simulate needs a model list"},
        {{"--HELP"}, "", TAction::Refuse, {}, LogLevel::Warning, "unknown argument \"--HELP\""},
        // Qt's own options with their values are Qt's, wherever they stand.
        {{"-platform", "offscreen", "--simulate", "RX610T", "-style", "Fusion", "-v"},
         "",
         TAction::Run,
         {"RX610T"},
         LogLevel::Info,
         ""},
        {{"--platform", "xcb", "--style=Fusion", "-reverse", "--display", ":1", "-qwindowtitle",
          "t", "-stylesheet=a.qss", "-widgetcount"},
         "",
         TAction::Run,
         {},
         LogLevel::Warning,
         ""},
        {{"-platform", "offscreen", "--bogus"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "unknown argument \"--bogus\""},
        {{"-platform", "offscreen", "--version"}, "", TAction::Version, {}, LogLevel::Warning, ""},
        {{"-platform", "--help"}, "", TAction::Run, {}, LogLevel::Warning, ""},  // its value
        {{"-v", "-platform"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "-platform needs a value"},
        {{"-style"}, "", TAction::Refuse, {}, LogLevel::Warning, "-style needs a value"},
        {{"-platformx"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "unknown argument \"-platformx\""},
        {{"-Style", "Fusion"},
         "",
         TAction::Refuse,
         {},
         LogLevel::Warning,
         "unknown argument \"-Style\""},
    };
    for (const auto& c : cases) {
        // The joined arguments label each failure, so the failing row can be found among the many
        // that share one loop.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const TCommandLine line = ParseCommandLine(c.arguments, c.variable);
        EXPECT_EQ(line.Action, c.action);
        EXPECT_EQ(line.Problem, c.problem);
        // For a refused line, only the action and message are checked. Level is still compared for
        // Help and Version, so "-v --help" must keep Info.
        if (c.action == TAction::Refuse) continue;
        EXPECT_EQ(line.Level, c.level);
        // Simulated is compared only for Run, so Help and Version rows leave it unchecked.
        if (c.action == TAction::Run) {
            EXPECT_EQ(line.Simulated, c.simulated);
        }
    }
    // A huge argument is named cut.
    const TCommandLine huge = ParseCommandLine({QString(5000, u'x')}, QString());
    EXPECT_EQ(huge.Action, TAction::Refuse);
    // With 5000 characters in and under 200 out, the quoted argument must be shortened rather than
    // copied whole into the message.
    EXPECT_LT(huge.Problem.size(), 200);
}

// The usage names every option, every model the simulator knows and every
// environment variable the program reads, on lines of at most 80 characters.
TEST(CommandLine, UsageNamesOptionsModelsAndVariables) {
    // The usage is built from the model list passed in, so the checks below test that list, not a
    // fixed text.
    const QString usage = CommandLineUsage(SimulatedModelNames());
    EXPECT_TRUE(usage.startsWith("Usage: lumora ")) << usage.toStdString();
    EXPECT_TRUE(usage.endsWith(u'\n'));
    for (const char* text :
         {"--simulate MODEL[,MODEL...]", "MODEL@VERSION", "-v, --verbose", "--debug", "-h, --help",
          "--version", "LUMORA_SIMULATE", "LUMORA_CONFIG_DIR", "LUMORA_RESOURCE_DIR",
          "LUMORA_RUNTIME_DIR", "LUMORA_SPLASH_MS", "XDG_CONFIG_HOME"})
        EXPECT_TRUE(usage.contains(QLatin1String(text))) << text;
    // At least eight models are required, so the loop below can't pass on an empty list.
    ASSERT_GE(SimulatedModelNames().size(), 8);
    // A name must be followed by a comma or a line end, so a name that is only the start of a
    // longer one isn't counted as found.
    for (const QString& model : SimulatedModelNames())
        EXPECT_TRUE(usage.contains(model + u',') || usage.contains(model + u'\n'))
            << model.toStdString();
    // This covers every line, including the empty piece after the final newline.
    for (const QString& line : usage.split(u'\n')) EXPECT_LE(line.size(), 80) << line.toStdString();
    // README's Running section shows it as it stands.
    QFile readme(QStringLiteral(LUMORA_SOURCE_DIR "/README.md"));
    // The README is read from the source folder named at build time, not from the working folder.
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype running = text.indexOf(QLatin1String("## Running"));
    ASSERT_GE(running, 0);
    // The usage must appear verbatim inside a code fence that closes right after its final
    // newline.
    const qsizetype shown = text.indexOf(QStringLiteral("```\n") + usage + QStringLiteral("```\n"));
    // The block must start after the Running heading and before the next second-level heading. If
    // no later heading exists, indexOf gives -1 and the second check fails.
    EXPECT_GT(shown, running);
    EXPECT_LT(shown, text.indexOf(QLatin1String("\n## "), running + 1))
        << "README.md does not show the usage text";
}

}  // namespace
