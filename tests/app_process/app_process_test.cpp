// The program as a process: single instance, clean close, and the main
// window on an X server (Xvfb) with simulated instruments.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/settings/ini_file.h"

namespace {

// Upper bound for a start-up of the sanitizer build; every wait ends as
// soon as what it waits for has happened.
constexpr int kStartLimitMs = 120000;

class Program {
public:
    Program(const QProcessEnvironment& env, const QStringList& args) {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(LUMORA_APP_EXE), args);
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartLimitMs);
        }
    }
    // Reads output until it contains the text or the process ends.
    bool waitFor(const QString& text) {
        QElapsedTimer clock;
        clock.start();
        while (!output.contains(text)) {
            if (clock.elapsed() > kStartLimitMs) return false;
            if (process.state() == QProcess::NotRunning) {
                output += QString::fromUtf8(process.readAll());
                return output.contains(text);
            }
            process.waitForReadyRead(100);
            output += QString::fromUtf8(process.readAll());
        }
        return true;
    }
    // SIGTERM (the window's normal close), then the exit code.
    int closeNormally() {
        process.terminate();
        const bool ended = process.waitForFinished(kStartLimitMs);
        output += QString::fromUtf8(process.readAll());
        if (!ended) return -2;  // the close was held up
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QProcess process;
    QString output;
};

class AppProcess : public ::testing::Test {
protected:
    AppProcess() {
        static int argc = 1;
        static char name[] = "test_app_process";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMORA_CONFIG_DIR", config.path());
        env.insert("LUMORA_RUNTIME_DIR", runtime.path());
        env.insert("LUMORA_SPLASH_MS", "0");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("LUMORA_SIMULATE");
    }
    QProcessEnvironment env;
    QTemporaryDir config, runtime;
};

TEST_F(AppProcess, ASecondStartShowsTheRunningWindowAndAStartAfterACleanCloseWorks) {
    Program first(env, {"-v"});
    ASSERT_TRUE(first.waitFor("main window shown")) << first.output.toStdString();

    Program second(env, {"-v"});
    ASSERT_TRUE(second.process.waitForFinished(kStartLimitMs));
    second.output += QString::fromUtf8(second.process.readAll());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_TRUE(second.output.contains("another instance is running"))
        << second.output.toStdString();
    EXPECT_FALSE(second.output.contains("main window shown"));
    // It knocked, and the running instance brought its window to the front.
    EXPECT_TRUE(second.output.contains("its window was brought to the front"))
        << second.output.toStdString();
    EXPECT_TRUE(first.waitFor("a later start asked for the window")) << first.output.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);

    EXPECT_EQ(first.closeNormally(), 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains("main window closed"));
    IniFile settings(config.path() + "/tivon.ini");
    EXPECT_EQ(settings.readString("GLOBAL_INFO", "LANG", ""), "ENG");
    // The offscreen platform's screen is 800 wide, narrower than the window's
    // default size: the window opened within its width, and the close wrote
    // the size it had.
    const int width = settings.readString("FORM_INFO", "WINWIDTH", "").toInt();
    EXPECT_GT(width, 700);
    EXPECT_LE(width, 800);
    EXPECT_GT(settings.readString("FORM_INFO", "WINHEIGHT", "").toInt(), 0);

    Program third(env, {"-v"});
    ASSERT_TRUE(third.waitFor("main window shown")) << third.output.toStdString();
    EXPECT_EQ(third.closeNormally(), 0) << third.output.toStdString();
}

