// The program's folders under a hostile environment: no HOME, a settings
// folder that cannot be written, a settings file that is a folder.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/fake_pages.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/window/main_window.h"
#include "support/full_disk.h"
#include "support/gui_fixture.h"

namespace {

// Sets or removes environment variables for a test, and restores them.
class EnvScope {
public:
    ~EnvScope() {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    void Set(const char* name, const QByteArray& value) {
        keep(name);
        qputenv(name, value);
    }
    void Unset(const char* name) {
        keep(name);
        qunsetenv(name);
    }

private:
    void keep(const char* name) {
        for (const auto& s : saved_)
            if (s.first == name) return;
        saved_.push_back({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    }
    std::vector<std::pair<QByteArray, QByteArray>> saved_;
};

// Without HOME the settings go where XDG says, never to "/.config".
TEST(SettingsFolder, FollowsXdgWithoutHome) {
    EnvScope env;
    env.Unset("LUMORA_CONFIG_DIR");
    env.Unset("HOME");
    QTemporaryDir xdg;
    env.Set("XDG_CONFIG_HOME", QFile::encodeName(xdg.path()));
    EXPECT_EQ(AppDataFolder(), xdg.path() + "/lumora");
    EXPECT_EQ(SettingsFilePath(), xdg.path() + "/lumora/tivon.ini");
    EXPECT_TRUE(QDir(xdg.path() + "/lumora").exists());

    // No XDG_CONFIG_HOME (or a relative one, which XDG says to ignore): the
    // account's home folder.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const QString home = QDir::cleanPath(QFile::decodeName(account->pw_dir));
    for (const QByteArray& value : {QByteArray(), QByteArray("relative/config")}) {
        if (value.isNull())
            env.Unset("XDG_CONFIG_HOME");
        else
            env.Set("XDG_CONFIG_HOME", value);
        const QString folder = AppDataFolder();
        EXPECT_FALSE(folder.startsWith("/.config"));
        if (home != "/") {
            EXPECT_EQ(folder, home + "/.config/lumora");
        } else {
            EXPECT_EQ(folder, QString());
        }
    }
}

class StartFaults : public ::testing::Test {
protected:
    TMainWindowSetup setup() {
        TMainWindowSetup s;
        s.Library = &library;
        s.Pages = &pages;
        s.Dialogs = &dialogs;
        s.Edition = 1;
        s.SplashMs = 0;
        return s;
    }
    TAppFolders folders;
    TFakeInstrumentLibrary library;
    TFakePageFactory pages;
    TFakeDialogFactory dialogs;
};

// Settings that cannot be written (a settings folder on a read-only or a
// full file system) are said once, naming the file and the reason, and the
// file keeps what it held.
TEST_F(StartFaults, SettingsThatCannotBeWrittenAreSaidOnce) {
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        full_disk::TFullFileSystem disk;
        if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason().toStdString();
        const QString file = disk.Path(QStringLiteral("tivon.ini"));
        const QByteArray original =
            "[GLOBAL_INFO]\nLANG=ENG\n[FORM_INFO]\nWINWIDTH=1000\n"
            "WINHEIGHT=700\n" +
            QByteArray(180, ';') + "\n";
        TAppFolders::WriteFile(file, original);
        ASSERT_TRUE(readOnly ? disk.MakeReadOnly() : disk.Fill());
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(disk.Path(QString()).chopped(1)));
        folders.boxes.Shown.clear();
        {
            TForm1 form(setup());
            form.resize(1111, 777);
            form.SaveLanguage("DEU");
            EXPECT_TRUE(form.close());
        }
        ASSERT_EQ(folders.boxes.Shown.size(), 1) << folders.boxes.Shown.join('|').toStdString();
        EXPECT_TRUE(folders.boxes.Shown[0].startsWith("Saving failed."));
        EXPECT_TRUE(folders.boxes.Shown[0].contains(file));
        EXPECT_EQ(full_disk::ReadAll(file), original);
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(folders.config.path()));
    }
}

}  // namespace
