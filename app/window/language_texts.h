// Translation of a window's components from the language file. Each
// component carries the class name of its kind ("TButton", "TsLabel", ...)
// that selects the rule: which texts it takes, under which keys, and the
// text shown when the key is missing. The walk is the same for every form;
// what differs per form is its table of rules and its tail of fixed texts.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class IniFile;
class QObject;
class QWidget;

struct TComponent {
    QObject* Object;    // a QAbstractButton, QGroupBox, QLabel, QAction or other widget; its object
                        // name is the key base
    QString ClassName;  // the rule's class name
    QString KeyBase = {};  // the key base instead of the object name (empty: the name), for a
                           // component whose name another form's component reads its texts by
};

// What the components of one class take from the language file.
struct TTextRule {
    QString ClassName;        // compared exactly: a derived class has a rule of its own or none
    bool Caption = false;     // "<name>.Caption" into the caption
    bool Hint = false;        // "<name>.Hint" into the hint
    bool LineBreaks = false;  // in the caption, backslash-n becomes a line break
    // An on/off switch: "<name>.SliderCaptionOff", ".SliderCaptionOn" and
    // ".Hint" into its two captions and its hint (set without a change
    // signal; the switch keeps its position).
    bool Switch = false;
    bool OnlyWithCaption = false;  // left alone while its caption is empty
    QStringList SkipPrefixes;      // names beginning with one of these are left alone
    QStringList OnlyPrefixes;      // when not empty, only names beginning with one of these
    QStringList HintOnlyPrefixes;  // names beginning with one of these take only the hint
    QString KeyBase;  // fixed key base for every component of the class (empty: its own name)
    // Texts of a missing key; empty: the class name.
    QString CaptionDefault;
    QString HintDefault;
    QString OffDefault = QStringLiteral("TsSlider Off");
    QString OnDefault = QStringLiteral("TsSlider On");
};

// A rule taking the caption, the hint, and line breaks in the caption.
TTextRule MakeTextRule(const char* className, bool caption, bool hint, bool lineBreaks = false);

// A fixed assignment after the walk: the caption of the component named
// `Target` (empty: the form's window title) becomes the value of `Key`
// with the default `Text`, or `Text` itself when there is no key.
struct TTailText {
    QString Target;
    QString Key;
    QString Text;
};

// One form's member of the routine.
struct TTextMember {
    std::vector<TTextRule> Rules;
    std::vector<TTailText> Tail;
    // Without a language file object: true shows every default text, false
    // leaves every text as it is.
    bool DefaultsWithoutFile = false;
};

// Walks the components in order and applies the rule of each one's class
// (components of other classes are left alone), reading section `code`; then
// the member's tail. Tail targets are looked up among the components, then
// among the form's children.
void ApplyFormTexts(const TTextMember& member, QWidget* form,
                    const std::vector<TComponent>& components, const IniFile* languageFile,
                    const QString& code);

// The main window's member.
const TTextMember& MainWindowTexts();
// The main window's rules (no tail).
void ApplyLanguageRules(const std::vector<TComponent>& components, const IniFile* languageFile,
                        const QString& code);

// Backslash followed by "n" becomes a line break.
QString ExpandLineBreaks(QString text);

// A component's caption and hint as the walk sees them.
QString ComponentCaption(const QObject* object);
QString ComponentHint(const QObject* object);

// Properties of a switch component: its off and on captions are kept as
// these dynamic properties.
inline constexpr char kSliderCaptionOff[] = "sliderCaptionOff";
inline constexpr char kSliderCaptionOn[] = "sliderCaptionOn";
