/*
 * Builds the TM-30 page's save texts without widgets: the .xls save path, the overwrite question
 * and the key of the outcome message.
 */
#include "pages/tm30/tm30_page_rules.h"

#include <QDir>
#include <QFileInfo>

QString Tm30SavePath(const QString& chosen) {
    const QFileInfo info(chosen);
    // completeBaseName drops only the last suffix, so "a.b.txt" becomes "a.b.xls" in the same
    // folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".xls"));
}

QString Tm30OverwriteQuestion(const QString& overwriteText, const QString& page1,
                              const QString& page2) {
    return overwriteText + QStringLiteral(" ") + page1 + QStringLiteral(", ") + page2 +
           QStringLiteral("?");
}

QString Tm30SaveOutcomeKey(bool ok) {
    return ok ? QStringLiteral("M_BIN_SAVE_DONE") : QStringLiteral("M_BIN_SAVE_FAIL");
}
