// What the main window uses of the dialogs of the other subsystems: the
// settings dialog, which edits the main window's settings record, and the
// column-setup dialog, which the main window only creates and keeps hidden.
// The dialog library implements these interfaces and a factory; until it
// does, the stand-ins of stand_in_dialogs.h answer the calls.
#pragma once

#include <memory>

class IniFile;
class QWidget;
struct TAppSettings;

class TSettingsDialog {
public:
    virtual ~TSettingsDialog() = default;
    // Shows the dialog modally and returns when it has closed (closing it in
    // any way counts as OK); the record then holds what the dialog wrote.
    virtual void ShowModal() = 0;
};

class TColumnSetupDialog {
public:
    virtual ~TColumnSetupDialog() = default;
    virtual void Hide() = 0;
};

class TDialogFactory {
public:
    virtual ~TDialogFactory() = default;
    // The dialog keeps the record's address (it lives as long as the main
    // window) and the language file (may be null); created hidden.
    virtual std::unique_ptr<TSettingsDialog> CreateSettingsDialog(TAppSettings* settings, IniFile* langFile) = 0;
    virtual std::unique_ptr<TColumnSetupDialog> CreateColumnSetup() = 0;
};
