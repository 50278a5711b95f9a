/*
 * File helpers for tests: writing creates missing parent folders first, and a file that cannot be
 * opened writes nothing or reads as empty.
 */
#include "app/gui_fixture.h"

#include <QDir>
#include <QFileInfo>

void TAppFolders::WriteFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text);
}

QByteArray TAppFolders::ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
