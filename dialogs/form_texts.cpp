/*
 * Builds, once each, the read-only text members that the dialogs and pages hand to the form-text
 * code. Each member is a list of per-class rules made by MakeTextRule and tuned through their
 * prefix, default and switch fields, and some members add a tail of fixed entries. The file-local
 * helpers return rules that several members share; a member that needs a variant copies one and
 * changes it. Every public function keeps its member in a function-local static, so the reference
 * it returns stays valid for the program's life.
 */
#include "dialogs/form_texts.h"

namespace {

// Shorthand for MakeTextRule. The flags say whether the class gets a caption and a hint, and
// whether its caption keeps line breaks; line breaks are off unless asked for.
TTextRule rule(const char* cls, bool caption, bool hint, bool breaks = false) {
    return MakeTextRule(cls, caption, hint, breaks);
}

// Combo boxes get only their hint, with "TsComboBox Caption" as the hint's default text.
TTextRule comboHint() {
    TTextRule r = rule("TsComboBox", false, true);
    r.HintDefault = QStringLiteral("TsComboBox Caption");
    return r;
}

// Plain labels of the pages, but not the running texts of the log.
TTextRule pageLabel() {
    // Caption only, with line breaks. SkipPrefixes lists the log labels that are left as they are,
    // and LogPageTexts adds one more to its own copy.
    TTextRule r = rule("TLabel", true, false, true);
    r.SkipPrefixes =
        QStringList{"lblStartTime", "lblStopTime", "lblInterval", "lblTotal", "lblRemain"};
    return r;
}

// Skinned labels that show a text; value and name fields never.
TTextRule skinnedLabel() {
    TTextRule r = rule("TsLabel", true, false);
    r.OnlyWithCaption = true;
    r.SkipPrefixes = QStringList{"slName", "slValue", "sFea", "slbCopyright", "sVal"};
    return r;
}

// Caption and hint, except that buttons named "srbFIT..." and "srbABS..." get only their hint.
// SettingsDialogTexts builds the same rule for the unskinned class.
TTextRule pageRadio() {
    TTextRule r = rule("TsRadioButton", true, true);
    r.HintOnlyPrefixes = QStringList{"srbFIT", "srbABS"};
    return r;
}

TTextRule logPanel() {
    TTextRule r = rule("TsPanel", false, true);
    r.OnlyPrefixes = QStringList{"spLogV"};
    return r;
}

}  // namespace

const TTextMember& BinEditorTexts() {
    // The lambda runs once, on the first call, and fills the static; later calls return the same
    // object.
    static const TTextMember member = [] {
        TTextMember m;
        TTextRule button = rule("TButton", true, true);
        // Only on this bin-editor button rule does an empty caption stay untouched; the other
        // rules here have no such condition.
        button.OnlyWithCaption = true;
        button.CaptionDefault = QStringLiteral("TButton Caption");
        button.HintDefault = QStringLiteral("TButton Hint");
        m.Rules.push_back(button);
        TTextRule label = rule("TLabel", true, false, true);
        label.CaptionDefault = QStringLiteral("TLabel Caption");
        m.Rules.push_back(label);
        TTextRule group = rule("TGroupBox", true, false);
        group.CaptionDefault = QStringLiteral("TGroupBox Caption");
        m.Rules.push_back(group);
        TTextRule check = rule("TsCheckBox", true, true);
        check.CaptionDefault = QStringLiteral("TsCheckBox Caption");
        check.HintDefault = QStringLiteral("TsCheckBox Hint");
        m.Rules.push_back(check);
        return m;
    }();
    return member;
}

const TTextMember& BinPageTexts() {
    static const TTextMember member = [] {
        TTextMember m;
        m.Rules = {rule("TButton", true, true),
                   rule("TsButton", true, true),
                   pageLabel(),
                   rule("TGroupBox", true, false),
                   rule("TsGroupBox", true, false),
                   rule("TsCheckBox", false, true),
                   comboHint(),
                   rule("TsSpeedButton", true, true, true),
                   pageRadio(),
                   rule("TMenuItem", true, true),
                   rule("TsTrackBar", false, true),
                   rule("TsTimePicker", false, true),
                   logPanel(),
                   rule("TsMemo", false, true)};
        // A slider takes neither caption nor hint, and Switch marks it as a switch. Without a
        // KeyBase, its keys follow its own name.
        TTextRule slider = rule("TsSlider", false, false);
        slider.Switch = true;
        m.Rules.push_back(slider);
        // Tail entries are name, key and default text; these two menu items give no key, only a
        // default text.
        m.Tail = {{QStringLiteral("miBinLoadBin"), QString(), QStringLiteral("BIN File")},
                  {QStringLiteral("miBinLoadMK"), QString(), QStringLiteral("KX-2760 File")}};
        return m;
    }();
    return member;
}

