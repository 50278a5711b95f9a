// The program entry: command line, single instance, main window, message
// loop. The command line is app/settings/command_line.h's; LUMORA_SIMULATE
// holds the same model list as --simulate.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/capture/capture_tasks.h"
#include "app/capture/dispatch_devices.h"
#include "app/capture/engine_hooks.h"
#include "app/instruments/instrument_binding.h"
#include "app/settings/app_log.h"
#include "app/settings/command_line.h"
#include "app/settings/edition.h"
#include "app/settings/product.h"
#include "app/settings/sp_lang.h"
#include "app/window/main_window.h"
#include "app/window/message_boxes.h"
#include "app/window/pictures.h"
#include "app/window/run_guarded.h"
#include "app/window/single_instance.h"
#include "binning/bin_page.h"
#include "binning/checker_page.h"
#include "colour/compute_all.h"
#include "colour/result_ops.h"
#include "colour/self_test.h"
#include "dialogs/dialog_factory.h"
#include "draw/program_fonts.h"
#include "files/file_readers.h"
#include "log/frame_log.h"
#include "log/log_report.h"
#include "pages/cie/cie_frame.h"
#include "pages/page_factory.h"
#include "reports/report_forms.h"

namespace {

int gSignalPipe[2] = {-1, -1};
bool gTerminating = false;  // window thread only

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

// Closes the open modal boxes and dialogs (their loops return as on Cancel).
void closeModalWidgets() {
    for (int i = 0; i < 64; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal) modal->hide();
    }
}

// SIGTERM and SIGINT end the program within moments whatever it is doing:
// open boxes close, every event loop returns, and main() then closes the
// window as on a termination (runs stopped, settings written). Boxes that
// open while the program unwinds close as well. Installed before anything
// else, so that a signal during the start-up is not lost.
void closeOnSignals(QApplication& app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, &app);
    auto* closer = new QTimer(&app);
    closer->setInterval(50);
    QObject::connect(closer, &QTimer::timeout, &app, [] {
        closeModalWidgets();
        QCoreApplication::exit(0);
    });
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [closer] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(gSignalPipe[0], &byte, 1);
        if (!gTerminating) LogInfo("start", QStringLiteral("termination signal: the program ends"));
        gTerminating = true;
        // A capture wait in progress (a silent instrument may hold it up to
        // its time limit) ends at once.
        ProgramEnding().store(true);
        closeModalWidgets();
        // exit(), not quit(): quit() would first ask the window to close,
        // which a running log refuses.
        QCoreApplication::exit(0);
        closer->start();
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Answers a help or version request, or refuses the command line: the
// exit code, or -1 when the program runs.
int answerCommandLine(const TCommandLine& line) {
    switch (line.Action) {
        case TCommandLine::TAction::Help:
            std::fputs(CommandLineUsage(SimulatedModelNames()).toLocal8Bit().constData(), stdout);
            return 0;
        case TCommandLine::TAction::Version:
            std::printf("%s\n", kProductText);
            return 0;
        case TCommandLine::TAction::Refuse:
            std::fprintf(stderr, "lumora: %s\n\n%s", line.Problem.toLocal8Bit().constData(),
                         CommandLineUsage(SimulatedModelNames()).toLocal8Bit().constData());
            return 2;
        case TCommandLine::TAction::Run:
            break;
    }
    return -1;
}

