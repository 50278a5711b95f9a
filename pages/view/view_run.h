// A run of the measurement view writing one file per item, without widgets:
// measurement files (numbered by the writes tried so far: a file the user
// kept takes no number, every write takes one whatever became of it, so no
// two writes of a run share a name) or reports (numbered by their place in
// the run), what was written, what failed and what the user is told at the
// end.
#pragma once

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

class TViewRun {
public:
    // `chosen`: the name the user chose; `count`: the items of the run.
    TViewRun(TViewRunKind kind, const QString& chosen, int count);
    // The path of the next file; a measurement file's carries the item's
    // sub-model suffix (`idText`).
    QString NextPath(const char* idText = "") const;
    // The user kept the file that was there: nothing written.
    void Skipped();
    // The next file was written (or failed to be) at `path`.
    void Done(bool ok, const QString& path);
    // A run whose files are written later: the next file is planned (its
    // name taken), and a planned file's writing ended.
    void Planned();
    void Finished(bool ok, const QString& path);
    int Written() const { return written_; }
    const QStringList& Failed() const { return failed_; }
    TViewRunOutcome Outcome() const;

private:
    TViewRunKind kind_;
    QString chosen_;
    int count_;
    int place_ = 1;  // a report's number, from 1
    int tried_ = 0;  // a measurement file's number, from 0
    int written_ = 0;
    QStringList failed_;
};
