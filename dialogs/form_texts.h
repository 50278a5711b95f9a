// The form-text members of the dialogs and pages: which component classes
// each form translates, with which keys and defaults, and its tail of fixed
// texts. A form lists its components (object name + class name) in its
// component order and calls ApplyFormTexts (app/window/language_texts.h)
// with its member.
#pragma once

#include "app/window/language_texts.h"

// The bin editor (defaults "TButton Caption", "TLabel Caption", ...; a
// button with an empty caption is left alone).
const TTextMember& BinEditorTexts();
// The binning page (tail: the load-menu entries "miBinLoadBin" and
// "miBinLoadMK"; switches take their own name's keys).
const TTextMember& BinPageTexts();
// The checker page.
const TTextMember& CheckerPageTexts();
// The frames of the measurement view (data list, spectrum frame): group
// boxes, speed buttons (caption with line breaks, then hint), plain buttons,
// plain labels (not the log's running texts), radio buttons (only the hint
// for "srbFIT..." and "srbABS..."), menu items, and only the hint of a panel
// "spLogV...". A missing key shows the class name.
const TTextMember& ViewFrameTexts();
// The data-logging page: like the view's frames, plus hints of combo
// boxes, track bars and time pickers, skinned labels that show a text (not
// "sLabel..."), and no caption for the quantity labels "lLogV...".
const TTextMember& LogPageTexts();
// The report-information dialog: only labels named "QRL...".
const TTextMember& ReportInfoTexts();
// The settings dialog (tail: its group "slideVoice", "Pass", "Fail", "OK"
// and the window title from "btnSetting.Caption").
const TTextMember& SettingsDialogTexts();
