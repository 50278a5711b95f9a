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
    {"M_LOG_STOP_LOG_FISRT", "Please stop logging first."},
    {"M_VIEW_SWITCH_TO_OTHER_MODE", "Please stop the continuous capture first."},
    {"M_LOG_SWITCH_TO_OTHER_MODE", "Please stop logging before leaving this page."},
    {"M_LOG_DELETE_LOG_FIRST", "Please delete the current log first."},
    {"M_LOG_DELETE_UNSAVED",
     "The log holds samples that were not saved. Delete the log and its temporary file?"},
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
    {"M_DEV_CONNECT_FIRST", "Please connect an instrument first."},
    {"M_DEV_NOT_IN_EDITION",
     "These instruments are not supported by this edition of the program and are not listed:"},
    {"M_DARK_FORM_CAPTION", "Dark Calibration"},
    {"M_DARK_DARK_IN_PROCESS", "Dark Calibration In Process ..."},
    {"M_DARK_DARK_SUCCESS", "Dark calibration succeeded."},
    {"M_DARK_DARK_FAILED", "Dark calibration failed."},
    {"M_DARK_DARK_PROCESS", "Dark Calibration In Process ..."},
    {"M_CAPTURE_FAILED", "The capture failed. The previous measurement is kept."},
    {"M_CAPTURE_NO_ANSWER",
     "The instrument did not answer in time. The previous measurement is kept."},
    {"M_CAPTURE_BUSY",
     "The instrument is still busy with an earlier capture. The previous measurement is kept."},
    {"M_VIEW_WRONG_EXPORE_TIME", "The exposure time is out of range."},
    {"M_BIN_SAVE_FAIL", "Saving failed."},
    {"M_BIN_SAVE_DONE", "Saved."},
    {"M_LOG_LOAD_WRONG_FILE", "The file is not a measurement file."},
    {"M_WORKBOOK_TOO_LARGE",
     "The workbook holds more text than can be read (over 64 MB once decoded); it was not loaded."},
    {"M_LOG_LOAD_SUCCESS", "The log file was loaded."},
    {"M_LOG_LOAD_LAST_ROW_CUT",
     "The log file was loaded. Its last row was cut short (the file was not written to its end) "
     "and is left out."},
    {"M_LOG_LOAD_NO_SAMPLES", "The log file holds no samples: nothing was loaded."},
    {"M_LOG_NO_RECORD_TO_SAVE", "There is no record to save."},
    {"M_LOG_TEMP_FILE_WRITE_FAIL",
     "A line could not be written to the temporary file (logging goes on, the samples stay in the "
     "log):"},
    {"M_FILE_VALUE_NOT_FINITE",
     "A value is not a number or is infinite (NaN, INF): no file could give it back, so it was not "
     "written."},
    {"M_LOG_INPUT_INTERGER_GREATER_ONE",
     "Please enter a whole number greater than zero (an interval of at least 100 ms)."},
    {"M_CONFIRMATION", "Confirmation"},
    {"M_VIEW_CLOSE_UNSAVED",
     "%1 captured measurement(s) are not saved and will be lost. Close anyway?"},
    {"M_BIN_SAVE_OVERWRITE", "Overwrite"},
    {"M_BIN_USE_EMPTY_NAME", "Please enter a bin name."},
    {"M_BIN_USE_REPEAT_NAME", "A bin of this name already exists."},
    {"M_BIN_POINT_OVERLAP", "The new bin overlaps an existing bin."},
    {"M_BIN_DATA_NO_FLOAT", "Each corner must be a number not above 1."},
    {"M_BIN_ADD_POINT_SUCCESS", "The bin was added."},
    {"M_BIN_DEL_NO_NAME", "No bin has this name."},
    {"M_BIN_POINT_MOD_OVERLAP", "The changed bin overlaps another bin."},
    {"M_BIN_DATA_MOD_NO_FLOAT", "Each corner of the changed bin must be a number not above 1."},
    {"M_BIN_MOD_POINT_SUCCESS", "The bin was changed."},
    {"M_BIN_DEL_POINT_SUCCESS", "The ticked bins were removed."},
    {"M_BIN_POINT_NOT_CONVEX", "The four corners must enclose a convex area."},
    {"M_ELPS_USE_EMPTY_NAME", "Please enter an ellipse name."},
    {"M_ELPS_USE_REPEAT_NAME", "An ellipse of this name already exists."},
    {"M_ELPS_ADD_POINT_SUCCESS", "The ellipse was added."},
    {"M_ELPS_POINT_MOD_OVERLAP", "Another ellipse has the same centre."},
    {"M_ELPS_DATA_NO_FLOAT", "x, y, a, b and the angle must be numbers."},
    {"M_ELPS_XY_DATA_ERROR", "x and y must lie between 0 and 1."},
    {"M_ELPS_AB_DATA_ERROR", "a and b must be above 0 and not above 1."},
    {"M_ELPS_ANGLE_DATA_ERROR", "The angle must lie between 0 and 360."},
    {"M_ELPS_CENTRE_KEPT",
     "The bin file keeps a centre with three decimals: it is stored as x %1, y %2."},
    {"M_ELPS_NAME_NONEXIST_NAME", "No ellipse has this name."},
    {"M_ELPS_MOD_POINT_SUCCESS", "The ellipse was changed."},
    {"M_ELPS_DEL_NO_NAME", "No ellipse has this name."},
    {"M_ELPS_DEL_POINT_SUCCESS", "The ticked ellipses were removed."},
    {"M_CHK_INPUT_NUMBERS", "Please enter a whole number"},
    {"M_CHK_INPUT_TITLE", "Please enter a title"},
    {"M_BIN_GET_NOTHING", "No BIN"},
    {"M_BIN_NO_BIN_SAVE", "There is no bin table to save."},
    {"M_CK_CAN_NOT_OPEN_EXCEL", "The file holds no bin table."},
    {"M_CHK_CLICK_TERM_LOCK", "Please lock the terms before capturing."},
    {"M_CHK_MIN_MUST_LESS_MAX", "Every minimum must be less than its maximum."},
    {"M_CHK_MAX_MUST_MORETHAN_MIN", "Every maximum must be greater than its minimum."},
    {"M_DEV_WAIT_FOR_RESULT_TO_SAVE", "Please wait until the result is ready, then save."},
    {"M_SETUP_CHICK_LEFT_WINDOW", "Please click a quantity in the left list first."},
    {"M_SETUP_CHICK_RIGHT_WINDOW", "Please click a row in the right list first."},
    {"M_SETUP_ITEM_ALREADY_EXIST", "This quantity is already chosen."},
    {"M_SETUP_ITEM_ALREADY_FISRT", "This row is already the first."},
    {"M_SETUP_ITEM_ALREADY_LAST", "This row is already the last."},
    {"M_SET_NOT_A_NUMBER", "not a number. Please correct the value."},
    {"M_SET_OUT_OF_RANGE", "out of range. Please correct the value."},
    {"M_ALLOWED_RANGE", "Allowed: %1 to %2."},
    {"M_ALREADY_RUNNING", "Brenvik Lumora is already running."},
    {"M_PFD_RANGE_NOT_A_NUMBER", "Please enter the wavelengths as whole numbers in nm."},
    {"M_VIEW_INPUT_POSITIVE_INTEGER", "Please enter a positive number."},
    {"M_VIEW_REMOVE_ITEM", "The selected measurement will be removed. Continue?"},
    {"M_VIEW_NO_DATA_REMOVE", "There is no data to remove."},
    {"M_VIEW_NO_DATA_SELECTED", "No data is selected."},
    {"M_VIEW_REMOVE_SELECTED_ITEMS", "The selected measurements will be removed. Continue?"},
    {"M_VIEW_REMOVE_ALL_ITEMS", "All measurements will be removed. Continue?"},
    {"M_VIEW_SAVE_SELECTED_ITEMS", "The selected measurements will be saved. Continue?"},
    {"M_VIEW_SAVE_ALL_ITEMS", "All measurements will be saved. Continue?"},
    {"M_DO_ALLREPORT_SET", "Use one report setting for all reports?"},
    {"M_FORM_PROCESS", "Processing ..."},
    {"M_WAIT_CAPTURE", "Capturing ..."},
    {"M_WAIT_STOP", "Stopping the capture ..."},
    {"M_WAIT_ANSWERED", "%1: answered"},
    {"M_WAIT_NO_ANSWER", "%1: waiting for its answer"},
    {"M_ELPS_SAVE_FAIL", "Saving failed."},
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
