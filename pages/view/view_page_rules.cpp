/*
 * Holds the measurement view's widget-free rules: it checks typed exposure times, reads and writes
 * pane sizes in the settings file, and builds the names of run files and reports. Read and write
 * of the pane sizes share one key table, so both always cover the same four keys. The file-name
 * helpers build on each other: RunFileName strips the extension, numbers the name, adds the ID
 * suffix and then the prefix. The row helpers look up the data set's "Name", "State", "Model" and
 * "Memo" columns.
 */
#include "pages/view/view_page_rules.h"

#include <QHash>
#include <algorithm>

#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"
#include "app/store/data_table.h"
#include "app/store/model_traits.h"
#include "app/store/number_check.h"
#include "pages/shared/exposure_range.h"
#include "reports/report_texts.h"

namespace {

const QString kSplitterSection = QStringLiteral("FRVIEW_SPLITTER");
// Upper bound for every pane size read back; the lower bound is each key's own minimum.
constexpr int kLargestPane = 10000;

// Ties a settings key to the TSplitterSizes member it fills; Minimum is both the default for a
// missing key and the lower clamp.
struct TSplitterKey {
    const char* Key;
    int TSplitterSizes::*Size;
    int Minimum;
};
const TSplitterKey kSplitterKeys[] = {
    {"SPLITTER1_MINSIZE", &TSplitterSizes::Upper, 100},
    {"SPLITTER2_MINSIZE", &TSplitterSizes::Cie, 300},
    {"SPLITTER3_MINSIZE", &TSplitterSizes::Lower, 300},
    {"SPLITTER6_MINSIZE", &TSplitterSizes::QuickView, 300},
};

// The file-name part of a path starts after its last separator.
qsizetype fileNameStart(const QString& path) {
    // Each lastIndexOf gives -1 when its separator is absent, so a bare name starts at 0; for
    // "C:\a/b.txt" it is max(4, 2) + 1 = 5.
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1;
}

}  // namespace

TExposureList ViewExposureList(bool longExposure) { return ExposureList(true, longExposure); }

TTypedExposure CheckTypedExposure(const QString& text, bool illuminance, bool longExposure) {
    // Typed keeps the parsed time even when it is refused, so the caller can tell a bad number
    // from an out-of-range one.
    TTypedExposure t;
    const int value = TypedExposureTime(text, longExposure);
    t.Typed = value;
    if (ExposureAccepted(value, illuminance, longExposure)) {
        t.Accepted = true;
        t.Value = value;
        t.WorkerTime = value;
        t.BoxText =
            QString::number(value) + (longExposure ? QStringLiteral(" us") : QStringLiteral(" ms"));
        return t;
    }
    // These texts only matter once refused as times; otherwise ShowAveraging stays unset and the
    // caller keeps its current state.
    if (text == u"mix up") t.ShowAveraging = true;
    if (text == u"mix out") t.ShowAveraging = false;
    // A refused time resets box and worker to the default; only the long-exposure list moves its
    // selection, elsewhere SelectIndex stays -1.
    if (longExposure) {
        t.BoxText = QStringLiteral("1000 us");
        t.WorkerTime = 1000;
        t.SelectIndex = 7;
    } else {
        t.BoxText = QStringLiteral("100 ms");
        t.WorkerTime = 100;
    }
    return t;
}

std::optional<TSplitterSizes> ReadSplitterSizes() {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return std::nullopt;
    const IniFile file(path);
    TSplitterSizes sizes;
    for (const TSplitterKey& k : kSplitterKeys) {
        const int v = file.readInteger(kSplitterSection, QString::fromLatin1(k.Key), k.Minimum);
        // A stored 50 for the CIE pane becomes 300 and a stored 20000 becomes 10000.
        sizes.*k.Size = std::clamp(v, k.Minimum, kLargestPane);
    }
    return sizes;
}

bool WriteSplitterSizes(const TSplitterSizes& sizes) {
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return false;
    IniFile file(path);
    bool ok = true;
    for (const TSplitterKey& k : kSplitterKeys)
        ok = file.writeInteger(kSplitterSection, QString::fromLatin1(k.Key), sizes.*k.Size) && ok;
    // The file is saved only when every key was written.
    return ok && file.updateFile();
}

TBand DefaultPfdBand(const QString& firstModel) {
    return ModelTraitsOf(firstModel).WideRange ? TBand{350, 800} : TBand{380, 780};
}

QString AddSavePrefix(const QString& path) {
    // The whole path is searched, so "ZIRI_" in a folder name also leaves the path unchanged.
    if (path.contains(QLatin1String("ZIRI_"))) return path;
    QString out = path;
    out.insert(fileNameStart(path), QStringLiteral("ZIRI_"));
    return out;
}

QString IdTextSuffix(const char* idText) {
    QString suffix = SubModelSuffix(idText);
    // Keep this character set in step with IdTextSuffixPattern, which run-file matching relies on.
    for (QChar& c : suffix)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'_';
    return suffix;
}

