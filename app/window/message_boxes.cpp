#include "app/window/message_boxes.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSpacerItem>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "app/settings/app_log.h"
#include "app/window/window_size_rules.h"
#include "app/window/window_wait.h"

namespace {
// The width of a title bar that shows `title` whole: the text in the title
// font with room for the window's icon and buttons.
int titleBarWidth(const QWidget& box, const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) +
           box.style()->pixelMetric(QStyle::PM_TitleBarHeight) * 4;
}

// A box whose text is always shown as it stands (texts that come from
// outside, a server's version text or a file's serial, must not be taken
// for markup), titled with the program's name when it has no title, and at
// least as wide as its title needs.
QMessageBox* newBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                    QMessageBox::StandardButtons buttons, QWidget* parent) {
    const QString shown = title.isEmpty() ? QString::fromLatin1(kProgramName) : title;
    auto* box = new QMessageBox(icon, shown, text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    // QMessageBox sizes itself to its text; a spacer across its grid keeps
    // it from becoming narrower than the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(*box, shown), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

QMessageBox::StandardButton runBox(QMessageBox::Icon icon, const QString& title,
                                   const QString& text, QMessageBox::StandardButtons buttons) {
    std::unique_ptr<QMessageBox> box(
        newBox(icon, title, text, buttons, QApplication::activeWindow()));
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

QMessageBox::Icon iconOf(TMessageBoxes::Kind kind) {
    switch (kind) {
        case TMessageBoxes::Warning:
            return QMessageBox::Warning;
        case TMessageBoxes::Error:
            return QMessageBox::Critical;
        case TMessageBoxes::Information:
            break;
    }
    return QMessageBox::Information;
}

class QtMessageBoxes final : public TMessageBoxes {
public:
    void ShowBox(Kind kind, const QString& title, const QString& text) override {
        LogInfo("box", title.isEmpty() ? text : title + QStringLiteral(": ") + text);
        runBox(iconOf(kind), title, text, QMessageBox::Ok);
    }
    void ShowNotice(QWidget* parent, const QString& text) override {
        LogInfo("box", text);
        QMessageBox* box =
            newBox(QMessageBox::Information, QString(), text, QMessageBox::Ok, parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->show();
    }
    Answer AskOkCancel(const QString& title, const QString& text) override {
        LogInfo("box", title + QStringLiteral(": ") + text);
        return runBox(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel) ==
                       QMessageBox::Ok
                   ? Ok
                   : Cancel;
    }
    int AskChoice(const QString& title, const QString& text, const QStringList& choices) override {
        LogInfo("box", title + QStringLiteral(": ") + text);
        std::unique_ptr<QMessageBox> box(newBox(QMessageBox::Question, title, text,
                                                QMessageBox::Cancel, QApplication::activeWindow()));
        QList<QAbstractButton*> buttons;
        for (const QString& choice : choices)
            buttons << box->addButton(choice, QMessageBox::AcceptRole);
        if (!buttons.isEmpty()) box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
        box->setEscapeButton(QMessageBox::Cancel);
        box->exec();
        return static_cast<int>(buttons.indexOf(box->clickedButton()));
    }
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString& initial) override {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                                   QLineEdit::Normal, initial, &ok);
        if (!ok) return std::nullopt;
        return text;
    }
};
QtMessageBoxes gQtBoxes;
TMessageBoxes* gBoxes = nullptr;  // window thread only
int gBoxesOpen = 0;               // window thread only
// The context of the innermost TBoxesWaitTheirTurn alive; null when none
// (window thread only).
QObject* gQueuedBoxContext = nullptr;

// Every box goes through here to the installed boxes, so the window knows
// when one is open (its loop serves the window's events meanwhile).
class TCountedBoxes final : public TMessageBoxes {
public:
    void ShowBox(Kind kind, const QString& title, const QString& text) override {
        if (gQueuedBoxContext) {
            // Shown when its turn comes, past this diversion.
            QueueBox(gQueuedBoxContext, [kind, title, text] { showNow(kind, title, text); });
            return;
        }
        showNow(kind, title, text);
    }
    void ShowNotice(QWidget* parent, const QString& text) override {
        installed().ShowNotice(parent, text);  // not modal: nothing waits for it
    }
    Answer AskOkCancel(const QString& title, const QString& text) override {
        const TOpen open;
        return installed().AskOkCancel(title, text);
    }
    int AskChoice(const QString& title, const QString& text, const QStringList& choices) override {
        const TOpen open;
        return installed().AskChoice(title, text, choices);
    }
    std::optional<QString> AskText(const QString& caption, const QString& prompt,
                                   const QString& initial) override {
        const TOpen open;
        return installed().AskText(caption, prompt, initial);
    }

private:
    struct TOpen {
        TOpen() { ++gBoxesOpen; }
        ~TOpen() { --gBoxesOpen; }
        TOpen(const TOpen&) = delete;
        TOpen& operator=(const TOpen&) = delete;
    };
    static TMessageBoxes& installed() { return gBoxes ? *gBoxes : gQtBoxes; }
    static void showNow(Kind kind, const QString& title, const QString& text) {
        const TOpen open;
        installed().ShowBox(kind, title, text);
    }
};
TCountedBoxes gCountedBoxes;

// Qt's file dialog, large enough that its side bar and its columns show
// their texts whole in longer languages: the size, type and date columns
// take the width of their texts once a folder has been read. The chosen
// files; none when cancelled.
QStringList runFileDialog(QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode,
                          const QString& folder, const QString& filter,
                          QFileDialog::Options options) {
    QWidget* owner = QApplication::activeWindow();
    QFileDialog dialog(owner, QString(), folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setOptions(options);
    // No larger than the screen it opens on, with its frame (as far as the
    // window system tells it before the dialog shows, else its owner's): on
    // a small screen its commands stay on it.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    dialog.winId();  // the native window, whose frame the window system may know
    QMargins frame = dialog.windowHandle() ? dialog.windowHandle()->frameMargins() : QMargins();
    if (owner && owner->windowHandle()) {
        const QMargins ownerFrame = owner->windowHandle()->frameMargins();
        frame = QMargins(std::max(frame.left(), ownerFrame.left()),
                         std::max(frame.top(), ownerFrame.top()),
                         std::max(frame.right(), ownerFrame.right()),
                         std::max(frame.bottom(), ownerFrame.bottom()));
    }
    const QSize wanted = dialog.sizeHint().expandedTo(QSize(kFileDialogWidth, kFileDialogHeight));
    dialog.resize(screen ? DialogSizeFor(wanted, screen->availableGeometry(), frame) : wanted);
    if (auto* splitter = dialog.findChild<QSplitter*>())
        splitter->setSizes({kFileDialogSideBar, dialog.width() - kFileDialogSideBar});
    auto* view = dialog.findChild<QTreeView*>();
    auto* model = view ? qobject_cast<QFileSystemModel*>(view->model()) : nullptr;
    if (model)
        QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
            for (int column = 1; column < view->model()->columnCount(); ++column)
                view->resizeColumnToContents(column);
        });
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

// The dialogs keep the folder of the last chosen file; the program's working
// folder is never changed.
class QtFileDialogs final : public TFileDialogs {
public:
    QString OpenFile(const QString& filter) override {
        const QStringList paths = runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile,
                                                lastFolder_, QtFileFilter(filter), kOptions);
        return remember(paths.value(0));
    }
    QStringList OpenFiles(const QString& filter) override {
        const QStringList paths = runFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFiles,
                                                lastFolder_, QtFileFilter(filter), kOptions);
        if (!paths.isEmpty()) remember(paths.front());
        return paths;
    }
    QString SaveFile(const QString& filter) override {
        const QStringList paths =
            runFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, lastFolder_,
                          QtFileFilter(filter), kOptions | QFileDialog::DontConfirmOverwrite);
        return remember(paths.value(0));
    }

