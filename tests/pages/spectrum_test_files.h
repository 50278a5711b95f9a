// The public test spectra as the spectrum text files a user loads, for the
// page tests.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Writes the test spectrum `name` (wavelength TAB value, its header line
// left out) as "<name>.txt" in `folder` and returns the file's path.
inline QString WriteTestSpectrumFile(const QTemporaryDir& folder, const char* name) {
    QFile in(QStringLiteral(LUMORA_TEST_DATA_DIR "/spectra/%1.tsv").arg(QLatin1String(name)));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    in.readLine();  // header
    const QString path = folder.filePath(QStringLiteral("%1.txt").arg(QLatin1String(name)));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll());
    return path;
}