// Unlike the binning page, the checker page adds the skinned-label rule and has no skinned group
// boxes, track bars, time pickers, switch or tail.
const TTextMember& CheckerPageTexts() {
    static const TTextMember member = [] {
        TTextMember m;
        m.Rules = {rule("TButton", true, true),
                   rule("TsButton", true, true),
                   pageLabel(),
                   skinnedLabel(),
                   rule("TGroupBox", true, false),
                   rule("TsCheckBox", false, true),
                   comboHint(),
                   rule("TsSpeedButton", true, true, true),
                   pageRadio(),
                   rule("TMenuItem", true, true),
                   logPanel(),
                   rule("TsMemo", false, true)};
        return m;
    }();
    return member;
}

const TTextMember& ViewFrameTexts() {
    static const TTextMember member = [] {
        TTextMember m;
        m.Rules = {rule("TGroupBox", true, false),
                   rule("TsGroupBox", true, false),
                   comboHint(),
                   rule("TsSpeedButton", true, true, true),
                   rule("TButton", true, true),
                   pageLabel(),
                   pageRadio(),
                   rule("TMenuItem", true, true),
                   logPanel()};
        return m;
    }();
    return member;
}

const TTextMember& LogPageTexts() {
    static const TTextMember member = [] {
        TTextMember m;
        TTextRule label = pageLabel();
        // Copies the shared page-label rule and adds "lLogV" to the copy's skip list, so the rule
        // the other members use is unchanged.
        label.SkipPrefixes << QStringLiteral("lLogV");
        TTextRule skinned = rule("TsLabel", true, false);
        skinned.OnlyWithCaption = true;
        // Unlike skinnedLabel(), this rule skips only names starting "sLabel".
        skinned.SkipPrefixes = QStringList{"sLabel"};
        m.Rules = {rule("TGroupBox", true, false),
                   rule("TsGroupBox", true, false),
                   comboHint(),
                   rule("TsSpeedButton", true, true, true),
                   rule("TsButton", true, true),
                   rule("TButton", true, true),
                   label,
                   skinned,
                   pageRadio(),
                   rule("TMenuItem", true, true),
                   rule("TsTrackBar", false, true),
                   rule("TsTimePicker", false, true),
                   logPanel()};
        return m;
    }();
    return member;
}

const TTextMember& ReportInfoTexts() {
    static const TTextMember member = [] {
        TTextMember m;
        TTextRule label = rule("TsLabel", true, false);
        // Only skinned labels whose names start "QRL" take a caption; the member has no other
        // rule.
        label.OnlyPrefixes = QStringList{"QRL"};
        m.Rules.push_back(label);
        return m;
    }();
    return member;
}

const TTextMember& SettingsDialogTexts() {
    static const TTextMember member = [] {
        TTextMember m;
        // Unskinned radio buttons get caption and hint, while the "srbFIT"/"srbABS" ones get only
        // the hint. The skinned radio buttons listed below get the caption alone.
        TTextRule radio = rule("TRadioButton", true, true);
        radio.HintOnlyPrefixes = QStringList{"srbFIT", "srbABS"};
        m.Rules = {
            rule("TsButton", true, true),    skinnedLabel(), rule("TGroupBox", true, false),
            rule("TsGroupBox", true, false), radio,          rule("TsRadioButton", true, false)};
        // Every switch of the dialog shows the sound switch's texts.
        TTextRule slider = rule("TsSlider", false, false);
        slider.Switch = true;
        // With KeyBase set, a switch's own object name no longer chooses its keys; BinPageTexts
        // leaves KeyBase unset.
        slider.KeyBase = QStringLiteral("slideVoice");
        m.Rules.push_back(slider);
        // Each entry is name, key and default. The group "slideVoice" reads the "sTBVolume.Hint"
        // key, the three buttons give only defaults, and the nameless last entry reads
        // "btnSetting.Caption".
        m.Tail = {{QStringLiteral("slideVoice"), QStringLiteral("sTBVolume.Hint"),
                   QStringLiteral("TsGroupBox")},
                  {QStringLiteral("slbeepok"), QString(), QStringLiteral("Pass")},
                  {QStringLiteral("slbeepng"), QString(), QStringLiteral("Fail")},
                  {QStringLiteral("sButton1"), QString(), QStringLiteral("OK")},
                  {QString(), QStringLiteral("btnSetting.Caption"), QStringLiteral("TsLabel")}};
        return m;
    }();
    return member;
}
