// Fuzz target: the settings INI reader (IniFile), as the program reads
// "tivon.ini" and the language file: the input is the file. Looks up keys
// the program reads; writes the values of the file's first keys back as
// they were read and one value with a line break, and checks that each reads
// back, from the same object and from the file read again.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/settings/app_log.h"
#include "app/settings/ini_file.h"
#include "app/store/text8_decode.h"
#include "fuzz_support.h"

namespace {

// In memory where the system offers it: every write of the file is synced
// to its disk, which on a real disk costs more than all the rest.
QString scratchFile() {
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/lumora-fuzz-ini-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/lumora-fuzz-ini-XXXXXX"));
    if (!dir.isValid()) std::abort();
    return dir.filePath(QStringLiteral("tivon.ini"));
}

struct TKey {
    QString Section;
    QString Key;
};

// The section and key names of the first key lines of the file, as the file
// names them (a key before any section header is left out).
std::vector<TKey> firstKeys(const QByteArray& bytes, std::size_t most) {
    std::vector<TKey> keys;
    QString section;
    bool inSection = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        if (keys.size() >= most) break;
        const QString t =
            DecodeText8(std::string_view(raw.constData(), static_cast<std::size_t>(raw.size())))
                .trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            if (close < 0) continue;
            section = t.mid(1, close - 1).trimmed();
            inSection = true;
            continue;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (!inSection || t.startsWith(u';') || eq <= 0) continue;
        const QString key = t.left(eq).trimmed();
        if (!key.isEmpty()) keys.push_back({section, key});
    }
    return keys;
}

// Aborts unless the key reads as value from ini and from the file read
// again.
void expectValue(const IniFile& ini, const QString& path, const TKey& k, const QString& value) {
    const QString missing = QStringLiteral("\u0001missing");
    const QString now = ini.readString(k.Section, k.Key, missing);
    const QString again = IniFile(path).readString(k.Section, k.Key, missing);
    if (now != value || again != value)
        FuzzRoundTripFailed("a value written reads back otherwise", value.toStdString(),
                            (now != value ? now : again).toStdString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = [] {
        SetLogLevel(LogLevel::Error);  // malformed lines are logged as warnings
        return scratchFile();
    }();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    IniFile ini(path);
    if (ini.isReadable()) FuzzAccepted();
    for (const QString& section : {QStringLiteral("LOG_INFO"), QStringLiteral("BASIC_INFO"),
                                   QStringLiteral("FRVIEW_SPLITTER"), QStringLiteral("ENG")}) {
        ini.sectionExists(section);
        ini.readString(section, QStringLiteral("COLUMN1"), QStringLiteral("x"));
        ini.readInteger(section, QStringLiteral("COLUMN2"), 7);
    }
    for (const int line : ini.malformedLines())
        if (line < 1) std::abort();
    // What was read is written back and reads the same (a value read is one
    // line, but may hold a lone CR, which is written as a blank).
    for (const TKey& k : firstKeys(
             QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), 4)) {
        if (!ini.valueExists(k.Section, k.Key)) continue;
        const QString value = ini.readString(k.Section, k.Key, QString());
        if (!ini.writeString(k.Section, k.Key, value)) return 0;
        expectValue(ini, path, k, QString(value).replace(u'\r', u' '));
    }
    // A value with a line break is written as one line and reads back with
    // blanks in its place.
    const TKey column{QStringLiteral("LOG_INFO"), QStringLiteral("COLUMN1")};
    if (!ini.writeString(column.Section, column.Key, QStringLiteral("a\r\nb"))) return 0;
    expectValue(ini, path, column, QStringLiteral("a  b"));
    return 0;
}
