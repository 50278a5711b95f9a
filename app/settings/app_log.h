// The application's logger: levels, a module prefix per line, standard
// error. Quiet by default (errors and warnings only); the command line
// raises it.
#pragma once

#include <QString>

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

void SetLogLevel(LogLevel level);
LogLevel CurrentLogLevel();
void LogMessage(LogLevel level, const char* module, const QString& text);
inline void LogError(const char* module, const QString& text) {
    LogMessage(LogLevel::Error, module, text);
}
inline void LogWarning(const char* module, const QString& text) {
    LogMessage(LogLevel::Warning, module, text);
}
inline void LogInfo(const char* module, const QString& text) {
    LogMessage(LogLevel::Info, module, text);
}
inline void LogDebug(const char* module, const QString& text) {
    LogMessage(LogLevel::Debug, module, text);
}

// A value from outside (a settings value, an argument, a model name) as a
// log line quotes it: in double quotes, cut after kLogQuoteChars characters
// with its full length named, so a huge value never fills the log.
inline constexpr int kLogQuoteChars = 80;
QString LogQuoted(const QString& value);
