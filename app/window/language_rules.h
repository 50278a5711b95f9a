// Translation of a window's components from the language file. Each
// component carries the class name of its kind ("TButton", "TsLabel", ...)
// that selects the rule: which texts it takes, under which keys, and the
// text shown when the key is missing (the class name itself).
#pragma once

#include <vector>

#include <QString>

class IniFile;
class QObject;

struct TComponent {
    QObject* Object;    // a QAbstractButton, QGroupBox, QLabel or other widget; its object name is the key base
    QString ClassName;  // the rule's class name
};

// Applies the rule of each component in order, reading section `code`.
// Without a language file nothing changes: the controls keep the English
// texts they were built with.
void ApplyLanguageRules(const std::vector<TComponent>& components, const IniFile* languageFile,
                        const QString& code);

// Backslash followed by "n" becomes a line break.
QString ExpandLineBreaks(QString text);

// Properties of a slider component (class "TsSlider"): its off and on
// captions are kept as these dynamic properties.
inline constexpr char kSliderCaptionOff[] = "sliderCaptionOff";
inline constexpr char kSliderCaptionOn[] = "sliderCaptionOn";
