// INI files with the profile semantics of the settings and language files:
// sections and keys compare without regard to case, the first occurrence of
// a section or key wins, blanks around names and values are trimmed, lines
// starting with ';' are comments, a value in matching quotes loses them.
// Writing keeps every other line of the file byte for byte (its encoding and
// line end included) and replaces the file atomically. Lines are read as
// UTF-8, bytes that are not valid UTF-8 as Windows-1252; lines the program
// writes are UTF-8.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

// Told of every failed write of an IniFile (the file's path and the
// system's reason); the main window shows it. Without one (the default) a
// failure is only logged.
using TIniWriteFailure = std::function<void(const QString& path, const QString& reason)>;
void SetIniWriteFailureHandler(TIniWriteFailure handler);

class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty file.
    explicit IniFile(QString path);
    // A file read from `text` instead of from disk; `name` stands for its
    // path in messages. It is never written (every write fails).
    static IniFile FromText(QString name, const QByteArray& text);

    const QString& fileName() const { return path_; }
    // False when the file exists but could not be read (it then reads as
    // empty and is never written, so nothing on disk is lost).
    bool isReadable() const { return readable_; }

    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // The value as a decimal integer; the default when the key is missing or
    // its value is not a whole number in range.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;

    // Sets the key (replacing its first occurrence, else adding it at the end
    // of the section, else adding the section at the end of the file) and
    // writes the file. Section and key are trimmed as on look-up. Line breaks
    // in the value are written as blanks. False when the file could not be
    // written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    // Writes pending changes; every write is already on disk, so this only
    // reports whether the last write succeeded.
    bool updateFile();

    // Line numbers (1-based) of lines that are neither blank, comment,
    // section header nor key=value; kept in the file, ignored for look-ups.
    const QList<int>& malformedLines() const { return malformed_; }

private:
    struct FromMemory {};
    IniFile(FromMemory, QString name) : path_(std::move(name)), inMemory_(true) {}
    void parse(QByteArray bytes);

    struct Found {
        int sectionLine = -1;  // header line of the first matching section
        int keyLine = -1;      // first matching key line within that section
        int lastKeyLine = -1;  // last key=value line of the section
    };
    Found find(const QString& sectionName, const QString& keyName) const;
    bool save();

    // One line of the file: its text as read, and its bytes and line end
    // exactly as they stand in the file (written back unchanged).
    struct Line {
        QString Text;
        QByteArray Bytes;
        QByteArray End;  // "\r\n", "\n", or empty for a last line without one
    };
    void setLine(int index, const QString& text);
    void insertLine(int index, const QString& text);

    QString path_;
    QByteArray bom_;  // a leading UTF-8 byte-order mark, kept
    std::vector<Line> lines_;
    QByteArray newline_ = "\n";
    QList<int> malformed_;
    bool readable_ = true;
    bool inMemory_ = false;  // read from a text, never written
    bool lastWriteOk_ = true;
};