int splashMilliseconds() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("LUMORA_SPLASH_MS", &ok);
    return ok && ms >= 0 ? ms : 2000;
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is judged before Qt starts: help, version and a
    // refusal need no display, and nothing of Qt's is said before them.
    // Qt's own options (-platform, -style ...) are passed over here and
    // taken by Qt as it starts.
    QStringList given;
    for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    const TCommandLine commandLine =
        ParseCommandLine(given, qEnvironmentVariable("LUMORA_SIMULATE"));
    if (const int code = answerCommandLine(commandLine); code >= 0) return code;

    // The computation library's tables and self-tests are prepared beside
    // the start of Qt and the building of the window; the instrument
    // library's start, which needs them, waits for them there.
    const std::jthread computationStart([] { SpcInitLibrary(); });

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora"));
    QApplication::setApplicationDisplayName(QString());

    SetLogLevel(commandLine.Level);
    const QStringList& simulated = commandLine.Simulated;
    // Every window and report draws in the program's own fonts.
    for (const QString& problem : RegisterProgramFonts()) LogWarning("start", problem);

    // The store's spectrum import and the text readers compute through the engine.
    SetEngineHooks({&SpcComputeAll, &SpcImportSpectrumText});
    // The stores read measurement files, tables and spectrum texts through
    // the file-format library.
    InstallFileReaders();
    // Captures run on the instrument library's per-index device API.
    SetDispatchDevices(&ProgramDispatchDevices());

    closeOnSignals(app);
    int exitCode = 0;
    const int guarded = RunGuarded([&] {
        // A second start ends here, before anything is built or saved: it
        // brings the running window to the front, or says that one runs.
        TInstanceLock instanceLock;
        if (!instanceLock.TryAcquire()) {
            if (!instanceLock.Problem().isEmpty()) {
                // The lock cannot be made (the runtime folder cannot be
                // written): the program cannot tell whether it runs twice.
                LogWarning("start", instanceLock.Problem());
                exitCode = 1;
                if (!gTerminating) MessageBoxes().ShowError(instanceLock.Problem());
                return;
            }
            if (ShowRunningInstance()) {
                LogInfo("start", QStringLiteral("another instance is running; its window was "
                                                "brought to the front and this one ends"));
                return;
            }
            LogInfo("start", QStringLiteral("another instance is running; this one ends"));
            const TSpLang lang;
            if (!gTerminating)
                MessageBoxes().ShowWarning(lang.GetMessage(QStringLiteral("M_ALREADY_RUNNING")));
            return;
        }
        // The diagram backgrounds of the view page are decoded on worker
        // threads while the window is built.
        const TPictureDecoding cieBackgrounds(CieBackgroundPaths());
        TPagesFactory pages;
        pages.CheckerPage = [](const TPageContext& context) -> TDevicePage* {
            return new TframeChecker(context);
        };
        pages.BinPage = [](const TPageContext& context) -> TBinPage* {
            return new TframeBin(context);
        };
        // The log report form is made once by the main window and outlives it.
        std::unique_ptr<TlogReportForm> logReport;
        pages.LogReport = [&logReport](const TPageContext& context) -> TLogReport* {
            logReport = std::make_unique<TlogReportForm>(context.LangFile, context.Lang);
            return logReport.get();
        };
        pages.LogPage = [](const TPageContext& context, TLogReport* report) -> TLogPage* {
            return new TframeLog(context, report);
        };
        // The report forms are built by the first report and serve every
        // report of the view page after it.
        TLazyMeasurementReportForms reportForms;
        pages.ViewServices.Reports = &reportForms;
        TDialogs dialogs;
        TMainWindowSetup setup;
        QStringList unknownModels;
        setup.Library = &ProgramInstrumentLibrary(simulated, &unknownModels);
        if (!unknownModels.isEmpty())
            setup.StartNotices << UnknownSimulatedModelsText(unknownModels);
        setup.Control = &ProgramDeviceControl();
        setup.Pages = &pages;
        setup.Dialogs = &dialogs;
        setup.Edition = kBuildEdition;
        setup.SplashMs = splashMilliseconds();
        setup.InstanceLock = &instanceLock;
        TForm1 form(setup);
        const TStartupDialogs startupDialogs(&form);
        TInstanceBeacon beacon;
        beacon.Listen([&form] {
            form.setWindowState((form.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            form.show();
            form.raise();
            form.activateWindow();
        });
        form.show();
        // A signal during the start-up (a box of the start may have been
        // open) skips the message loop.
        if (!gTerminating) app.exec();
        if (gTerminating) form.CloseForTermination();
    });
    return exitCode != 0 ? exitCode : guarded;
}
