/*
 * Keeps an INI file as its list of lines, each with its decoded text, raw bytes and line end, so
 * that a write touches only the lines it changes. parse splits the bytes into lines and notes the
 * malformed ones. find rescans the lines on every look-up, and the read and exists methods build
 * on it. writeString edits lines_ through setLine or insertLine, then save rebuilds the whole file
 * from bom_ and each line and writes it through WriteWholeFile. A failed save goes to the handler
 * set by SetIniWriteFailureHandler.
 */
#include "app/settings/ini_file.h"

#include <QFile>
#include <mutex>

#include "app/settings/app_log.h"
#include "app/settings/save_file.h"
#include "app/store/text8_decode.h"

namespace {

std::mutex gWriteFailureMutex;
TIniWriteFailure gWriteFailure;  // guarded by gWriteFailureMutex

// The handler is copied under the lock and called outside it, so it may itself call
// SetIniWriteFailureHandler without deadlock.
void tellWriteFailure(const QString& path, const QString& reason) {
    TIniWriteFailure handler;
    {
        std::lock_guard<std::mutex> g(gWriteFailureMutex);
        handler = gWriteFailure;
    }
    if (handler) handler(path, reason);
}

// A section header "[name]" (blanks allowed around and inside the brackets).
bool parseSection(const QString& trimmed, QString* name) {
    // The first ']' closes the name and anything after it is ignored, so "[ Main ] ; x" gives
    // "Main" and "[]" gives an empty name.
    if (trimmed.size() < 2 || !trimmed.startsWith(u'[')) return false;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0) return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool parseKey(const QString& trimmed, QString* key, QString* value) {
    const qsizetype eq = trimmed.indexOf(u'=');
    // No '=' or an '=' in first place makes the line malformed. Only the first '=' splits, so a
    // value may hold more '='.
    if (eq <= 0) return false;
    *key = trimmed.left(eq).trimmed();
    if (key->isEmpty()) return false;
    if (value) {
        QString v = trimmed.mid(eq + 1).trimmed();
        // One pair of quotes is removed only when both ends match: "\"a'" stays as it is, and
        // "\"\"" gives an empty value.
        if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

// Blank lines count here, so they are neither keys nor malformed.
bool isComment(const QString& trimmed) { return trimmed.isEmpty() || trimmed.startsWith(u';'); }

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile file(path_);
    // A missing file leaves lines_ empty and readable_ true, so the first write creates the file.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        // With readable_ false, every later write is refused, so a file built from nothing never
        // replaces contents that could not be read.
        readable_ = false;
        LogWarning("ini", QStringLiteral("cannot read %1: %2").arg(path_, file.errorString()));
        return;
    }
    parse(file.readAll());
}

IniFile IniFile::FromText(QString name, const QByteArray& text) {
    IniFile file(FromMemory{}, std::move(name));
    file.parse(text);
    return file;
}

void IniFile::parse(QByteArray bytes) {
    // The mark is cut off before decoding so that it does not become part of the first line and
    // hide a section header there. It is kept in bom_ and written back in front.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bom_ = bytes.left(3);
        bytes.remove(0, 3);
    }
    // A single CRLF anywhere makes lines added later end in CRLF; lines read keep their own End.
    if (bytes.contains("\r\n")) newline_ = "\r\n";
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        Line line;
        // The last piece without '\n' gets an empty End. A file ending in '\n' yields no empty
        // last line, because pos then reaches the size.
        if (lf < 0) {
            line.Bytes = bytes.mid(pos);
            pos = bytes.size();
        } else {
            // Only a '\r' right before the '\n' counts as line end; any other '\r' stays in Bytes.
            // lf > pos keeps lf-1 inside this line, including an empty line at position 0.
            const bool cr = lf > pos && bytes[lf - 1] == '\r';
            line.Bytes = bytes.mid(pos, lf - pos - (cr ? 1 : 0));
            line.End = cr ? QByteArray("\r\n") : QByteArray("\n");
            pos = lf + 1;
        }
        line.Text = DecodeText8(
            std::string_view(line.Bytes.constData(), static_cast<std::size_t>(line.Bytes.size())));
        lines_.push_back(std::move(line));
    }
    // Stored numbers are 1-based: the first line is 1.
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const QString t = lines_[i].Text.trimmed();
        QString name, key;
        if (isComment(t) || parseSection(t, &name) || parseKey(t, &key, nullptr)) continue;
        malformed_.append(i + 1);
    }
    if (!malformed_.isEmpty())
        LogWarning("ini", QStringLiteral("%1: %2 malformed line(s) ignored, first at line %3")
                              .arg(path_)
                              .arg(malformed_.size())
                              .arg(malformed_.front()));
}

