#include "app/window/window_wait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "app/capture/capture_tasks.h"

namespace {

int gWaiting = 0;  // window thread only

bool isInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// Holds back input to the windows while a wait runs, and their closing by
// the user; the progress window and boxes opened meanwhile keep theirs.
class TInputHold final : public QObject {
public:
    explicit TInputHold(QWidget* progress) : progress_(progress) { qApp->installEventFilter(this); }
    ~TInputHold() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool close = event->type() == QEvent::Close && event->spontaneous();
        if (!close && !isInput(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        QWidget* window = widget->window();
        if (progress_ && window == progress_->window()) return close ? holdClose(event) : false;
        if (QWidget* modal = QApplication::activeModalWidget(); modal && window == modal->window())
            return false;
        if (close) return holdClose(event);
        return true;
    }

private:
    static bool holdClose(QEvent* event) {
        event->ignore();
        return true;
    }

    QPointer<QWidget> progress_;
};

}  // namespace

bool WindowThreadWaiting() { return gWaiting > 0; }

void RunOffWindowThread(const std::function<void()>& work, const TWindowWait& wait) {
    // Shared with the thread.
    struct TState {
        std::atomic<bool> Done{false};
        std::exception_ptr Error;  // written by the thread before Done
    };
    auto state = std::make_shared<TState>();
    ++gWaiting;
    {
        const TInputHold hold(wait.Progress);
        QTimer tick;
        if (wait.Tick) {
            QObject::connect(&tick, &QTimer::timeout, &tick, [&wait] { wait.Tick(); });
            tick.start(std::max(1, wait.TickMs));
        }
        QTimer show;
        if (wait.Progress && wait.ShowAfterMs >= 0) {
            show.setSingleShot(true);
            QPointer<QWidget> progress = wait.Progress;
            QObject::connect(&show, &QTimer::timeout, &show, [progress] {
                if (progress) progress->show();
            });
            show.start(wait.ShowAfterMs);
        }
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        std::thread worker([state, &work, dispatcher] {
            try {
                work();
            } catch (...) {
                state->Error = std::current_exception();
            }
            state->Done.store(true, std::memory_order_release);
            // Wakes the window thread's wait for events.
            if (dispatcher) dispatcher->wakeUp();
        });
        // Not QEventLoop::exec: a loop that the program's exit ends would
        // leave the thread running; this one ends with the work only.
        while (!state->Done.load(std::memory_order_acquire))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        worker.join();
        if (wait.Tick) wait.Tick();  // the state the work left
    }
    --gWaiting;
    if (wait.Progress && wait.ShowAfterMs >= 0) wait.Progress->hide();
    if (state->Error) std::rethrow_exception(state->Error);
}

int RunStepsOffWindowThread(const TWindowSteps& steps, TWaitDialog* progress) {
    if (steps.Count <= 0) return 0;
    // Shared with the worker.
    struct TShared {
        std::atomic<int> Done{0};
        std::atomic<int> Taken{0};
        std::atomic<bool> Cancel{false};
        std::atomic<bool> Settling{false};  // a take waits for its Settle
    };
    TShared shared;
    const int count = steps.Count;
    // The run stops after the step in hand on a Cancel (told to the worker
    // as it is pressed) and on the program's end.
    const std::atomic<bool>& ending = ProgramEnding();
    const auto stopped = [&shared, &ending] {
        return shared.Cancel.load(std::memory_order_relaxed) || ending.load();
    };
    QMetaObject::Connection cancelled;
    if (progress) {
        progress->SetPercent(0);
        progress->ShowCancel();
        if (steps.Text) progress->SetText(steps.Text(0, count));
        cancelled = QObject::connect(progress->btnCancel, &QDialogButtonBox::rejected, progress,
                                     [&shared] { shared.Cancel.store(true); });
    }
    const auto showProgress = [&] {
        if (!progress) return;
        const int now = shared.Taken.load(std::memory_order_relaxed);
        progress->SetPercent(static_cast<int>(static_cast<long long>(now) * 100 / count));
        if (steps.Text) progress->SetText(steps.Text(now, count));
    };
    const auto take = [&] {
        const int done = shared.Done.load(std::memory_order_acquire);
        const int taken = shared.Taken.load(std::memory_order_relaxed);
        if (done <= taken) return false;
        const int took = std::clamp(steps.Take(taken, done), 1, done - taken);
        shared.Taken.store(taken + took, std::memory_order_release);
        return true;
    };
    // With a Settle, a take and then each share of its Settle run in turns
    // of the window's own (a timer of no delay fires once the window has
    // served what waits meanwhile), the next take at once while steps wait
    // to be taken; the tick only starts them.
    QTimer turn;
    turn.setSingleShot(true);
    turn.setInterval(0);
    bool taking = true;  // the next turn takes, else it settles
    QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
        if (taking) {
            taking = !take();
            showProgress();
        } else if (!steps.Settle()) {
            taking = true;
            if (shared.Done.load(std::memory_order_acquire) >
                shared.Taken.load(std::memory_order_relaxed)) {
                turn.start();
                return;
            }
        }
        if (taking) {
            shared.Settling.store(false, std::memory_order_release);
        } else {
            turn.start();
        }
    });
    const auto tick = [&] {
        if (!steps.Settle) {
            take();
        } else if (taking && !turn.isActive() &&
                   shared.Done.load(std::memory_order_acquire) >
                       shared.Taken.load(std::memory_order_relaxed)) {
            // Told before the take is: the worker's end waits for it.
            shared.Settling.store(true, std::memory_order_release);
            turn.start();
        }
        showProgress();
    };
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); };
    RunOffWindowThread(
        [&] {
            for (int i = 0; i < count && !stopped(); ++i) {
                while (!stopped() && i - shared.Taken.load(std::memory_order_acquire) >=
                                         std::max(1, steps.ReadAhead))
                    pause();
                if (stopped()) break;
                steps.Step(i);
                shared.Done.store(i + 1, std::memory_order_release);
            }
            // What was done is taken, and has settled, before the wait ends,
            // after a Cancel too.
            while (shared.Taken.load(std::memory_order_acquire) <
                       shared.Done.load(std::memory_order_relaxed) ||
                   shared.Settling.load(std::memory_order_acquire))
                pause();
        },
        {.Progress = progress,
         .ShowAfterMs = progress ? kWaitShowAfterMs : -1,
         .Tick = tick,
         .TickMs = steps.TickMs});
    if (cancelled) QObject::disconnect(cancelled);
    return shared.Taken.load(std::memory_order_acquire);
}

