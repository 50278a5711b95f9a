// A run of the measurement view writing one file per item, without widgets:
// measurement files (numbered by their place in the run, from 0) or reports
// (from 1), the files of an earlier run of the same name that are in the
// folder, what was written, what failed, and what the user is told at the
// end.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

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