void IniFile::setLine(int index, const QString& text) {
    Line& line = lines_[index];
    line.Text = text;
    line.Bytes = text.toUtf8();
    // A rewritten last line that had no line end gains newline_, so the saved file then ends in a
    // line break.
    if (line.End.isEmpty()) line.End = newline_;
}

void IniFile::insertLine(int index, const QString& text) {
    // The line before gets a line end if it was the last one without.
    if (index > 0 && lines_[index - 1].End.isEmpty()) lines_[index - 1].End = newline_;
    // Adding at the end first gives the old last line an end, so the two lines are not joined when
    // saved.
    lines_.insert(lines_.begin() + index, Line{text, text.toUtf8(), newline_});
}

IniFile::Found IniFile::find(const QString& sectionName, const QString& keyName) const {
    // Names are trimmed as the file's own names are.
    const QString section = sectionName.trimmed();
    const QString key = keyName.trimmed();
    Found found;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const QString t = lines_[i].Text.trimmed();
        QString name, k;
        if (parseSection(t, &name)) {
            // Only the first matching section is searched. At the next header after it the scan
            // stops, so a key in a later section of the same name is never read or written.
            if (inSection) break;  // the first matching section ends here
            if (sameName(name, section)) {
                inSection = true;
                found.sectionLine = i;
            }
            continue;
        }
        if (!inSection || isComment(t) || !parseKey(t, &k, nullptr)) continue;
        // This follows keys past the match too, so a new key goes after the section's last key and
        // before any comments or blanks that follow. In "[A]", "a=1", ";c", "[B]" it lands between
        // "a=1" and ";c".
        found.lastKeyLine = i;
        if (found.keyLine < 0 && sameName(k, key)) found.keyLine = i;
    }
    return found;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const Found f = find(section, key);
    // A key that is present with an empty value gives an empty text, not the default.
    if (f.keyLine < 0) return defaultValue;
    QString k, value;
    parseKey(lines_[f.keyLine].Text.trimmed(), &k, &value);
    return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const QString text = readString(section, key, QString());
    bool ok = false;
    // Base 10 only, so "0x10", "1.5", an empty text or a number out of int range gives the
    // default.
    const int value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const {
    // An empty key never matches, because parseKey refuses empty keys, so only sectionLine is
    // used.
    return find(section, QString()).sectionLine >= 0;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return find(section, key).keyLine >= 0;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // lastWriteOk_ is cleared so that updateFile reports the refusal too.
    if (!readable_ || inMemory_) {
        lastWriteOk_ = false;
        return false;
    }
    // A line break in a value would start a line of its own (another key
    // or a section header): it is written as a blank.
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    // Only the key is trimmed. A value with outer blanks or matching outer quotes reads back
    // without them.
    const QString line = key.trimmed() + u'=' + flat;
    const Found f = find(section, key);
    if (f.keyLine >= 0) {
        setLine(f.keyLine, line);
    } else if (f.sectionLine >= 0) {
        // When the section holds no key yet, the line goes right after its header.
        const int after = f.lastKeyLine >= 0 ? f.lastKeyLine : f.sectionLine;
        insertLine(after + 1, line);
    } else {
        // A new section is added at the end of the file, with its header and the key on lines of
        // their own.
        insertLine(static_cast<int>(lines_.size()), u'[' + section.trimmed() + u']');
        insertLine(static_cast<int>(lines_.size()), line);
    }
    // lines_ keeps the new value even when saving fails, so later reads see it although the disk
    // does not.
    lastWriteOk_ = save();
    return lastWriteOk_;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

// Each write was saved at once, so there is nothing pending.
bool IniFile::updateFile() { return lastWriteOk_; }

bool IniFile::save() {
    QByteArray bytes = bom_;
    // Each line is written with its own bytes and end, so untouched lines keep their original
    // encoding and line ends.
    for (const Line& line : lines_) bytes += line.Bytes + line.End;
    QString reason;
    if (!WriteWholeFile(path_, bytes, "ini", &reason)) {
        tellWriteFailure(path_, reason);
        return false;
    }
    return true;
}

void SetIniWriteFailureHandler(TIniWriteFailure handler) {
    std::lock_guard<std::mutex> g(gWriteFailureMutex);
    gWriteFailure = std::move(handler);
}