TWaitDialog::TWaitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("fmWait"));
    auto* layout = new QVBoxLayout(this);
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    pbWait = new QProgressBar(this);
    pbWait->setObjectName(QStringLiteral("pbWait"));
    pbWait->setTextVisible(false);
    pbWait->setMinimumWidth(280);
    lblLines = new QLabel(this);
    lblLines->setObjectName(QStringLiteral("lblLines"));
    layout->addWidget(lblText);
    layout->addWidget(pbWait);
    layout->addWidget(lblLines);
    btnCancel = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->hide();
    layout->addWidget(btnCancel);
    connect(btnCancel, &QDialogButtonBox::rejected, this, [this] {
        cancelAsked_ = true;
        btnCancel->setEnabled(false);
    });
    busyStep_ = new QTimer(this);
    busyStep_->setInterval(kBusyStepMs);
    connect(busyStep_, &QTimer::timeout, this,
            [this] { pbWait->setValue((pbWait->value() + 1) % (kBusySteps + 1)); });
    SetPercent(-1);
}

void TWaitDialog::SetText(const QString& text) { lblText->setText(text); }

void TWaitDialog::SetLines(const QStringList& lines) {
    lblLines->setText(lines.join(u'\n'));
    lblLines->setVisible(!lines.isEmpty());
}

void TWaitDialog::SetPercent(int percent) {
    if (percent < 0) {
        if (busy_) return;
        busy_ = true;
        pbWait->setRange(0, kBusySteps);
        pbWait->setValue(0);
        if (isVisible()) busyStep_->start();
    } else {
        busy_ = false;
        busyStep_->stop();
        pbWait->setRange(0, 100);
        pbWait->setValue(std::min(percent, 100));
    }
}

void TWaitDialog::ShowCancel() {
    cancelAsked_ = false;
    btnCancel->setEnabled(true);
    btnCancel->show();
}

void TWaitDialog::showEvent(QShowEvent* event) {
    if (busy_) busyStep_->start();
    QDialog::showEvent(event);
}

void TWaitDialog::hideEvent(QHideEvent* event) {
    busyStep_->stop();
    QDialog::hideEvent(event);
}

void TWaitDialog::pressCancel() {
    // Escape and the window's close are the Cancel of a wait that has one.
    if (!btnCancel->isVisible() || !btnCancel->isEnabled()) return;
    if (QPushButton* cancel = btnCancel->button(QDialogButtonBox::Cancel)) cancel->click();
}

void TWaitDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        pressCancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TWaitDialog::closeEvent(QCloseEvent* event) {
    if (event->spontaneous() && WindowThreadWaiting()) {
        pressCancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
