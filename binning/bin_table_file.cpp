/*
 * Decides whether a chosen file can be used directly as a bin table text, and otherwise converts a
 * workbook into a temporary text file. IsBinTableFile reads the bytes and refuses workbook
 * signatures before it checks the text. ConvertBinWorkbook writes the injected import's text into
 * the target. OpenBinTableFile hands `take` either the original path or the converted temporary
 * file, and then deletes the temporary file.
 */
#include "binning/bin_table_file.h"

#include <QFile>

#include "binning/bin_page_rules.h"
#include "bins/bin_file.h"
#include "files/workbook_import.h"

bool IsBinTableFile(const QString& path) {
    std::string bytes;
    // A workbook signature is refused before the text check, so a workbook is never taken as a
    // table text.
    if (!ReadFileBytes(path.toStdU16String(), bytes) || IsExcelSignature(bytes)) return false;
    return IsBinTableText(bytes);
}

bool ConvertBinWorkbook(const QString& source, const QString& target,
                        const TWorkbookImport& import) {
    std::string bytes;
    if (!ReadFileBytes(source.toStdU16String(), bytes)) return false;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (!IsExcelSignature(bytes)) return false;  // the target stays empty
    std::string text;
    if (!import(source, text)) return false;
    // A short write counts as a failure.
    return out.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

bool OpenBinTableFile(const QString& path, const QString& dataFolder, const TWorkbookImport& import,
                      const std::function<void(const QString& tablePath)>& take) {
    if (IsBinTableFile(path)) {
        take(path);
        return true;
    }
    const QString temp =
        dataFolder.isEmpty() ? QString() : dataFolder + QStringLiteral("/filetmp.xls");
    ClearWorkbookImportCode();
    const bool converted =
        !temp.isEmpty() && ConvertBinWorkbook(path, temp, import) && IsBinTableFile(temp);
    if (converted) take(temp);
    // The temporary text never stays behind.
    if (!temp.isEmpty()) QFile::remove(temp);
    return converted;
}
