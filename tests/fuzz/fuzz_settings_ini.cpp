// Fuzz target: the settings INI reader (IniFile), as the program reads
// "tivon.ini" and the language file: the input is the file. Looks up keys
// the program reads, then writes one key and checks that it reads back, from
// the same object and from the file read again.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/settings/app_log.h"
#include "app/settings/ini_file.h"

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
    for (const QString& section : {QStringLiteral("LOG_INFO"), QStringLiteral("BASIC_INFO"),
                                   QStringLiteral("FRVIEW_SPLITTER"), QStringLiteral("ENG")}) {
        ini.sectionExists(section);
        ini.readString(section, QStringLiteral("COLUMN1"), QStringLiteral("x"));
        ini.readInteger(section, QStringLiteral("COLUMN2"), 7);
    }
    for (const int line : ini.malformedLines())
        if (line < 1) std::abort();
    // A value with a line break is written as one line and reads back with
    // blanks in its place.
    const QString value = QStringLiteral("a\r\nb");
    const QString flat = QStringLiteral("a  b");
    if (!ini.writeString(QStringLiteral("LOG_INFO"), QStringLiteral("COLUMN1"), value)) return 0;
    if (ini.readString(QStringLiteral("LOG_INFO"), QStringLiteral("COLUMN1"), QString()) != flat)
        std::abort();
    const IniFile again(path);
    if (again.readString(QStringLiteral("LOG_INFO"), QStringLiteral("COLUMN1"), QString()) != flat)
        std::abort();
    return 0;
}
