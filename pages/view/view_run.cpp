#include "pages/view/view_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "app/store/qr_item_info.h"
#include "app/store/sp_tank_q.h"
#include "pages/view/view_page_rules.h"

void PrepareReportInfo(TQRItemInfo& info, const TSPTankItem& item, const QString& path,
                       const QString& langCode, const QString& fallbackCode,
                       const IniFile* langFile) {
    info.LangCode = langCode.isEmpty() ? fallbackCode : langCode;
    info.FileName = path;
    // A loaded record's blank stands for no memo: the report then takes its
    // file name (the report-information dialog's rule).
    const QString memo = FieldText(item.Memo);
    info.Memo = IsBlankMemo(memo) ? QString() : memo;
    info.LiveCapture = item.Live;
    info.LangIni = langFile;
    info.ExportKind = 0;
    info.ExtraText.clear();
}

TViewRunFiles ViewRunFiles(TViewRunKind kind, const QString& chosen) {
    // The name of a run of one file: no number, no ending.
    const bool reports = kind == TViewRunKind::Reports;
    const QString single =
        reports ? ReportRunFileName(chosen, 1, 1) : RunFileName(chosen, 1, 0, "");
    const QFileInfo file(single);
    QString name = file.fileName();
    if (!reports) name.chop(4);  // ".txt"
    const QString ending =
        // A measurement file's ending is the ID's suffix, whatever the ID:
        // the rule RunFileName writes it by.
        reports ? QStringLiteral("(_p[12])?\\.pdf")
                : IdTextSuffixPattern() + QStringLiteral("\\.txt");
    return {file.path(), name,
            QRegularExpression(QStringLiteral("\\A") + QRegularExpression::escape(name) +
                               QStringLiteral("(-[0-9]{3,})?") + ending + QStringLiteral("\\z"))};
}

QStringList UsedRunFiles(const TViewRunFiles& files, const QStringList& paths) {
    QStringList used;
    const QDir folder(files.Folder);
    for (const QString& name : folder.entryList(QDir::Files))
        if (files.Pattern.match(name).hasMatch()) used << folder.filePath(name);
    // A path of the run that the folder's names cover was listed there when
    // it exists; the others are looked up one by one.
    QSet<QString> listed(used.begin(), used.end());
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (file.path() == files.Folder && files.Pattern.match(file.fileName()).hasMatch())
            continue;
        if (!listed.contains(path) && file.exists()) {
            used << path;
            listed.insert(path);
        }
    }
    std::sort(used.begin(), used.end());
    return used;
}

QStringList RemoveRunFiles(const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths) {
        QFile file(path);
        if (!file.remove())
            kept << QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
    }
    return kept;
}

TViewRunStage::TViewRunStage(const QString& folder, const QStringList& earlier)
    : dir_(QDir(folder).filePath(QStringLiteral(".lumora-run-XXXXXX"))),
      folder_(folder),
      earlier_(earlier) {}

QString TViewRunStage::PathOf(const QString& path) const {
    return dir_.filePath(QFileInfo(path).fileName());
}

namespace {

// Moves each file of `from` to the same name in `to`; on a failure moves
// those already moved back and returns the file that failed with its reason.
QStringList MoveFiles(const QStringList& from, const QString& to) {
    QStringList moved;
    for (const QString& path : from) {
        QFile file(path);
        const QString target = QDir(to).filePath(QFileInfo(path).fileName());
        if (file.rename(target)) {
            moved << target;
            continue;
        }
        const QString reason =
            QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        const QString back = QFileInfo(path).path();
        for (const QString& done : moved)
            QFile::rename(done, QDir(back).filePath(QFileInfo(done).fileName()));
        return {reason};
    }
    return {};
}

}  // namespace

QStringList TViewRunStage::Replace() {
    const QDir stage(dir_.path());
    QStringList written;
    for (const QString& name : stage.entryList(QDir::Files | QDir::Hidden, QDir::Name))
        written << stage.filePath(name);
    const QString aside = stage.filePath(QStringLiteral(".earlier"));
    if (!stage.mkpath(aside)) return {QDir::toNativeSeparators(aside)};
    QStringList failed = MoveFiles(earlier_, aside);
    if (!failed.isEmpty()) return failed;
    failed = MoveFiles(written, folder_);
    if (!failed.isEmpty()) {
        // The earlier run goes back where it was.
        for (const QString& path : earlier_)
            QFile::rename(QDir(aside).filePath(QFileInfo(path).fileName()), path);
        return failed;
    }
    Discard();
    return {};
}

void TViewRunStage::Discard() {
    QDir stage(dir_.path());
    if (stage.exists()) stage.removeRecursively();
}

TViewRun::TViewRun(TViewRunKind kind, const QString& chosen, int count)
    : kind_(kind), chosen_(chosen), count_(count) {}

QString TViewRun::PathOf(int k, const char* idText) const {
    if (kind_ == TViewRunKind::Reports) return ReportRunFileName(chosen_, count_, k + 1);
    return RunFileName(chosen_, count_, k, idText);
}

void TViewRun::Finished(bool ok, const QString& path) {
    if (ok) {
        ++written_;
    } else {
        failed_ << path;
    }
}

int TViewRun::NotTried() const {
    return std::max(0, count_ - written_ - static_cast<int>(failed_.size()));
}

TViewRunOutcome TViewRun::Outcome() const {
    return TViewListRules::Outcome(written_, static_cast<int>(failed_.size()), NotTried());
}