private:
    static constexpr QFileDialog::Options kOptions = QFileDialog::ReadOnly;
    QString remember(const QString& path) {
        if (!path.isEmpty()) lastFolder_ = QFileInfo(path).absolutePath();
        return path;
    }
    QString lastFolder_;
};
QtFileDialogs gQtFileDialogs;
TFileDialogs* gFileDialogs = nullptr;  // window thread only

class QtColorDialog final : public TColorDialog {
public:
    std::optional<QColor> ChooseColor(const QColor& initial) override {
        const QColor colour = QColorDialog::getColor(initial, QApplication::activeWindow());
        if (!colour.isValid()) return std::nullopt;
        return colour;
    }
};
QtColorDialog gQtColorDialog;
TColorDialog* gColorDialog = nullptr;  // window thread only

class QtSounds final : public TSounds {
public:
    void Beep(int frequencyHz, int durationMs) override {
        (void)frequencyHz;
        (void)durationMs;
        QApplication::beep();
    }
};
QtSounds gQtSounds;
TSounds* gSounds = nullptr;  // window thread only
}  // namespace

TMessageBoxes::Kind MessageKind(const QString& key) {
    static const QStringList errors = {"M_BIN_SAVE_FAIL",
                                       "M_ELPS_SAVE_FAIL",
                                       "M_CAPTURE_FAILED",
                                       "M_CAN_OPEN_INI_FILE",
                                       "M_CK_CAN_NOT_OPEN_EXCEL",
                                       "M_LOG_LOAD_WRONG_FILE",
                                       "M_LOG_TEMP_FILE_WRITE_FAIL",
                                       "M_DARK_DARK_FAILED"};
    static const QStringList information = {"M_BIN_SAVE_DONE",
                                            "M_LOG_LOAD_SUCCESS",
                                            "M_LOG_RECORD_IS_STOP",
                                            "M_BIN_ADD_POINT_SUCCESS",
                                            "M_BIN_MOD_POINT_SUCCESS",
                                            "M_BIN_DEL_POINT_SUCCESS",
                                            "M_ELPS_ADD_POINT_SUCCESS",
                                            "M_ELPS_MOD_POINT_SUCCESS",
                                            "M_ELPS_DEL_POINT_SUCCESS",
                                            "M_DARK_DARK_SUCCESS",
                                            "M_VER_LAUNCH_INSTALLER_AFTER_DOWNLOAD",
                                            "M_UPDATE_DOWNLOAD_CANCELLED"};
    if (errors.contains(key)) return TMessageBoxes::Error;
    if (information.contains(key)) return TMessageBoxes::Information;
    return TMessageBoxes::Warning;
}

