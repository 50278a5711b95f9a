#include "app/window/message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include "app/settings/qt_translations.h"
#include "support/gui_fixture.h"

namespace {

// The Qt boxes show texts from outside as they stand, never as markup; the
// answer is the button pressed.
TEST(QtMessageBoxes, TextsArePlainAndAnswersFollowTheButton) {
    EnsureApplication();
    SetMessageBoxes(nullptr);
    const QString markup = QStringLiteral("Last Version: <img src=\"x\"><b>2.1</b>");
    struct Seen {
        Qt::TextFormat format = Qt::AutoText;
        QString text;
    };
    // Closes the next modal box with the given button, noting what it showed.
    const auto closeNextBox = [](Seen* seen, QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [seen, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen->format = box->textFormat();
            seen->text = box->text();
            box->button(button)->click();
        });
    };
    Seen info, question, warning;
    closeNextBox(&info, QMessageBox::Ok);
    MessageBoxes().ShowMessage(markup);
    closeNextBox(&question, QMessageBox::Cancel);
    EXPECT_EQ(MessageBoxes().AskOkCancel(QStringLiteral("Update Firmware"), markup),
              TMessageBoxes::Cancel);
    closeNextBox(&warning, QMessageBox::Ok);
    MessageBoxes().ShowWarning(QStringLiteral("Warning"), markup);
    for (const Seen* s : {&info, &question, &warning}) {
        EXPECT_EQ(s->format, Qt::PlainText);
        EXPECT_EQ(s->text, markup);
    }
    Seen ok;
    closeNextBox(&ok, QMessageBox::Ok);
    EXPECT_EQ(MessageBoxes().AskOkCancel(QStringLiteral("Update Firmware"),
                                         QStringLiteral("Update now?")),
              TMessageBoxes::Ok);
}

// Each kind of box carries its icon; a box without a title of its own is
// titled with the program's name, and every box is wide enough to show its
// title whole however short its text.
TEST(QtMessageBoxes, IconFollowsTheKindAndTheTitleIsShownWhole) {
    EnsureApplication();
    SetMessageBoxes(nullptr);
    struct Seen {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        int width = 0;
        int titleWidth = 0;
    };
    const auto closeNextBox = [](Seen* seen) {
        QTimer::singleShot(0, [seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen->icon = box->icon();
            seen->title = box->windowTitle();
            seen->width = box->width();
            QFont font = box->font();
            font.setBold(true);
            seen->titleWidth = QFontMetrics(font).horizontalAdvance(seen->title);
            box->button(QMessageBox::Ok)->click();
        });
    };
    const QString longTitle = QStringLiteral("A title much longer than the text it stands over");
    const struct {
        std::function<void()> show;
        QMessageBox::Icon icon;
        QString title;
    } cases[] = {
        {[] { MessageBoxes().ShowMessage(QStringLiteral("Saved.")); }, QMessageBox::Information,
         QStringLiteral("Brenvik Lumora")},
        {[] { MessageBoxes().ShowError(QStringLiteral("Saving failed.")); }, QMessageBox::Critical,
         QStringLiteral("Brenvik Lumora")},
        {[] { MessageBoxes().ShowWarning(QStringLiteral("No.")); }, QMessageBox::Warning,
         QStringLiteral("Brenvik Lumora")},
        {[&] { MessageBoxes().ShowWarning(longTitle, QStringLiteral("No.")); },
         QMessageBox::Warning, longTitle},
        {[&] { MessageBoxes().ShowInformation(longTitle, QStringLiteral("Ok.")); },
         QMessageBox::Information, longTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Seen seen;
        closeNextBox(&seen);
        c.show();
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_GT(seen.width, seen.titleWidth);
    }
    // The kinds of the language file's messages.
    EXPECT_EQ(MessageKind(QStringLiteral("M_BIN_SAVE_FAIL")), TMessageBoxes::Error);
    EXPECT_EQ(MessageKind(QStringLiteral("M_BIN_SAVE_DONE")), TMessageBoxes::Information);
    EXPECT_EQ(MessageKind(QStringLiteral("M_DEV_CONNECT_FIRST")), TMessageBoxes::Warning);
}

}  // namespace

namespace {

// The pages' filters in Qt's form: the patterns come from the pattern part,
// "*.*" offers every file, a lone pattern is its own description.
TEST(QtFileFilter, PagesFiltersReadAsQtFilters) {
    const struct {
        const char* pages;
        const char* qt;
    } cases[] = {
        {"Txt files (*.txt)|*.txt;", "Txt files (*.txt)"},
        {"All files (*.*)|*.*;", "All files (*)"},
        {"Excel files (*.xls;)|*.xls;", "Excel files (*.xls)"},
        {"PDF files (*.pdf;)|*.pdf;", "PDF files (*.pdf)"},
        {"*.jpg", "Files (*.jpg)"},
        {"Text (*.txt)|*.txt;*.csv|All|*.*", "Text (*.txt *.csv);;All (*)"},
        {"", "All files (*)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.pages)), QString::fromUtf8(c.qt)) << c.pages;
}

// Qt's save dialog takes an existing file without a question of its own (the
// pages ask theirs); cancelling any dialog answers nothing.
TEST(QtFileDialogs, SaveTakesAnExistingFileWithoutAskingAndCancelAnswersNothing) {
    EnsureApplication();
    SetFileDialogs(nullptr);
    SetColorDialog(nullptr);
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/old.txt");
    TAppFolders::WriteFile(existing, "kept");
    bool confirmsOverwrite = true;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(existing);
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, as the Save button
    });
    EXPECT_EQ(FileDialogs().SaveFile(QStringLiteral("Txt files (*.txt)|*.txt;")), existing);
    EXPECT_FALSE(confirmsOverwrite);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no question box left open

    const auto rejectNext = [] {
        QTimer::singleShot(0, [] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            static_cast<QDialog*>(modal)->reject();
        });
    };
    rejectNext();
    EXPECT_TRUE(FileDialogs().OpenFile(QString()).isEmpty());
    rejectNext();
    EXPECT_TRUE(FileDialogs().OpenFiles(QString()).isEmpty());
    rejectNext();
    EXPECT_FALSE(ColorDialog().ChooseColor(Qt::red).has_value());
}

