/*
 * Maps each page kind to its settings-file section, caption key and default names, and reads a
 * section's COLUMNn keys back as the names the pages use. ReadColumnSection opens the file once,
 * takes each key's default when the key, the folder or a readable file is missing, may rewrite a
 * brightness unit name in the file, and passes every name through ColumnNameForUse.
 * ReadPageColumns finds the kind's section and defaults, then reads through ReadColumnSection.
 */
#include "dialogs/column_settings.h"

#include <array>
#include <optional>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "files/column_names.h"

namespace {

const QString kLogInfo = QStringLiteral("LOG_INFO");

QStringList names(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts) out << QString::fromLatin1(t);
    return out;
}

}  // namespace

const TColumnKind* FindColumnKind(int kind) {
    // Built on the first call, so the returned pointers stay valid for the program's life; kinds 2
    // and 8 share a caption key but keep separate sections.
    static const std::array<TColumnKind, 5> kinds{{
        {1, QStringLiteral("BASIC_INFO"), QStringLiteral("BASIC_SETUP"),
         names({"CCT", "x", "y", "LambdaD", "LambdaP"})},
        {2, kLogInfo, QStringLiteral("LOG_SETUP"), names({"x", "y", "u'", "v'", "CCT"})},
        {3, QStringLiteral("BIN_INFO"), QStringLiteral("BIN_SETUP"),
         names({"CCT", "x", "y", "u'", "v'"})},
        {4, QStringLiteral("CHK_INFO"), QStringLiteral("CHECKER_SETUP"),
         names({"LUX", "CCT", "CRI", "fc", "x", "y", "u'", "v'"})},
        {8, QStringLiteral("PFD_INFO"), QStringLiteral("LOG_SETUP"),
         names({"PPFD", "PFD-UV", "PFD-B", "PFD-G", "PFD-R"})},
    }};
    for (const TColumnKind& k : kinds)
        if (k.Kind == kind) return &k;
    return nullptr;
}

QString ColumnKey(int row) { return QStringLiteral("COLUMN%1").arg(row); }

bool IsWavelengthColumn(const QString& name) {
    // At least one digit must come before "nm": "nm" alone fails, "555nm" passes, and only the
    // digits 0 to 9 count.
    if (name.size() < 3 || !name.endsWith(QLatin1String("nm"))) return false;
    for (qsizetype i = 0; i < name.size() - 2; ++i)
        if (name[i] < u'0' || name[i] > u'9') return false;
    return true;
}

QString ColumnNameForUse(const QString& section, const QString& stored) {
    if (section.compare(kLogInfo, Qt::CaseInsensitive) == 0 && IsWavelengthColumn(stored))
        return stored;
    return QString::fromStdString(NormalizeColumnName(stored.toStdString()));
}

TColumnRead ReadColumnSection(const QString& section, const QStringList& defaults,
                              const std::uint8_t* unitFlag) {
    TColumnRead read;
    const QString path = SettingsFilePath();
    std::optional<IniFile> file;
    if (path.isEmpty()) {
        read.State = TColumnRead::NoFolder;
    } else {
        file.emplace(path);
        // State stays Ok only for a readable file, and the write-back below depends on that, so an
        // unknown folder or unreadable file is never written.
        if (!file->isReadable()) read.State = TColumnRead::Unreadable;
    }
    for (int i = 0; i < defaults.size(); ++i) {
        const QString key = ColumnKey(i + 1);
        QString value = file ? file->readString(section, key, defaults[i]) : defaults[i];
        if (unitFlag) {
            const bool lux = *unitFlag != 0;
            // Any nonzero flag turns a stored "Lv" into "LUX"; flag 0 turns "LUX" into "Lv"; other
            // values are left alone.
            if (value == (lux ? u"Lv" : u"LUX")) {
                value = lux ? QStringLiteral("LUX") : QStringLiteral("Lv");
                // A failed write is only logged; the converted name is still used for this read.
                if (read.State == TColumnRead::Ok && !file->writeString(section, key, value))
                    LogWarning("columns", QStringLiteral("%1 of %2 not written").arg(key, path));
            }
        }
        read.Names << ColumnNameForUse(section, value);
    }
    return read;
}

QStringList ReadPageColumns(int kind, std::uint8_t unitFlag, const QStringList& defaults) {
    const TColumnKind* k = FindColumnKind(kind);
    if (!k) return {};
    // One key is read per default, so a page's own defaults also set the number of columns.
    return ReadColumnSection(k->Section, defaults.isEmpty() ? k->Defaults : defaults, &unitFlag)
        .Names;
}
