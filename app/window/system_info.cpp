/*
 * Gathers the system facts the about page shows on Linux and turns any source's facts into that
 * page's lines. LinuxFactsFrom parses the texts of os-release and meminfo together with uname's
 * release and machine, so that tests can feed it text instead of the running system.
 * TLinuxSystemInfo reads those sources and passes them in, and LinuxSystemInfo hands out one
 * shared instance. AboutSystemLines then formats the facts, with GroupedNumber for the memory
 * figure.
 */
#include "app/window/system_info.h"

#include <sys/utsname.h>

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>

TSystemFacts LinuxFactsFrom(const QByteArray& osRelease, const QByteArray& meminfo,
                            const QString& kernel, const QString& machine, QSize screen) {
    TSystemFacts f;
    f.Screen = screen;
    // Takes the figure after "MemTotal:" in kB and turns it into bytes, so 16384000 gives
    // 16777216000; a later MemTotal line overrides an earlier one, and an unparsable one leaves 0.
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemTotal:")) continue;
        const QList<QByteArray> parts = line.mid(9).simplified().split(' ');
        bool ok = false;
        const qulonglong kb = parts.value(0).toULongLong(&ok);
        if (ok) f.TotalMemoryBytes = static_cast<double>(kb) * 1024.0;
    }
    QString distribution;
    for (const QByteArray& line : osRelease.split('\n')) {
        if (!line.startsWith("PRETTY_NAME=")) continue;
        // Strips one pair of enclosing quotes, so PRETTY_NAME="Debian" gives Debian; the last such
        // line wins, and without one the name falls back to "Linux".
        distribution = QString::fromUtf8(line.mid(12)).trimmed();
        if (distribution.size() >= 2 && distribution.startsWith(QLatin1Char('"')) &&
            distribution.endsWith(QLatin1Char('"')))
            distribution = distribution.mid(1, distribution.size() - 2);
    }
    if (distribution.isEmpty()) distribution = QStringLiteral("Linux");
    // "5.15.90-generic" gives 5, 15 and 90; "5.15-rc1" gives a build of 0, since the missing third
    // capture is empty and converts to 0.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?")).match(kernel);
    // Without a parsable release VersionKnown stays false and Description and Architecture stay
    // empty, while memory and screen are already set.
    if (kernel.isEmpty() || !m.hasMatch()) return f;
    f.VersionKnown = true;
    f.Major = m.captured(1).toInt();
    f.Minor = m.captured(2).toInt();
    f.Build = m.captured(3).toInt();
    const bool x64 = machine == QLatin1String("x86_64");
    // i386 to i686 count as IntelX86; any other machine, such as aarch64, leaves Architecture
    // empty so that line is left out. Platform is never set here, so neither the platform line nor
    // the service pack line appears.
    const bool x86 = QRegularExpression(QStringLiteral("^i[3-6]86$")).match(machine).hasMatch();
    f.Architecture = x64   ? QStringLiteral("IntelX64")
                     : x86 ? QStringLiteral("IntelX86")
                           : QString();
    f.Description = QStringLiteral("%1 (Linux %2, %3)").arg(distribution, kernel, machine);
    return f;
}

namespace {
class TLinuxSystemInfo final : public TSystemInfoSource {
public:
    TSystemFacts Facts() override {
        // An unreadable file gives empty bytes, which parse to the defaults.
        auto read = [](const char* path) {
            QFile file(QString::fromLatin1(path));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QString release, machine;
        utsname u{};
        if (uname(&u) == 0) {
            release = QString::fromLocal8Bit(u.release);
            machine = QString::fromLocal8Bit(u.machine);
        }
        QSize screen;
        // Without a GUI application the screen stays an invalid QSize, shown as "-1 x -1".
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
            app && app->primaryScreen())
            screen = app->primaryScreen()->size();
        return LinuxFactsFrom(read("/etc/os-release"), read("/proc/meminfo"), release, machine,
                              screen);
    }
};
}  // namespace

TSystemInfoSource& LinuxSystemInfo() {
    // Built on the first call and shared by all later callers.
    static TLinuxSystemInfo source;
    return source;
}

QString GroupedNumber(double value) {
    // Rounds to a whole number first; 0, NaN and infinities give an empty string, so no memory
    // figure reads "Total Memory:   KB". 1234567.4 gives "1,234,567", and -1234 gives "-1,234".
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded == 0) return QString();
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    // Inserts a comma every three digits from the right and stops before index 0, so no comma
    // leads: "1234567" gets one at 4, then at 1.
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return rounded < 0 ? QStringLiteral("-") + digits : digits;
}

QStringList AboutSystemLines(const TSystemFacts& f) {
    QStringList lines;
    lines << QStringLiteral("Resolution:  %1 x %2").arg(f.Screen.width()).arg(f.Screen.height());
    lines << QStringLiteral("Total Memory:  %1 KB").arg(GroupedNumber(f.TotalMemoryBytes / 1024.0));
    if (!f.VersionKnown) {
        lines << QStringLiteral("Unable to get OS Version Info");
        return lines;
    }
    lines << f.Description;
    if (!f.Architecture.isEmpty()) lines << QStringLiteral("Architecture: ") + f.Architecture;
    if (!f.Platform.isEmpty()) lines << QStringLiteral("Platform: ") + f.Platform;
    // Only what the system has: Linux has no service packs (its build is
    // the kernel's third number).
    lines << QStringLiteral("Build: %1").arg(f.Build);
    lines << QStringLiteral("Major: %1 / Minor: %2").arg(f.Major).arg(f.Minor);
    if (f.Platform == QLatin1String("Windows"))
        lines << QStringLiteral("Service Pack - Major: %1 / Minor: %2")
                     .arg(f.ServicePackMajor)
                     .arg(f.ServicePackMinor);
    return lines;
}