// Qt's file dialog in German and Japanese shows its side bar and the size,
// type and date of each entry whole.
TEST(QtFileDialogs, EntriesAndSideBarAreShownWholeInLongerLanguages) {
    EnsureApplication();
    SetFileDialogs(nullptr);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Messungen"));
    TAppFolders::WriteFile(dir.path() + QStringLiteral("/lamp.txt"), "1");
    // The dialog opens in the folder of the last chosen file.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(dir.path() + QStringLiteral("/lamp.txt"));
        static_cast<QDialog*>(dialog)->accept();
    });
    ASSERT_FALSE(FileDialogs().OpenFile(QString()).isEmpty());
    for (const char* code : {"DEU", "JPN"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(InstallQtTranslations(QLatin1String(code)));
        QStringList cut;
        QSize size;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            size = dialog->frameGeometry().size();
            auto* view = dialog->findChild<QTreeView*>();
            ASSERT_NE(view, nullptr);
            // Until the folder has been read and its columns fitted.
            for (int i = 0; i < 200 && view->model()->rowCount(view->rootIndex()) < 2; ++i) {
                QThread::msleep(10);
                QApplication::processEvents();
            }
            QApplication::processEvents();
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                for (int column = 1; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    const QString text = index.data().toString();
                    // An item's text has a margin of 3 px on either side.
                    if (view->fontMetrics().horizontalAdvance(text) + 6 > view->columnWidth(column))
                        cut << text;
                }
            }
            auto* side = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
            ASSERT_NE(side, nullptr);
            for (int row = 0; row < side->model()->rowCount(); ++row) {
                const QString text = side->model()->index(row, 0).data().toString();
                if (side->fontMetrics().horizontalAdvance(text) + side->iconSize().width() >
                    side->viewport()->width())
                    cut << text;
            }
            static_cast<QDialog*>(dialog)->reject();
        });
        EXPECT_TRUE(FileDialogs().SaveFile(QString()).isEmpty());
        // As large as the screen lets it be (with its frame).
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        EXPECT_GE(size.width(), std::min(kFileDialogWidth, room.width()));
        EXPECT_GE(size.height(), std::min(kFileDialogHeight, room.height()));
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();
    }
    InstallQtTranslations(QStringLiteral("ENG"));
}

// On a screen narrower than the dialogs' size (the offscreen one is 800 x
// 600), each open and save dialog lies on it whole, its buttons with it.
TEST(QtFileDialogs, EachFileDialogLiesOnTheScreenWithItsButtons) {
    EnsureApplication();
    SetFileDialogs(nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(area.width(), kFileDialogWidth);
    const struct {
        const char* What;
        std::function<bool()> Run;  // true when the dialog answered nothing
    } cases[] = {
        {"open", [] { return FileDialogs().OpenFile(QString()).isEmpty(); }},
        {"open several", [] { return FileDialogs().OpenFiles(QString()).isEmpty(); }},
        {"save", [] { return FileDialogs().SaveFile(QString()).isEmpty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QRect shown;
        QStringList off;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->frameGeometry();
            for (const QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
                if (!b->isVisible() || b->text().isEmpty()) continue;
                const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
                if (!area.contains(at)) off << b->text();
            }
            static_cast<QDialog*>(dialog)->reject();
        });
        EXPECT_TRUE(c.Run());
        EXPECT_TRUE(area.contains(shown)) << shown.width() << " x " << shown.height();
        EXPECT_TRUE(off.isEmpty()) << off.join(QStringLiteral(" | ")).toStdString();
    }
}

// The recorders answer each service without a modal loop; the capture beep is
// 4000 Hz for 300 ms.
TEST(RecordedServices, AnswerWithoutDialogsAndCountBeeps) {
    EnsureApplication();
    TRecordedServices services;
    services.Files.NextOpenFiles = {QStringLiteral("/a.txt"), QStringLiteral("/b.txt")};
    services.Files.NextSave = QStringLiteral("/out.txt");
    services.Colors.Next = QColor(Qt::green);
    EXPECT_TRUE(FileDialogs().OpenFile(QStringLiteral("All files (*.*)|*.*;")).isEmpty());
    EXPECT_EQ(FileDialogs().OpenFiles(QString()).size(), 2);
    EXPECT_EQ(FileDialogs().SaveFile(QStringLiteral("*.jpg")), QStringLiteral("/out.txt"));
    EXPECT_EQ(services.Files.Calls,
              (QStringList{QStringLiteral("open All files (*.*)|*.*;"),
                           QStringLiteral("open files "), QStringLiteral("save *.jpg")}));
    EXPECT_EQ(ColorDialog().ChooseColor(Qt::blue), QColor(Qt::green));
    EXPECT_EQ(services.Colors.Offered, QList<QColor>{QColor(Qt::blue)});
    Beep();
    Beep();
    EXPECT_EQ(services.Sounds.Beeps, (QList<std::pair<int, int>>{{4000, 300}, {4000, 300}}));
}

}  // namespace
