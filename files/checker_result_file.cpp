#include "files/checker_result_file.h"

#include <QFileInfo>
#include <QStringList>

#include "app/settings/save_file.h"
#include "files/text_codec.h"

namespace {

constexpr char kHeader[] = "Item\tValue\tMin\tMax\tResult\t";
constexpr char kLineEnd[] = "\r\n";

}  // namespace

QByteArray CheckerResultText(const TCheckerResult& result) {
    QByteArray out(kHeader);
    out += kLineEnd;
    for (const TCheckerResultRow& row : result.Rows) {
        for (const QString* field : {&row.Name, &row.Value, &row.Min, &row.Max}) {
            out += LineText(*field).toUtf8();  // one cell, whatever it holds
            out += '\t';
        }
        out += row.Pass ? "PASS\t" : "FAIL\t";
        out += kLineEnd;
    }
    // The memo line starts with a lone line feed; the memo keeps its lines.
    // A line's trailing CRs are left out: in the file they would join the
    // line end and read back as one.
    QStringList lines = result.Memo.split(u'\n');
    for (QString& line : lines)
        while (line.endsWith(u'\r')) line.chop(1);
    out += '\n';
    out += lines.join(QStringLiteral("\r\n")).toUtf8();
    out += kLineEnd;
    return out;
}

bool ReadCheckerResultText(const QByteArray& bytes, TCheckerResult* result) {
    if (!result || !bytes.endsWith(kLineEnd)) return false;
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    // Split at LF: every line but the memo's first ends in CR; the memo line
    // is the empty piece between the last row's CR LF and the lone LF.
    if (lines.isEmpty() || lines[0] != QByteArray(kHeader) + '\r') return false;
    TCheckerResult read;
    qsizetype i = 1;
    for (; i < lines.size() && !lines[i].isEmpty(); ++i) {
        const QByteArray& line = lines[i];
        if (!line.endsWith("\t\r")) return false;
        const QList<QByteArray> fields = line.chopped(2).split('\t');
        if (fields.size() != 5 || (fields[4] != "PASS" && fields[4] != "FAIL")) return false;
        const auto text = [&](int i) { return LineText(QString::fromUtf8(fields[i])); };
        read.Rows.push_back({text(0), text(1), text(2), text(3), fields[4] == "PASS"});
    }
    if (i >= lines.size()) return false;  // no memo line
    QStringList memo;
    for (qsizetype m = i + 1; m < lines.size(); ++m) {
        QByteArray line = lines[m];
        if (m + 1 < lines.size() && !line.endsWith('\r')) return false;
        // Every CR that ends a line is left out, as the writer leaves it out
        // (a line that ends in CR CR LF reads as the writer would write it).
        while (line.endsWith('\r')) line.chop(1);
        memo << QString::fromUtf8(line);
    }
    read.Memo = memo.join(u'\n');
    *result = std::move(read);
    return true;
}

QString CheckerResultPath(const QString& chosen) {
    const QString suffix = QFileInfo(chosen).suffix();
    QString path = chosen;
    if (!suffix.isEmpty()) path.chop(suffix.size() + 1);
    return path + QStringLiteral(".txt");
}

bool WriteCheckerResultFile(const QString& path, const TCheckerResult& result) {
    const QByteArray bytes = CheckerResultText(result);
    return WriteWholeFile(path, bytes, "files");
}
