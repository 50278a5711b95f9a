// Shared helpers of the core tests (and, through tests/support/gui_fixture.h, of
// the window tests): temporary settings, resource and runtime folders and
// readable texts in failures. No QApplication.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Points the program's folders at temporary ones.
class TCoreFolders {
public:
    TCoreFolders() {
        qputenv("LUMORA_CONFIG_DIR", QFile::encodeName(config.path()));
        qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(resources.path()));
        qputenv("LUMORA_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    ~TCoreFolders() {
        qunsetenv("LUMORA_CONFIG_DIR");
        qunsetenv("LUMORA_RESOURCE_DIR");
        qunsetenv("LUMORA_RUNTIME_DIR");
    }
    TCoreFolders(const TCoreFolders&) = delete;
    TCoreFolders& operator=(const TCoreFolders&) = delete;

    QString SettingsPath() const { return config.path() + QStringLiteral("/tivon.ini"); }
    QString LanguagePath() const { return resources.path() + QStringLiteral("/lang/glang.ini"); }
    static void WriteFile(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text);
    }
    static QByteArray ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void WriteSettings(const QByteArray& text) const { WriteFile(SettingsPath(), text); }
    void WriteLanguage(const QByteArray& text) const { WriteFile(LanguagePath(), text); }

    QTemporaryDir config, resources, runtime;
};