TMessageBoxes& MessageBoxes() { return gCountedBoxes; }

bool BoxOpen() { return gBoxesOpen > 0 || QApplication::activeModalWidget() != nullptr; }

namespace {

// The boxes that wait for their turn (window thread only).
struct TBoxQueue {
    struct TWaiting {
        QPointer<QObject> Context;
        std::function<void()> Show;
    };
    std::deque<TWaiting> Waiting;
    QTimer* Timer = nullptr;  // serves the queue while it holds boxes
    bool Showing = false;     // a queued box is being shown
};

TBoxQueue& boxQueue() {
    static TBoxQueue queue;
    return queue;
}

// Shows the first waiting box when nothing else is open; the timer tries
// again while boxes wait.
void serveBoxQueue() {
    TBoxQueue& q = boxQueue();
    while (!q.Waiting.empty() && !q.Waiting.front().Context) q.Waiting.pop_front();
    if (q.Waiting.empty()) {
        if (q.Timer) q.Timer->stop();
        return;
    }
    if (q.Showing || BoxOpen() || WindowThreadWaiting()) return;
    TBoxQueue::TWaiting next = std::move(q.Waiting.front());
    q.Waiting.pop_front();
    q.Showing = true;
    // What runs while it is open (its loop serves the window's events) is
    // not inside the scope that queued it.
    QObject* const queueing = std::exchange(gQueuedBoxContext, nullptr);
    const auto done = qScopeGuard([&q, queueing] {
        q.Showing = false;
        gQueuedBoxContext = queueing;
    });
    next.Show();
}

}  // namespace

void QueueBox(QObject* context, std::function<void()> show) {
    TBoxQueue& q = boxQueue();
    q.Waiting.push_back({context, std::move(show)});
    if (!q.Timer) {
        q.Timer = new QTimer(QCoreApplication::instance());
        q.Timer->setInterval(kBoxQueueTickMs);
        QObject::connect(q.Timer, &QTimer::timeout, q.Timer, [] { serveBoxQueue(); });
    }
    q.Timer->start();
    // Shown now when nothing is open; else when what is open has closed.
    serveBoxQueue();
}

TBoxesWaitTheirTurn::TBoxesWaitTheirTurn(QObject* context) : outer_(gQueuedBoxContext) {
    gQueuedBoxContext = context;
}

TBoxesWaitTheirTurn::~TBoxesWaitTheirTurn() { gQueuedBoxContext = outer_; }

bool BoxMustWait() { return BoxOpen() || WindowThreadWaiting() || BoxesQueued(); }

bool BoxesQueued() {
    const TBoxQueue& q = boxQueue();
    return q.Showing ||
           std::any_of(q.Waiting.begin(), q.Waiting.end(),
                       [](const TBoxQueue::TWaiting& w) { return !w.Context.isNull(); });
}

void ShowFileProblemOnce(const QString& path, const QString& text) {
    static QSet<QString> told;  // window thread only
    if (told.contains(path)) {
        LogWarning("settings", QStringLiteral("told before: %1").arg(text));
        return;
    }
    told.insert(path);
    MessageBoxes().ShowError(text);
}
void SetMessageBoxes(TMessageBoxes* boxes) { gBoxes = boxes; }

TFileDialogs& FileDialogs() { return gFileDialogs ? *gFileDialogs : gQtFileDialogs; }
void SetFileDialogs(TFileDialogs* dialogs) { gFileDialogs = dialogs; }

TColorDialog& ColorDialog() { return gColorDialog ? *gColorDialog : gQtColorDialog; }
void SetColorDialog(TColorDialog* dialog) { gColorDialog = dialog; }

TSounds& Sounds() { return gSounds ? *gSounds : gQtSounds; }
void SetSounds(TSounds* sounds) { gSounds = sounds; }
void Beep() { Sounds().Beep(kBeepFrequencyHz, kBeepDurationMs); }

QString QtFileFilter(const QString& filter) {
    // Pairs of description and patterns; a lone entry is its own pattern.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patternText = i + 1 < parts.size() ? parts[i + 1] : parts[i];
        QStringList patterns;
        for (QString p : patternText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
            if (!p.isEmpty()) patterns << p;
        }
        if (patterns.isEmpty()) continue;
        // Qt reads the patterns from the parentheses: the description keeps
        // its words, the parentheses are rebuilt from the pattern list.
        const qsizetype open = description.indexOf(QLatin1Char('('));
        if (open >= 0) description = description.left(open).trimmed();
        if (description.isEmpty() || description.contains(QLatin1Char('*')))
            description = QStringLiteral("Files");
        entries << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    if (entries.isEmpty()) return QStringLiteral("All files (*)");
    return entries.join(QStringLiteral(";;"));
}