TEST_F(AppProcess, BadSettingsAndMissingResourcesStillStart) {
    QFile file(config.path() + "/tivon.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[GLOBAL_INFO\nLANG=KLINGON\n[GLOBAL_INFO]\nLANG=XX\n[FORM_INFO]\nWINWIDTH=wide\nWINHEIGHT="
        "1e3\n");
    file.close();
    QTemporaryDir emptyResources;
    env.insert("LUMORA_RESOURCE_DIR", emptyResources.path());
    Program program(env, {"-v", "--simulate", "RX610T,NOSUCH"});
    ASSERT_TRUE(program.waitFor("main window shown")) << program.output.toStdString();
    // The start-up notices stay on the screen without holding the close up.
    EXPECT_TRUE(program.waitFor("Known models:")) << program.output.toStdString();
    EXPECT_TRUE(program.waitFor("The language file was not found")) << program.output.toStdString();
    EXPECT_TRUE(program.waitFor("device tree: 1 instrument(s): SIM00001"))
        << program.output.toStdString();
    EXPECT_EQ(program.closeNormally(), 0) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("Unknown simulated model left out: \"NOSUCH\""))
        << program.output.toStdString();
    EXPECT_TRUE(program.output.contains(emptyResources.path() + "/lang/glang.ini"))
        << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("malformed line")) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("unknown language code")) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("not a whole number")) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("language file missing")) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("picture not installed")) << program.output.toStdString();
}

// Distinct colours of an image (a blank screen has one).
int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size();
}

TEST_F(AppProcess, MainWindowOnXvfbShowsTheSimulatedInstruments) {
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString import = QStandardPaths::findExecutable("import");
    if (xvfb.isEmpty() || import.isEmpty())
        GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";

    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForStarted(kStartLimitMs));
    QByteArray displayText;
    QElapsedTimer clock;
    clock.start();
    while (!displayText.contains('\n') && clock.elapsed() < kStartLimitMs &&
           server.state() == QProcess::Running) {
        server.waitForReadyRead(100);
        displayText += server.readAllStandardOutput();
    }
    ASSERT_TRUE(displayText.contains('\n')) << server.readAllStandardError().toStdString();
    const QString display = QStringLiteral(":") + QString::fromLatin1(displayText.trimmed());

    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    QTemporaryDir shots;
    {
        Program program(env, {"--simulate", "RX610T,TS140N", "-v"});
        ASSERT_TRUE(program.waitFor("main window shown")) << program.output.toStdString();
        EXPECT_TRUE(program.waitFor("device tree: 2 instrument(s): SIM00001, SIM00002"))
            << program.output.toStdString();
        // The window paints after it is shown: take screenshots until one is
        // not blank.
        int colours = 0;
        const QString shot = shots.path() + "/screen.png";
        for (int attempt = 0; attempt < 50 && colours < 16; ++attempt) {
            QProcess grab;
            grab.start(import, {"-display", display, "-window", "root", shot});
            ASSERT_TRUE(grab.waitForFinished(kStartLimitMs));
            colours = colourCount(QImage(shot));
            if (colours < 16) program.process.waitForReadyRead(200);
        }
        EXPECT_GE(colours, 16) << "the screen stayed blank";
        EXPECT_EQ(program.closeNormally(), 0) << program.output.toStdString();
    }
    server.terminate();
    server.waitForFinished(kStartLimitMs);
}

// A runtime folder where the single-instance lock cannot be made: the
// program says so (a box, shown until it is closed) and ends with a
// non-zero code instead of ending silently as a second instance does.
TEST_F(AppProcess, AnUnwritableRuntimeFolderIsSaidAndEndsWithAnError) {
    QFile blocker(runtime.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    env.insert("LUMORA_RUNTIME_DIR", runtime.path() + "/file/run");
    Program program(env, {"-v"});
    ASSERT_TRUE(program.waitFor("cannot start")) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains(runtime.path() + "/file/run/Quenlark.lock"))
        << program.output.toStdString();
    EXPECT_EQ(program.closeNormally(), 1) << program.output.toStdString();
    EXPECT_FALSE(program.output.contains("main window shown"));
}

// SIGTERM while a box of the start-up is open (the settings file is a
// folder): the box closes, the program ends at once with code 0 through the
// window's close, and the fault was said once although several parts of the
// program met it.
TEST_F(AppProcess, TerminationWithABoxOpenEndsCleanlyAndTheFaultIsSaidOnce) {
    ASSERT_TRUE(QDir().mkpath(config.path() + "/tivon.ini"));
    Program program(env, {"-v", "--simulate", "RX610T"});
    ASSERT_TRUE(program.waitFor("The settings file cannot be opened"))
        << program.output.toStdString();
    EXPECT_EQ(program.closeNormally(), 0) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("main window closed")) << program.output.toStdString();
    EXPECT_EQ(program.output.count("box] The settings file cannot be opened"), 1)
        << program.output.toStdString();
}

