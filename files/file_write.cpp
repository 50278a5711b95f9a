/*
 * Writes a byte string whole through WriteFileWhole, and logs a warning with the reason when that
 * fails.
 */
#include "files/file_write.h"

#include <QByteArrayView>

#include "app/settings/app_log.h"
#include "app/settings/save_file.h"

bool WriteWholeFile(const QString& path, std::string_view bytes) {
    QString reason;
    if (WriteFileWhole(path, QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                       &reason))
        return true;
    LogWarning("files", QStringLiteral("cannot write %1: %2").arg(path, reason));
    return false;
}
