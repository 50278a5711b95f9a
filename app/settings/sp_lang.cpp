#include "app/settings/sp_lang.h"

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"

const QStringList& LanguageCodes() {
    static const QStringList codes = {QStringLiteral("ENG"), QStringLiteral("CHT"), QStringLiteral("JPN"),
                                      QStringLiteral("DEU"), QStringLiteral("ITA"), QStringLiteral("ESP"),
                                      QStringLiteral("RUS"), QStringLiteral("FRA")};
    return codes;
}

bool IsLanguageCode(const QString& code) { return LanguageCodes().contains(code); }

QString LanguageMessage(const IniFile* languageFile, const QString& key, const QString& code) {
    const QString fallback = QString::fromUtf16(kMissingMessageText);
    if (!languageFile) return fallback;
    return languageFile->readString(code, key, fallback);
}

QString ReadLanguageSetting(bool* unreadable) {
    if (unreadable) *unreadable = false;
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return QString();
    IniFile settings(path);
    if (!settings.isReadable() && unreadable) *unreadable = true;
    QString code = settings.readString(QStringLiteral("GLOBAL_INFO"), QStringLiteral("LANG"), QStringLiteral("ENG"));
    if (!IsLanguageCode(code)) {
        LogWarning("lang", QStringLiteral("unknown language code \"%1\" in %2, using ENG").arg(code, path));
        code = QStringLiteral("ENG");
    }
    return code;
}

TSpLang::TSpLang(TShowMessage showMessage) : code_(QStringLiteral("ENG")), showMessage_(std::move(showMessage)) {
    OpenFiles();
}

void TSpLang::show(const QString& text) const {
    if (showMessage_)
        showMessage_(text);
    else
        LogWarning("lang", text);
}

TSpLang::~TSpLang() = default;

void TSpLang::OpenFiles() {
    // Without a settings folder the language stays "ENG"; the language file
    // beside the executable is read all the same, so that the pages speak
    // the language the main window shows.
    bool unreadable = false;
    const QString code = ReadLanguageSetting(&unreadable);
    if (!code.isEmpty()) code_ = code;
    if (unreadable) show(GetMessage(QStringLiteral("M_CAN_OPEN_INI_FILE")));
    file_ = std::make_unique<IniFile>(LanguageFilePath());
    if (!file_->isReadable()) {
        file_.reset();
        show(GetMessage(QStringLiteral("M_CAN_OPEN_INI_FILE")));
    }
}

QString TSpLang::GetMessage(const QString& key, QString* text) const {
    const QString value = LanguageMessage(file_.get(), key, code_);
    if (text) *text = value;
    return value;
}