QString IdTextSuffixPattern() { return QStringLiteral("(_[^/\\\\\\x00-\\x1F\\x7F]*)?"); }

QString WithExtension(const QString& path, const QString& ext) {
    const qsizetype start = fileNameStart(path);
    // A dot before the file-name part belongs to a folder: "dir.v/run" gives "dir.v/run" + ext.
    const qsizetype dot = path.lastIndexOf(u'.');
    return (dot >= start ? path.left(dot) : path) + ext;
}

QString WithoutExtension(const QString& chosen, const QString& ext) {
    return chosen.endsWith(ext, Qt::CaseInsensitive) ? chosen.left(chosen.size() - ext.size())
                                                     : chosen;
}

QString NumberedName(const QString& base, int k, int largest) {
    // Negative `largest` counts as 0; largest 1500 gives four digits, so k = 7 yields "-0007".
    const int digits = std::max(3, static_cast<int>(QString::number(std::max(0, largest)).size()));
    return base + QStringLiteral("-%1").arg(k, digits, 10, QLatin1Char('0'));
}

QString RunFileName(const QString& chosen, int fileCount, int k, const char* idText) {
    const QString ext = QStringLiteral(".txt");
    QString base = WithoutExtension(chosen, ext);
    // Places run from 0, so the largest number is fileCount - 1: "run.txt" with 3 files and k = 2
    // gives "ZIRI_run-002.txt" for an empty suffix.
    if (fileCount > 1) base = NumberedName(base, k, fileCount - 1);
    return AddSavePrefix(base + IdTextSuffix(idText) + ext);
}

QString MemoForFile(const QString& memo, const QString& itemName) {
    QString base = itemName.mid(fileNameStart(itemName));
    const qsizetype dot = base.lastIndexOf(u'.');
    // Only the last dot is cut: "C:/d/A1.x.txt" compares the memo with "A1.x".
    if (dot >= 0) base.truncate(dot);
    return memo == base ? QString() : memo;
}

QString ReportRunFileName(const QString& chosen, int reports, int k) {
    const QString base = WithoutExtension(chosen, QStringLiteral(".pdf"));
    // Reports count from 1, so `reports` itself is the largest number.
    return reports < 2 ? base : NumberedName(base, k, reports);
}

int ReportGauge(int done, int pages) {
    if (pages <= 0) return 0;
    // The 64-bit product keeps done * 100 from overflowing; 3 of 7 pages gives 300 / 7 = 42.
    return static_cast<int>(static_cast<long long>(std::clamp(done, 0, pages)) * 100 / pages);
}

int ReportPageCount(const QString& model) { return ModelTraitsOf(model).ReportPages(); }

int ViewRowOf(const TDataTable& dataSet, const QString& name) {
    // The first row with the name wins; duplicates further down are never found.
    for (int row = 0; row < dataSet.RowCount(); ++row)
        if (ViewRowName(dataSet, row) == name) return row;
    return -1;
}

QString ViewRowName(const TDataTable& dataSet, int row) {
    return dataSet.Value(row, u"Name").toString();
}

bool ViewRowChecked(const TDataTable& dataSet, int row) {
    return dataSet.Value(row, u"State").toBool();
}

QStringList ViewRowNames(const TDataTable& dataSet, bool checkedOnly) {
    // Field indices are looked up once, outside the row loop.
    const int stateField = dataSet.FieldIndex(u"State");
    const int nameField = dataSet.FieldIndex(u"Name");
    QStringList names;
    for (int row = 0; row < dataSet.RowCount(); ++row)
        if (!checkedOnly || dataSet.Value(row, stateField).toBool())
            names << dataSet.Value(row, nameField).toString();
    return names;
}

QString ViewRowMemo(const TDataTable& dataSet, const QString& name) {
    const int row = ViewRowOf(dataSet, name);
    return row >= 0 ? dataSet.Value(row, u"Memo").toString() : QString();
}

QString ViewFileMemo(const TDataTable& dataSet, const QString& name) {
    return MemoForFile(ViewRowMemo(dataSet, name), name);
}

TViewListCounts ViewListCounts(const TDataTable& dataSet) {
    TViewListCounts c;
    const int stateField = dataSet.FieldIndex(u"State");
    const int modelField = dataSet.FieldIndex(u"Model");
    // Thousands of rows name a few models: each model's pages counted once.
    QHash<QString, int> modelPages;
    for (int row = 0; row < dataSet.RowCount(); ++row) {
        const bool checked = dataSet.Value(row, stateField).toBool();
        const QString model = dataSet.Value(row, modelField).toString();
        auto known = modelPages.constFind(model);
        // insert returns the new entry's iterator, so a cached model and a new one are read the
        // same way.
        if (known == modelPages.cend()) known = modelPages.insert(model, ReportPageCount(model));
        const int pages = *known;
        ++c.Rows;
        c.ReportPages += pages;
        if (checked) {
            ++c.CheckedRows;
            c.CheckedReportPages += pages;
        }
    }
    return c;
}
