/*
 * Translates a form's components from a table of rules. ApplyFormTexts walks the components in
 * order and gives each the first rule whose class name equals its own. applyRule then filters by
 * name prefixes, picks the key base, and reads a caption, a hint or a switch's two captions from
 * the section named by the language code. After the walk, the member's tail texts go onto named
 * targets or the window title. MainWindowTexts builds the main window's table once, and
 * ApplyLanguageRules runs that table with no form.
 */
#include "app/window/language_texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "app/settings/ini_file.h"

namespace {

// Button, group box, label, action, then the "caption" property; the first kind that matches takes
// the text.
void setCaption(QObject* object, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(object)) return b->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(object)) return g->setTitle(text);
    if (auto* l = qobject_cast<QLabel*>(object)) return l->setText(text);
    if (auto* a = qobject_cast<QAction*>(object)) return a->setText(text);
    object->setProperty("caption", text);
}

// A widget's or an action's tooltip; any other object gets a "hint" property.
void setHint(QObject* object, const QString& text) {
    if (auto* w = qobject_cast<QWidget*>(object)) return w->setToolTip(text);
    if (auto* a = qobject_cast<QAction*>(object)) return a->setToolTip(text);
    object->setProperty("hint", text);
}

bool startsWithAny(const QString& name, const QStringList& prefixes) {
    for (const QString& p : prefixes)
        if (name.startsWith(p)) return true;
    return false;
}

// Filters run in order: a skip prefix wins over everything, then a non-empty only-prefix list must
// match, then an empty caption excludes.
void applyRule(const TTextRule& r, const TComponent& c, const IniFile* file, const QString& code) {
    QObject* o = c.Object;
    const QString name = o->objectName();
    if (startsWithAny(name, r.SkipPrefixes)) return;
    if (!r.OnlyPrefixes.isEmpty() && !startsWithAny(name, r.OnlyPrefixes)) return;
    if (r.OnlyWithCaption && ComponentCaption(o).isEmpty()) return;
    // Precedence of the key base: the rule's fixed base, then the component's own, then its object
    // name. The TCheckBox rule's base "S1" makes every such checkbox read "S1.Caption".
    const QString base =
        !r.KeyBase.isEmpty() ? r.KeyBase : (!c.KeyBase.isEmpty() ? c.KeyBase : name);
    // An empty default stands for the class name. Without a file, reached only when
    // DefaultsWithoutFile is true, the default itself is returned.
    auto read = [&](const char* suffix, const QString& fallback) {
        const QString text = fallback.isEmpty() ? r.ClassName : fallback;
        return file ? file->readString(code, base + QLatin1String(suffix), text) : text;
    };
    // A switch ignores the Caption, Hint and LineBreaks flags and stops here.
    if (r.Switch) {
        o->setProperty(kSliderCaptionOff, read(".SliderCaptionOff", r.OffDefault));
        o->setProperty(kSliderCaptionOn, read(".SliderCaptionOn", r.OnDefault));
        setHint(o, read(".Hint", r.HintDefault));
        return;
    }
    // HintOnlyPrefixes drop only the caption; the hint below still applies.
    if (r.Caption && !startsWithAny(name, r.HintOnlyPrefixes)) {
        const QString text = read(".Caption", r.CaptionDefault);
        setCaption(o, r.LineBreaks ? ExpandLineBreaks(text) : text);
    }
    if (r.Hint) setHint(o, read(".Hint", r.HintDefault));
}

}  // namespace

TTextRule MakeTextRule(const char* className, bool caption, bool hint, bool lineBreaks) {
    TTextRule r;
    r.ClassName = QString::fromLatin1(className);
    r.Caption = caption;
    r.Hint = hint;
    r.LineBreaks = lineBreaks;
    return r;
}