// The command line as Linux programs take it, met as a user meets it on a
// machine without a display (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM):
// help and version on standard output with exit code 0, an argument that
// cannot be used named first on standard error with the usage and exit code
// 2. None of them starts the window or Qt (Qt would abort without a display).
TEST_F(AppProcess, HelpVersionAndBadArgumentsEndWithoutAWindowAndWithoutADisplay) {
    const struct {
        QStringList arguments;
        int code;
        const char* out;  // what standard output begins with ("": nothing)
        const char* err;  // what standard error begins with ("": nothing)
    } cases[] = {
        {{"--help"}, 0, "Usage: lumora [--simulate MODEL[,MODEL...]]", ""},
        {{"-v", "-h"}, 0, "Usage: lumora ", ""},
        {{"--version"}, 0, "Brenvik Lumora 1.2.0.8\n", ""},
        {{"--bogus"}, 2, "", "lumora: unknown argument \"--bogus\"\n\nUsage: lumora "},
        {{"--simulate"}, 2, "", "lumora: --simulate needs a model list\n\nUsage: lumora "},
        {{"-v", "RX610T"}, 2, "", "lumora: unknown argument \"RX610T\"\n\nUsage: lumora "},
        {{"-platform", "offscreen", "--bogus"},
         2,
         "",
         "lumora: unknown argument \"--bogus\"\n\nUsage: lumora "},
        {{"-style", "Fusion", "--simulate"},
         2,
         "",
         "lumora: --simulate needs a model list\n\nUsage: lumora "},
        {{"--simulate", "RX610T", "-platform"},
         2,
         "",
         "lumora: -platform needs a value\n\nUsage: lumora "},
        {{"-platform", "offscreen", "--help"}, 0, "Usage: lumora ", ""},
    };
    QProcessEnvironment bare = env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) bare.remove(name);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(bare);
        process.start(QStringLiteral(LUMORA_APP_EXE), c.arguments);
        ASSERT_TRUE(process.waitForFinished(kStartLimitMs));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.code) << err.toStdString();
        EXPECT_EQ(out.isEmpty(), *c.out == '\0') << out.toStdString();
        EXPECT_EQ(err.isEmpty(), *c.err == '\0') << err.toStdString();
        if (*c.out != '\0') {
            EXPECT_TRUE(out.startsWith(QLatin1String(c.out))) << out.toStdString();
        }
        if (*c.err != '\0') {  // the program's message first, nothing of Qt's before it
            EXPECT_TRUE(err.startsWith(QLatin1String(c.err))) << err.toStdString();
        }
    }
    // The usage names the models --simulate knows.
    QProcess help;
    help.setProcessEnvironment(env);
    help.start(QStringLiteral(LUMORA_APP_EXE), {"--help"});
    ASSERT_TRUE(help.waitForFinished(kStartLimitMs));
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* model : {"RX610T", "TS140N", "RX410S PREMIUM", "HT500N"})
        EXPECT_TRUE(usage.contains(QLatin1String(model))) << model;
    // Nothing was written: no settings file.
    EXPECT_FALSE(QFile::exists(config.path() + "/tivon.ini"));
}

// Qt's own options reach Qt: without a display the program starts on the
// platform -platform names, and Qt itself answers a -style it does not know.
TEST_F(AppProcess, QtsOwnOptionsReachQt) {
    QProcessEnvironment bare = env;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) bare.remove(name);
    Program program(
        bare, {"-platform", "offscreen", "-v", "-style", "NoSuchStyle", "--simulate", "RX610T"});
    ASSERT_TRUE(program.waitFor("main window shown")) << program.output.toStdString();
    EXPECT_TRUE(program.output.contains("NoSuchStyle")) << program.output.toStdString();
    EXPECT_EQ(program.closeNormally(), 0) << program.output.toStdString();
    EXPECT_FALSE(program.output.contains("unknown argument")) << program.output.toStdString();
}

}  // namespace
