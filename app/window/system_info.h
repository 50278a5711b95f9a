// The system facts the about page shows, from a source that tests replace.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

struct TSystemFacts {
    QSize Screen;                 // primary screen in pixels
    double TotalMemoryBytes = 0;  // physical memory
    bool VersionKnown = false;    // false: "Unable to get OS Version Info"
    QString Description;          // one line: distribution, kernel, architecture
    QString Architecture;         // "IntelX86", "IntelX64" or empty (others)
    QString Platform;             // "Windows", "MacOS" or empty (others)
    int Build = 0;
    int Major = 0;
    int Minor = 0;
    int ServicePackMajor = 0;
    int ServicePackMinor = 0;
};

class TSystemInfoSource {
public:
    virtual ~TSystemInfoSource() = default;
    virtual TSystemFacts Facts() = 0;
};

// The running system (distribution from os-release, kernel from uname,
// memory from /proc/meminfo, the primary screen).
TSystemInfoSource& LinuxSystemInfo();
// Builds the Linux facts from the texts (used by LinuxSystemInfo).
TSystemFacts LinuxFactsFrom(const QByteArray& osRelease, const QByteArray& meminfo,
                            const QString& kernelRelease, const QString& machine, QSize screen);

// "#,###,###" of a whole number (empty for 0).
QString GroupedNumber(double value);
// The lines of the about page's system memo.
QStringList AboutSystemLines(const TSystemFacts& facts);
