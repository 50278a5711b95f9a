/*
 * Loads the program's language texts and looks up messages by key in the section of the current
 * language code. OpenLanguageFile reads the language file; when that fails, a copy of the built-in
 * file takes its place. The built-in file repeats the shipped English section under every language
 * code and is built once, on first use. TSpLang opens the language file first and then reads LANG
 * from the settings file. When either file could not be read, it shows "M_CAN_OPEN_INI_FILE"
 * through its callback, or logs it when there is no callback.
 */
#include "app/settings/sp_lang.h"

#include <QFile>
#include <algorithm>
#include <utility>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/english_texts.h"
#include "app/settings/ini_file.h"

// A function-local static, built once and shared by every caller. Its order is also the order of
// the sections in the built-in file.
const QStringList& LanguageCodes() {
    static const QStringList codes = {
        QStringLiteral("ENG"), QStringLiteral("CHT"), QStringLiteral("JPN"), QStringLiteral("DEU"),
        QStringLiteral("ITA"), QStringLiteral("ESP"), QStringLiteral("RUS"), QStringLiteral("FRA")};
    return codes;
}

bool IsLanguageCode(const QString& code) { return LanguageCodes().contains(code); }

const IniFile& BuiltInLanguageFile() {
    // The English section under every language code: without a language
    // file each language shows the English texts.
    static const IniFile file = [] {
        const std::string_view section = ShippedEnglishSection();
        // The section is copied into a QByteArray so it can be appended to the INI text.
        const QByteArray english(section.data(), static_cast<qsizetype>(section.size()));
        QByteArray text;
        // Each code gives "[CODE]\n" followed by the English body and a newline. For ENG then CHT
        // that is "[ENG]\n<english>\n[CHT]\n<english>\n". The added '\n' keeps each next header on
        // a line of its own even when the body has no final newline.
        for (const QString& code : LanguageCodes())
            text += '[' + code.toLatin1() + "]\n" + english + '\n';
        return IniFile::FromText(QStringLiteral("(built-in English texts)"), text);
    }();
    return file;
}

QString BuiltInEnglishMessage(const QString& key) {
    // The default is a null QString, so a key the English section lacks gives a null text.
    return BuiltInLanguageFile().readString(QStringLiteral("ENG"), key, QString());
}

QString MissingLanguageFileText(const QString& path) {
    return QStringLiteral(
               "The language file was not found:\n%1\nThe program shows its English texts.")
        .arg(path);
}

QString LanguageFileWithoutTextsText(const QString& path) {
    return QStringLiteral(
               "The language file holds no texts:\n%1\nThe program shows its English texts.")
        .arg(path);
}

std::unique_ptr<IniFile> OpenLanguageFile(const QString& path, TLanguageFileState* state) {
    // The state starts at Loaded and is downgraded in order: the file is missing, it cannot be
    // read, or it has no section named by any language code.
    TLanguageFileState found = TLanguageFileState::Loaded;
    std::unique_ptr<IniFile> file;
    if (!QFile::exists(path)) {
        found = TLanguageFileState::Missing;
    } else {
        file = std::make_unique<IniFile>(path);
        if (!file->isReadable()) {
            found = TLanguageFileState::Unreadable;
            file.reset();
        } else if (std::none_of(LanguageCodes().begin(), LanguageCodes().end(),
                                [&](const QString& code) { return file->sectionExists(code); })) {
            found = TLanguageFileState::NoTexts;
            file.reset();
        }
    }
    // The state is written before the substitute is made, so the caller learns why the English
    // texts are in use.
    if (state) *state = found;
    // The result is never null: each failure gets its own IniFile copy of the built-in file.
    if (!file) file = std::make_unique<IniFile>(BuiltInLanguageFile());
    return file;
}

QString AllowedRangeText(const QString& format, const QString& least, const QString& most) {
    // Both placeholders are required. With format "from %1 to %2", least "0" and most "100", the
    // result is "from 0 to 100". A format with no "%2", such as the missing-key text, falls back
    // to the built-in English "M_ALLOWED_RANGE".
    const bool usable =
        format.contains(QLatin1String("%1")) && format.contains(QLatin1String("%2"));
    return (usable ? format : BuiltInEnglishMessage(QStringLiteral("M_ALLOWED_RANGE")))
        .arg(least, most);
}

QString LanguageMessage(const IniFile* languageFile, const QString& key, const QString& code) {
    const IniFile& file = languageFile ? *languageFile : BuiltInLanguageFile();
    // A key absent from the section gives kMissingMessageText rather than an empty string, so the
    // gap shows on screen.
    return file.readString(code, key, QString::fromUtf16(kMissingMessageText));
}

QString ReadLanguageSetting(bool* unreadable) {
    if (unreadable) *unreadable = false;
    const QString path = SettingsFilePath();
    // An empty result tells TSpLang to keep its current code.
    if (path.isEmpty()) return QString();
    IniFile settings(path);
    // The flag only reports the failure; reading goes on with the default "ENG".
    if (!settings.isReadable() && unreadable) *unreadable = true;
    QString code = settings.readString(QStringLiteral("GLOBAL_INFO"), QStringLiteral("LANG"),
                                       QStringLiteral("ENG"));
    // A stored code such as "KOR", which is not in LanguageCodes, is logged and replaced by "ENG".
    if (!IsLanguageCode(code)) {
        LogWarning(
            "lang",
            QStringLiteral("unknown language code %1 in %2, using ENG").arg(LogQuoted(code), path));
        code = QStringLiteral("ENG");
    }
    return code;
}

TSpLang::TSpLang(TShowMessage showMessage)
    : code_(QStringLiteral("ENG")), showMessage_(std::move(showMessage)) {
    OpenFiles();
}

// Without a callback, the text goes only to the log under "lang".
void TSpLang::show(const QString& text) const {
    if (showMessage_)
        showMessage_(text);
    else
        LogWarning("lang", text);
}

TSpLang::~TSpLang() = default;

void TSpLang::OpenFiles() {
    // The language file comes first, so that a message about the settings
    // file is shown in its texts. Without a settings folder the language
    // stays "ENG"; the language file beside the executable is read all the
    // same, so that the pages speak the language the main window shows.
    // Without a usable language file the texts are the built-in English ones.
    TLanguageFileState state = TLanguageFileState::Missing;
    // Of the four states, only Unreadable leads to the message; Missing and NoTexts quietly fall
    // back to English.
    file_ = OpenLanguageFile(LanguageFilePath(), &state);
    const bool languageUnreadable = state == TLanguageFileState::Unreadable;
    bool settingsUnreadable = false;
    const QString code = ReadLanguageSetting(&settingsUnreadable);
    // An empty code from ReadLanguageSetting keeps the "ENG" set by the constructor.
    if (!code.isEmpty()) code_ = code;
    if (settingsUnreadable || languageUnreadable)
        show(GetMessage(QStringLiteral("M_CAN_OPEN_INI_FILE")));
}

QString TSpLang::GetMessage(const QString& key, QString* text) const {
    // file_ is set by OpenFiles; LanguageMessage would use the built-in texts if it were null.
    const QString value = LanguageMessage(file_.get(), key, code_);
    if (text) *text = value;
    return value;
}
