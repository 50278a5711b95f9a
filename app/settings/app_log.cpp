/*
 * Writes log lines to standard error, filtered by a level that any thread may change, with one
 * lock so that lines stay whole.
 */
#include "app/settings/app_log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
// Holds the enum's number. A message passes when its number is at most this value, so at Warning
// (1) errors and warnings are written and Info (2) and Debug (3) are dropped.
std::atomic<int> gLevel{static_cast<int>(LogLevel::Warning)};
std::mutex gWriteMutex;  // guards stderr so lines of two threads do not mix
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error:
            return "error";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Info:
            return "info";
        case LogLevel::Debug:
            return "debug";
    }
    // Reached only for a value outside the four named levels, such as one cast from another
    // number.
    return "?";
}
}  // namespace

void SetLogLevel(LogLevel level) { gLevel = static_cast<int>(level); }
LogLevel CurrentLogLevel() { return static_cast<LogLevel>(gLevel.load()); }

void LogMessage(LogLevel level, const char* module, const QString& text) {
    if (static_cast<int>(level) > gLevel.load()) return;
    // The text is converted before the lock is taken, so the lock covers only the write and the
    // flush.
    const QByteArray bytes = text.toUtf8();
    std::lock_guard<std::mutex> guard(gWriteMutex);
    std::fprintf(stderr, "lumora %s [%s] %s\n", levelName(level), module, bytes.constData());
    std::fflush(stderr);
}

QString LogQuoted(const QString& value) {
    // With the limit of 80, a 100-character value becomes its first 80 characters followed by
    // ...\" (100 characters); a value of 80 or fewer characters is quoted whole.
    if (value.size() <= kLogQuoteChars) return u'"' + value + u'"';
    return u'"' + value.left(kLogQuoteChars) +
           QStringLiteral("...\" (%1 characters)").arg(value.size());
}
