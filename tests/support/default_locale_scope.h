// The default locale (the number format QLocale() gives) set for one scope
// and put back after it: tests run under a comma system and a dot system in
// one process, needing no locale of the machine.
#pragma once

#include <QLocale>

class TDefaultLocaleScope {
public:
    explicit TDefaultLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TDefaultLocaleScope() { QLocale::setDefault(before_); }
    TDefaultLocaleScope(const TDefaultLocaleScope&) = delete;
    TDefaultLocaleScope& operator=(const TDefaultLocaleScope&) = delete;

private:
    QLocale before_;
};