QString ExpandLineBreaks(QString text) {
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

QString ComponentCaption(const QObject* object) {
    if (auto* b = qobject_cast<const QAbstractButton*>(object)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(object)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(object)) return l->text();
    if (auto* a = qobject_cast<const QAction*>(object)) return a->text();
    return object->property("caption").toString();
}

QString ComponentHint(const QObject* object) {
    if (auto* w = qobject_cast<const QWidget*>(object)) return w->toolTip();
    if (auto* a = qobject_cast<const QAction*>(object)) return a->toolTip();
    return object->property("hint").toString();
}

void ApplyFormTexts(const TTextMember& member, QWidget* form,
                    const std::vector<TComponent>& components, const IniFile* languageFile,
                    const QString& code) {
    // With no file and DefaultsWithoutFile false, nothing changes, not even the tail.
    if (!languageFile && !member.DefaultsWithoutFile) return;
    for (const TComponent& c : components) {
        if (!c.Object) continue;
        // The first rule with an equal class name wins, so a later rule for the same class is
        // never used; a class with no rule is left as it is.
        for (const TTextRule& r : member.Rules) {
            if (r.ClassName != c.ClassName) continue;
            applyRule(r, c, languageFile, code);
            break;
        }
    }
    for (const TTailText& t : member.Tail) {
        // An empty key, or no file, gives the tail's Text directly.
        const QString text = t.Key.isEmpty() || !languageFile
                                 ? t.Text
                                 : languageFile->readString(code, t.Key, t.Text);
        if (t.Target.isEmpty()) {
            // With a null form, as ApplyLanguageRules passes, the window title is not touched.
            if (form) form->setWindowTitle(text);
            continue;
        }
        QObject* target = nullptr;
        for (const TComponent& c : components)
            if (c.Object && c.Object->objectName() == t.Target) target = target ? target : c.Object;
        // If no component matches, the form's children are searched; a target found nowhere is
        // skipped.
        if (!target && form) target = form->findChild<QObject*>(t.Target);
        if (target) setCaption(target, text);
    }
}

const TTextMember& MainWindowTexts() {
    // Built on the first call only, and the same table is returned afterwards.
    static const TTextMember member = [] {
        TTextMember m;
        // Without a language file every control keeps the English text it
        // was built with (class names would tell the user nothing).
        m.DefaultsWithoutFile = false;
        m.Rules.push_back(MakeTextRule("TGroupBox", true, false));
        m.Rules.push_back(MakeTextRule("TsGroupBox", true, false));
        TTextRule combo = MakeTextRule("TsComboBox", false, true);
        combo.HintDefault = QStringLiteral("TsComboBox Caption");
        m.Rules.push_back(combo);
        TTextRule speed = MakeTextRule("TsSpeedButton", true, true, true);
        speed.SkipPrefixes = QStringList{"ssb_"};
        m.Rules.push_back(speed);
        // These four classes take only a hint.
        for (const char* cls : {"TsCheckBox", "TsTrackBar", "TsTimePicker", "TsMemo"})
            m.Rules.push_back(MakeTextRule(cls, false, true));
        TTextRule check = MakeTextRule("TCheckBox", true, false);
        check.SkipPrefixes = QStringList{"CheckBox"};
        check.KeyBase = QStringLiteral("S1");
        m.Rules.push_back(check);
        m.Rules.push_back(MakeTextRule("TsButton", true, true));
        m.Rules.push_back(MakeTextRule("TButton", true, true));
        TTextRule label = MakeTextRule("TLabel", true, false, true);
        label.SkipPrefixes =
            QStringList{"lblStartTime", "lblStopTime", "lblInterval", "lblTotal", "lblRemain"};
        m.Rules.push_back(label);
        TTextRule slabel = MakeTextRule("TsLabel", true, false);
        slabel.OnlyWithCaption = true;
        slabel.SkipPrefixes = QStringList{"slName", "slValue", "sFea", "slbCopyright", "sVal"};
        m.Rules.push_back(slabel);
        TTextRule radio = MakeTextRule("TsRadioButton", true, true);
        // The radio buttons "srbFIT" and "srbABS" take only their hint.
        radio.HintOnlyPrefixes = QStringList{"srbFIT", "srbABS"};
        m.Rules.push_back(radio);
        TTextRule panel = MakeTextRule("TsPanel", false, true);
        panel.OnlyPrefixes = QStringList{"spLogV"};
        m.Rules.push_back(panel);
        // The switch uses the fixed base "slideVoice" and the off and on defaults set in
        // TTextRule.
        TTextRule slider = MakeTextRule("TsSlider", false, false);
        slider.Switch = true;
        slider.KeyBase = QStringLiteral("slideVoice");
        m.Rules.push_back(slider);
        return m;
    }();
    return member;
}

void ApplyLanguageRules(const std::vector<TComponent>& components, const IniFile* languageFile,
                        const QString& code) {
    // The main window's member adds no tail entries, so a null form loses nothing here.
    ApplyFormTexts(MainWindowTexts(), nullptr, components, languageFile, code);
}
