// Shared helpers of the page tests: one QApplication, the drawn diagram
// pictures of the build as the program's resources, readable texts.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_pages";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Points the resource folder at one whose images/ holds the pictures the
// build drew, the diagrams and the hue wheel (or, with `withPictures` false, at an empty one).
class TPageResources {
public:
    explicit TPageResources(bool withPictures = true) {
        EnsureApplication();
        if (withPictures) {
            QDir().mkpath(dir.path() + QStringLiteral("/images"));
            for (const char* name : {"cie1931.jpg", "cie1976.jpg", "tm30image.jpg"})
                QFile::copy(QStringLiteral(LUMORA_IMAGES_DIR "/") + QLatin1String(name),
                            dir.path() + QStringLiteral("/images/") + QLatin1String(name));
        }
        qputenv("LUMORA_RESOURCE_DIR", QFile::encodeName(dir.path()));
    }
    ~TPageResources() { qunsetenv("LUMORA_RESOURCE_DIR"); }
    QTemporaryDir dir;
};
