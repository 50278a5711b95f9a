// Finishing files written through QSaveFile so that a failed write (a full
// disk, a file size limit, an I/O error) never reads as success and never
// replaces a good file, and the one writer of a whole file built on it.
#pragma once

#include <QByteArrayView>
#include <QString>

class QSaveFile;

// Flushes the file's buffered bytes and checks them before the temporary
// file replaces the target: QSaveFile::commit() alone can report success
// after the flush of its buffer failed, leaving a short or empty file. On
// any failure the writing is cancelled, the target stays as it was, false
// is returned and the reason (the system's error text) is put in `reason`
// when given.
bool CommitSaveFile(QSaveFile& file, QString* reason = nullptr);

// Writes bytes as the whole content of path through a QSaveFile (every write
// checked, then CommitSaveFile), so a full disk never reads as success;
// false, with any previous file left as it was, on any failure. The reason
// (the system's error text) is put in `reason` when given, and with a
// `logModule` the failure is logged under it as "cannot write <path>:
// <reason>".
bool WriteWholeFile(const QString& path, QByteArrayView bytes, const char* logModule = nullptr,
                    QString* reason = nullptr);
