/*
 * Maps the language file's codes to Qt locale names and keeps at most one qtbase translator
 * installed. InstallQtTranslations always removes the previous translator first, so English, an
 * unknown code or a missing translation file all leave Qt's English texts.
 */
#include "app/settings/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "app/settings/app_log.h"

QString QtLocaleName(const QString& code) {
    static const std::pair<const char*, const char*> kLocales[] = {
        {"CHT", "zh_TW"}, {"JPN", "ja"}, {"DEU", "de"}, {"ITA", "it"},
        {"ESP", "es"},    {"RUS", "ru"}, {"FRA", "fr"}};
    // The match is exact and case-sensitive: "deu" and "ENG" both give an empty name.
    for (const auto& [c, locale] : kLocales)
        if (code == QLatin1String(c)) return QString::fromLatin1(locale);
    return QString();
}

namespace {
std::unique_ptr<QTranslator> gQtTranslator;  // window thread only
}  // namespace

bool InstallQtTranslations(const QString& code, const QString& folder) {
    // The old translator is removed before any check, so a failure below leaves none installed.
    if (gQtTranslator) {
        QCoreApplication::removeTranslator(gQtTranslator.get());
        gQtTranslator.reset();
    }
    const QString locale = QtLocaleName(code);
    // Without an application object nothing can be installed.
    if (locale.isEmpty() || !QCoreApplication::instance()) return false;
    const QString dir =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" holds the texts of the widgets the program uses.
    if (!translator->load(QStringLiteral("qtbase_") + locale, dir)) {
        // Logged only at info level, since English texts remain usable.
        LogInfo("lang", QStringLiteral("no Qt translation for %1 in %2").arg(locale, dir));
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // installTranslator does not take ownership, so gQtTranslator keeps the translator alive while
    // it is installed.
    gQtTranslator = std::move(translator);
    return true;
}
