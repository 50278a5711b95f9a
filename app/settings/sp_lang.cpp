#include "app/settings/sp_lang.h"

#include <QFile>
#include <algorithm>
#include <utility>

#include "app/settings/app_log.h"
#include "app/settings/app_paths.h"
#include "app/settings/ini_file.h"

const QStringList& LanguageCodes() {
    static const QStringList codes = {
        QStringLiteral("ENG"), QStringLiteral("CHT"), QStringLiteral("JPN"), QStringLiteral("DEU"),
        QStringLiteral("ITA"), QStringLiteral("ESP"), QStringLiteral("RUS"), QStringLiteral("FRA")};
    return codes;
}

bool IsLanguageCode(const QString& code) { return LanguageCodes().contains(code); }

namespace {
// The same texts as section "ENG" of the shipped language file (a test
// keeps the two alike).
const std::pair<const char*, const char*> kEnglishMessages[] = {
    {"M_CAN_OPEN_INI_FILE", "The settings file cannot be opened."},
    {"M_BIN_SAVE_FAIL", "Saving failed."},
    {"M_LOG_STOP_LOG_FISRT", "Please stop logging first."},
    {"M_VIEW_SWITCH_TO_OTHER_MODE", "Please stop the continuous capture first."},
    {"M_LOG_SWITCH_TO_OTHER_MODE", "Please stop logging before leaving this page."},
    {"M_LOG_DELETE_LOG_FIRST", "Please delete the current log first."},
    {"M_LOG_RECORD_IS_STOP", "Logging has stopped."},
    {"M_LOG_CAPTURE_ENDED",
     "Logging has stopped: no more samples came from the instrument. The samples taken stay in "
     "the log; Start Log takes the samples left."},
    {"M_DEV_NO_DEVICE_CONNECT_NOW", "No instrument is connected now."},
    {"M_DEV_PUT_SENSOR_ON_RX410", "Please cover the sensor for the dark calibration."},
    {"M_DO_UPDATEFW", "A new firmware is available. Update now?"},
    {"M_INFORMATION", "Information"},
    {"M_VER_NEW_VERSION_DOWNLOAD_IT",
     "A new version of the software is available. Download it now?"},
    {"M_VER_LAUNCH_INSTALLER_AFTER_DOWNLOAD",
     "Please launch the installer when the download has finished. The program closes now."},
    {"M_DEV_CONNECTED", "connected"},
    {"M_SERIAL_NUMBER", "Serial Number"},
    {"M_MODEL", "Model"},
    {"M_START_WAVELENGTH", "Start Wavelength"},
    {"M_END_WAVELENGTH", "End Wavelength"},
    {"M_WARNING", "Warning"},
    {"M_CONFIRMATION", "Confirmation"},
    {"M_DEV_CONNECT_FIRST", "Please connect an instrument first."},
    {"M_DARK_FORM_CAPTION", "Dark Calibration"},
    {"M_DARK_DARK_IN_PROCESS", "Dark Calibration In Process ..."},
    {"M_DARK_DARK_SUCCESS", "Dark calibration succeeded."},
    {"M_DARK_DARK_FAILED", "Dark calibration failed."},
    {"M_DARK_DARK_PROCESS", "Dark Calibration In Process ..."},
    {"M_SET_NOT_A_NUMBER", "not a number. Please correct the value."},
    {"M_ALLOWED_RANGE", "Allowed: %1 to %2."},
    {"M_ALREADY_RUNNING", "Brenvik Lumora is already running."},
    {"M_VIEW_INPUT_POSITIVE_INTEGER", "Please enter a positive number."},
    {"M_WAIT_CAPTURE", "Capturing ..."},
    {"M_WAIT_STOP", "Stopping the capture ..."},
    {"M_WAIT_ANSWERED", "%1: answered"},
    {"M_WAIT_NO_ANSWER", "%1: waiting for its answer"},
};
}  // namespace

QString BuiltInEnglishMessage(const QString& key) {
    for (const auto& [k, text] : kEnglishMessages)
        if (key == QLatin1String(k)) return QString::fromLatin1(text);
    return QString();
}

QStringList BuiltInEnglishKeys() {
    QStringList keys;
    for (const auto& entry : kEnglishMessages) keys << QString::fromLatin1(entry.first);
    return keys;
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
    if (state) *state = found;
    return file;
}

QString AllowedRangeText(const QString& format, const QString& least, const QString& most) {
    const bool usable =
        format.contains(QLatin1String("%1")) && format.contains(QLatin1String("%2"));
    return (usable ? format : BuiltInEnglishMessage(QStringLiteral("M_ALLOWED_RANGE")))
        .arg(least, most);
}

QString LanguageMessage(const IniFile* languageFile, const QString& key, const QString& code) {
    const QString fallback = QString::fromUtf16(kMissingMessageText);
    if (!languageFile) {
        const QString english = BuiltInEnglishMessage(key);
        return english.isNull() ? fallback : english;
    }
    return languageFile->readString(code, key, fallback);
}

QString ReadLanguageSetting(bool* unreadable) {
    if (unreadable) *unreadable = false;
    const QString path = SettingsFilePath();
    if (path.isEmpty()) return QString();
    IniFile settings(path);
    if (!settings.isReadable() && unreadable) *unreadable = true;
    QString code = settings.readString(QStringLiteral("GLOBAL_INFO"), QStringLiteral("LANG"),
                                       QStringLiteral("ENG"));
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
    // A missing language file leaves no file: the messages come in English.
    TLanguageFileState state = TLanguageFileState::Missing;
    file_ = OpenLanguageFile(LanguageFilePath(), &state);
    const bool languageUnreadable = state == TLanguageFileState::Unreadable;
    bool settingsUnreadable = false;
    const QString code = ReadLanguageSetting(&settingsUnreadable);
    if (!code.isEmpty()) code_ = code;
    if (settingsUnreadable || languageUnreadable)
        show(GetMessage(QStringLiteral("M_CAN_OPEN_INI_FILE")));
}

QString TSpLang::GetMessage(const QString& key, QString* text) const {
    const QString value = LanguageMessage(file_.get(), key, code_);
    if (text) *text = value;
    return value;
}
