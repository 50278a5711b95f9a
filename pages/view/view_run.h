// A run of the measurement view writing one file per item, without widgets:
// measurement files (numbered by their place in the run, from 0) or reports
// (from 1), the files of an earlier run of the same name that are in the
// folder, what was written, what failed, and what the user is told at the
// end.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "pages/view/view_list_rules.h"

class IniFile;
struct TQRItemInfo;
struct TSPTankItem;

enum class TViewRunKind { MeasurementFiles, Reports };

// The report information of one item's report at `path`: the item's memo and
// capture flag, the language (the page's, else `fallbackCode`) and its file;
// the texts the information dialog keeps from report to report stay.
void PrepareReportInfo(TQRItemInfo& info, const TSPTankItem& item, const QString& path,
                       const QString& langCode, const QString& fallbackCode,
                       const IniFile* langFile);

// The files a run of one name may have left in its folder, whatever its
// size: the name ("ZIRI_run", "rep"), a number of three digits or more,
// then a measurement file's sub-model suffix ("_30°") and ".txt", or a
// report's page ending ("_p1", "_p2") and ".pdf". A reload of the folder
// takes every one of them for a file of the run.
struct TViewRunFiles {
    QString Folder;
    QString Name;
    QRegularExpression Pattern;  // a file name (no folder) of the run
};
TViewRunFiles ViewRunFiles(TViewRunKind kind, const QString& chosen);
// The files of the run's name in its folder (by name), and those of `paths`
// (the run's own) that exist.
QStringList UsedRunFiles(const TViewRunFiles& files, const QStringList& paths);
// Removes the files; those that could not be removed, each with the
// system's reason after ": ".
QStringList RemoveRunFiles(const QStringList& paths);

// A run written over an earlier run of its name. Its files are written into
// a hidden folder beside the earlier run's (same file system), and replace
// the earlier files only once every file of the run was written; a Cancel,
// a failure or the program's end leaves the earlier run as it was. The
// hidden folder, with whatever it still holds, goes with the object.
class TViewRunStage {
public:
    // `folder`: the run's folder; `earlier`: the earlier run's files there.
    TViewRunStage(const QString& folder, const QStringList& earlier);
    // False when the hidden folder could not be made (its reason in Error()).
    bool IsValid() const { return dir_.isValid(); }
    QString Error() const { return dir_.errorString(); }
    // Where the file of the run at `path` is written meanwhile.
    QString PathOf(const QString& path) const;
    // Moves the earlier run's files aside, the run's files into their place
    // and then removes the earlier ones. When a file cannot be moved,
    // everything is put back as it was and the files that could not be
    // moved are returned, each with the system's reason after ": ".
    QStringList Replace();
    // Removes the run's files written meanwhile (also done on destruction).
    void Discard();

private:
    QTemporaryDir dir_;
    QString folder_;
    QStringList earlier_;
};

class TViewRun {
public:
    // `chosen`: the name the user chose; `count`: the items of the run.
    TViewRun(TViewRunKind kind, const QString& chosen, int count);
    // The path of the file (a report's, before its page endings) at place
    // `k` of the run (from 0); a measurement file's carries the item's
    // sub-model suffix (`idText`).
    QString PathOf(int k, const char* idText = "") const;
    // A file's writing ended.
    void Finished(bool ok, const QString& path);
    int Count() const { return count_; }
    int Written() const { return written_; }
    const QStringList& Failed() const { return failed_; }
    // Files not tried: the run was stopped (a Cancel, the program's end).
    int NotTried() const;
    TViewRunOutcome Outcome() const;

private:
    TViewRunKind kind_;
    QString chosen_;
    int count_;
    int written_ = 0;
    QStringList failed_;
};
