// What the main window uses of the dialogs of the other subsystems: the
// settings dialog, which edits the main window's settings record, and the
// column-setup dialog, which the main window only creates and keeps hidden
// (the pages use their own). The dialog library (dialogs/dialog_factory.h)
// implements these interfaces and a factory, which the program hands to the
// main window.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class IniFile;
class QWidget;
struct TAppSettings;

// The text of a message key in the current language, as the dialogs show it.
using TMessageText = std::function<QString(const QString& key)>;

// The main window's look-up, which a dialog made without a look-up of its own
// uses. The main window hands it in for its life and an empty one when it
// goes; while there is none the dialogs show the built-in English texts.
void SetDialogMessageText(TMessageText messages);
const TMessageText& DialogMessageText();

class TSettingsDialog {
public:
    virtual ~TSettingsDialog() = default;
    // Shows the dialog modally and returns when it has closed: true when it
    // closed as OK (its OK button or its close box), the record then holding
    // what the dialog wrote; false when cancelled, the record unchanged.
    virtual bool ShowModal() = 0;
};

// The column setup of a page's quantity columns. Calling order:
// SetupKind(k), SetDeviceItems(k, ...), ShowModal(), TakeCommitFlag(); after a
// commit the page reads its COLUMNn keys again (dialogs/column_settings.h).
class TColumnSetupDialog {
public:
    virtual ~TColumnSetupDialog() = default;
    virtual void Hide() = 0;
    // Kinds: 1 quick view, 2 log colour quantities, 3 binning, 4 checker,
    // 8 log PFD quantities.
    virtual void SetupKind(std::uint32_t kind) = 0;
    // The model name of the first connected instrument (null: none), the
    // unit flag (true: "LUX", false: "Lv") and the PFD-model flag.
    virtual void SetDeviceItems(std::uint32_t kind, bool unitFlag, const QByteArray* modelName,
                                bool pfdModel) = 0;
    virtual int ShowModal() = 0;
    // True once after a commit.
    virtual bool TakeCommitFlag() = 0;
};

class TDialogFactory {
public:
    virtual ~TDialogFactory() = default;
    // The dialog keeps the record's address (it lives as long as the main
    // window) and the language file (may be null); created hidden.
    virtual std::unique_ptr<TSettingsDialog> CreateSettingsDialog(TAppSettings* settings,
                                                                  IniFile* langFile) = 0;
    virtual std::unique_ptr<TColumnSetupDialog> CreateColumnSetup() = 0;
};
