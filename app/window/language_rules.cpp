/*
 * Translates the main window's components from the language file through a fixed chain of
 * class-name cases. Each case decides which texts a component takes (caption, hint, or a slider's
 * two captions), which keys it reads under its object name, and which names it leaves alone. The
 * helpers put a text onto the matching Qt kind and fall back to a dynamic "caption" property for
 * other objects. A missing key shows the class name, or a fixed text, as the fallback.
 */
#include "app/window/language_rules.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "app/settings/ini_file.h"

namespace {

// Checks in this order: button text, group-box title, label text, then the "caption" property,
// which gives an empty string when unset; only the TsLabel case reads it.
QString caption(QObject* object) {
    if (auto* b = qobject_cast<QAbstractButton*>(object)) return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(object)) return g->title();
    if (auto* l = qobject_cast<QLabel*>(object)) return l->text();
    return object->property("caption").toString();
}

// Same order as caption(); returning the void setter's call ends the chain at the first kind that
// matches.
void setCaption(QObject* object, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(object)) return b->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(object)) return g->setTitle(text);
    if (auto* l = qobject_cast<QLabel*>(object)) return l->setText(text);
    object->setProperty("caption", text);
}

// Only widgets get a tooltip; any other object keeps no hint.
void setHint(QObject* object, const QString& text) {
    if (auto* w = qobject_cast<QWidget*>(object)) w->setToolTip(text);
}

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (name.startsWith(QLatin1String(p))) return true;
    return false;
}

}  // namespace

// A file value holding a backslash followed by "n", such as "Start\nStop" written literally,
// becomes the two lines "Start" and "Stop".
QString ExpandLineBreaks(QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

void ApplyLanguageRules(const std::vector<TComponent>& components, const IniFile* languageFile,
                        const QString& code) {
    // Without a language file every control keeps the English text it was
    // built with (class names would tell the user nothing).
    if (!languageFile) return;
    // Reads from the section named by the language code; the fallback comes back when the key is
    // absent.
    auto read = [&](const QString& key, const QString& fallback) {
        return languageFile->readString(code, key, fallback);
    };
    for (const TComponent& c : components) {
        QObject* o = c.Object;
        if (!o) continue;
        const QString& cls = c.ClassName;
        const QString name = o->objectName();
        // For an object named "btnConnect" the keys are "btnConnect.Caption" and
        // "btnConnect.Hint".
        const QString captionKey = name + QStringLiteral(".Caption");
        const QString hintKey = name + QStringLiteral(".Hint");
        if (cls == u"TGroupBox" || cls == u"TsGroupBox") {
            // Group boxes take only a caption; a missing key shows "TGroupBox" or "TsGroupBox"
            // itself.
            setCaption(o, read(captionKey, cls));
        } else if (cls == u"TsComboBox") {
            setHint(o, read(hintKey, QStringLiteral("TsComboBox Caption")));
        } else if (cls == u"TsSpeedButton") {
            // The "ssb_" buttons keep both their caption and their hint untouched.
            if (name.startsWith(QLatin1String("ssb_"))) continue;
            setCaption(o, ExpandLineBreaks(read(captionKey, cls)));
            setHint(o, read(hintKey, cls));
        } else if (cls == u"TsCheckBox" || cls == u"TsTrackBar" || cls == u"TsTimePicker" || cls == u"TsMemo") {
            setHint(o, read(hintKey, cls));
        } else if (cls == u"TCheckBox") {
            if (name.startsWith(QLatin1String("CheckBox"))) continue;
            // Every TCheckBox not named "CheckBox..." reads the one shared key "S1.Caption", not a
            // key of its own name.
            setCaption(o, read(QStringLiteral("S1.Caption"), cls));
        } else if (cls == u"TsButton" || cls == u"TButton") {
            setCaption(o, read(captionKey, cls));
            setHint(o, read(hintKey, cls));
        } else if (cls == u"TLabel") {
            if (startsWithAny(name, {"lblStartTime", "lblStopTime", "lblInterval", "lblTotal", "lblRemain"})) continue;
            setCaption(o, ExpandLineBreaks(read(captionKey, cls)));
        } else if (cls == u"TsLabel") {
            // A label is translated only while it already shows a caption, and never when its name
            // starts with one of these prefixes.
            if (caption(o).isEmpty() || startsWithAny(name, {"slName", "slValue", "sFea", "slbCopyright", "sVal"}))
                continue;
            setCaption(o, read(captionKey, cls));
        } else if (cls == u"TsRadioButton") {
            // "srbFIT" and "srbABS" keep their caption but still take the hint.
            if (!startsWithAny(name, {"srbFIT", "srbABS"})) setCaption(o, read(captionKey, cls));
            setHint(o, read(hintKey, cls));
        } else if (cls == u"TsPanel") {
            // Of all panels, only those named "spLogV..." take a hint.
            if (name.startsWith(QLatin1String("spLogV"))) setHint(o, read(hintKey, cls));
        } else if (cls == u"TsSlider") {
            // The slider's keys use the fixed base "slideVoice" whatever its object name; both
            // captions are kept as dynamic properties.
            o->setProperty(kSliderCaptionOff, read(QStringLiteral("slideVoice.SliderCaptionOff"), QStringLiteral("TsSlider Off")));
            o->setProperty(kSliderCaptionOn, read(QStringLiteral("slideVoice.SliderCaptionOn"), QStringLiteral("TsSlider On")));
            setHint(o, read(QStringLiteral("slideVoice.Hint"), cls));
        }
    }
}
