// Language texts: the language file beside the executable (one section per
// language code), the message look-up by key and the language holder that
// the pages use for their messages.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class IniFile;

// The language codes, in the order the settings dialog offers them.
const QStringList& LanguageCodes();
bool IsLanguageCode(const QString& code);

// Text of a missing message key.
inline constexpr char16_t kMissingMessageText[] = u"Put Right Message Here";

// The English texts the program carries: section "ENG" of the shipped
// language file (app/settings/english_texts.h), read under every language
// code, so that without a language file each language shows them. Captions
// and hints are in it as well as the messages.
const IniFile& BuiltInLanguageFile();

// The value of `key` in section `code` of the language file (null: the
// built-in English texts), or "Put Right Message Here". Returned unchanged.
QString LanguageMessage(const IniFile* languageFile, const QString& key, const QString& code);

// The built-in English text of `key`; a null text for a key the English
// section lacks.
QString BuiltInEnglishMessage(const QString& key);

// The message shown when no language file is found at `path` (English:
// there are no texts to show it in another language).
QString MissingLanguageFileText(const QString& path);

// The message shown when the language file at `path` holds no texts (it is
// empty, or holds bytes that are no language file); English, as above.
QString LanguageFileWithoutTextsText(const QString& path);

// What OpenLanguageFile found.
enum class TLanguageFileState { Loaded, Missing, Unreadable, NoTexts };
// Opens the language file at `path`; when it is missing, cannot be read,
// or holds no section of a language code, a copy of the built-in English
// texts (BuiltInLanguageFile) takes its place, and `state` says which.
std::unique_ptr<IniFile> OpenLanguageFile(const QString& path, TLanguageFileState* state);
// The allowed range of a value, "%1" and "%2" of the message "M_ALLOWED_RANGE"
// (`format`, as looked up) filled with `least` and `most`; the English text
// when the language file gives no usable format.
QString AllowedRangeText(const QString& format, const QString& least, const QString& most);

// Reads "LANG" of "GLOBAL_INFO" from the settings file (default "ENG"). A
// code that names no language is logged and read as "ENG". Empty when the
// settings folder cannot be determined. `unreadable` is set when the
// settings file exists but cannot be read.
QString ReadLanguageSetting(bool* unreadable = nullptr);

// How the language holder shows a message (the main window hands its
// message boxes); without one the message is only logged.
using TShowMessage = std::function<void(const QString& text)>;

// The pages' language holder.
class TSpLang {
public:
    // Language code "ENG", then OpenFiles; messages go to showMessage.
    explicit TSpLang(TShowMessage showMessage = {});
    ~TSpLang();
    TSpLang(const TSpLang&) = delete;
    TSpLang& operator=(const TSpLang&) = delete;

    // Opens the language file and reads the language setting; shows
    // "M_CAN_OPEN_INI_FILE" (from the language file when it could be read,
    // else in English) when a file cannot be read.
    void OpenFiles();
    // The value of the key in the current language, else
    // "Put Right Message Here"; also stored into `text` when given.
    QString GetMessage(const QString& key, QString* text = nullptr) const;

    const QString& LanguageCode() const { return code_; }
    void SetLanguageCode(const QString& code) { code_ = code; }
    // The language file, or the built-in English texts in its place.
    const IniFile* LanguageFile() const { return file_.get(); }

private:
    void show(const QString& text) const;

    std::unique_ptr<IniFile> file_;
    QString code_;
    TShowMessage showMessage_;
};
