/*
 * Writes whole files through QSaveFile, so that the target is replaced only after every byte was
 * written and flushed. writeAll opens the file, writes in a loop and hands it to CommitSaveFile.
 * fail records the error text and throws away the temporary file. WriteWholeFile adds the log line
 * and the reason for the caller.
 */
#include "app/settings/save_file.h"

#include <QSaveFile>

#include "app/settings/app_log.h"

namespace {
bool fail(QSaveFile& file, QString* reason) {
    // The error text is taken before cancelling, while it still describes the failure.
    if (reason) *reason = file.errorString();
    // After cancelWriting() commit() discards the temporary file and keeps
    // the target as it was.
    file.cancelWriting();
    file.commit();
    return false;
}

bool writeAll(const QString& path, QByteArrayView bytes, QString* reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (reason) *reason = file.errorString();
        return false;
    }
    qint64 done = 0;
    const qint64 size = bytes.size();
    while (done < size) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // return of 0 or -1 counts as failure, so the loop cannot spin.
        const qint64 n = file.write(bytes.data() + done, size - done);
        if (n <= 0) return fail(file, reason);
        done += n;
    }
    return CommitSaveFile(file, reason);
}
}  // namespace

bool CommitSaveFile(QSaveFile& file, QString* reason) {
    if (!file.isOpen()) {
        if (reason) *reason = file.errorString();
        return false;
    }
    // The error is checked both before and after the flush: a write that failed earlier is caught
    // even when the flush itself succeeds.
    if (file.error() != QFileDevice::NoError || !file.flush() ||
        file.error() != QFileDevice::NoError)
        return fail(file, reason);
    // Here the writing was not cancelled; the reason comes from commit's own failure.
    if (!file.commit()) {
        if (reason) *reason = file.errorString();
        return false;
    }
    return true;
}

bool WriteWholeFile(const QString& path, QByteArrayView bytes, const char* logModule,
                    QString* reason) {
    QString why;
    // why is always collected, so the failure can be logged even when the caller passes no reason.
    if (writeAll(path, bytes, &why)) return true;
    if (logModule) LogWarning(logModule, QStringLiteral("cannot write %1: %2").arg(path, why));
    if (reason) *reason = why;
    return false;
}
