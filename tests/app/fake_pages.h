// Fake pages and dialogs for the main window's tests: empty widgets that
// keep what they are handed, record what they were told and report the busy
// flags that tests set.
#pragma once

#include <QStringList>
#include <QWidget>

#include "app/dialogs.h"
#include "app/pages.h"

// Calls the fakes received, in order ("view.StopCapture", ...), shared by
// every fake of one factory.
struct TFakePageJournal {
    // Entries are appended in call order and never removed by the fakes; a test reads or clears
    // the whole list.
    QStringList Calls;
};

// Stands in for a page's capture scheduler. Each method only journals "<name>.<method>", and
// StopCapture reports success.
class TFakeScheduler final : public TPageScheduler {
public:
    // name is the owning page's prefix ("view" or "log"), so the scheduler's entries line up with
    // that page's own.
    TFakeScheduler(TFakePageJournal* journal, QString name)
        : journal_(journal), name_(std::move(name)) {}
    bool StopCapture() override;
    void QuitCaptureScheduler() override;
    void JoinCaptureScheduler() override;

private:
    TFakePageJournal* journal_;
    QString name_;
};

// Fake view page: a widget that returns itself from Widget. It stores its devices and language in
// public fields and reports busy state (continuous capture, unsaved count) that tests set
// directly.
class TFakeViewPage final : public QWidget, public TViewPage {
public:
    TFakeViewPage(const TPageContext& context, TFakePageJournal* journal);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance,
                    std::uint8_t special) override;
    void ClearDevices() override;
    bool StopContinuousCapture() override;
    void SaveSplitterSizes() override;
    void RefreshDiagrams() override {}
    // Returns whatever SetContinuousCapture last set, or 0 after StopContinuousCapture.
    std::int32_t ContinuousCapture() const override { return continuous_; }
    std::uint8_t ConnectionError() const override { return connectionError_; }
    void ClearConnectionError() override { connectionError_ = 0; }
    // Hands out the embedded scheduler, whose journal entries carry the "view" prefix.
    TPageScheduler* Scheduler() override { return &scheduler_; }
    void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }
    int UnsavedCount() const override { return Unsaved; }
    // Counted in Released instead of journalled.
    void ReleaseContinuousButton() override { ++Released; }

    // Test controls.
    void SetContinuousCapture(std::int32_t on) { continuous_ = on; }
    // Returned by UnsavedCount; a test sets it to make the page report unsaved work.
    int Unsaved = 0;
    int Released = 0;  // ReleaseContinuousButton calls
    std::vector<TDevice*> Devices;
    std::uint8_t Illuminance = 0;  // kept by ClearDevices
    QString LanguageCode;

private:
    TFakePageJournal* journal_;
    TFakeScheduler scheduler_;
    std::int32_t continuous_ = 0;
    std::uint8_t connectionError_ = 0;
    bool timerEnabled_ = false;
};

// Fake log page: the same pattern as the view page, with one device and a logging flag in place of
// continuous capture.
class TFakeLogPage final : public QWidget, public TLogPage {
public:
    TFakeLogPage(const TPageContext& context, TFakePageJournal* journal);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;
    bool StopLogging() override;
    std::uint8_t Logging() const override { return logging_; }
    std::uint8_t ConnectionError() const override { return connectionError_; }
    void ClearConnectionError() override { connectionError_ = 0; }
    TPageScheduler* Scheduler() override { return &scheduler_; }
    int UnsavedCount() const override { return Unsaved; }

    // Sets the value Logging reports until StopLogging resets it to 0.
    void SetLogging(std::uint8_t on) { logging_ = on; }
    int Unsaved = 0;
    // The last device handed to SetDevice; null after ClearDevice.
    TDevice* Device = nullptr;
    std::uint8_t Illuminance = 0;  // kept by ClearDevice
    QString LanguageCode;

private:
    TFakePageJournal* journal_;
    TFakeScheduler scheduler_;
    std::uint8_t logging_ = 0;
    std::uint8_t connectionError_ = 0;
};

// The factory returns this class both as TBinPage and as TDevicePage, so one fake covers the
// checker and bin pages, which are told apart by name.
class TFakeDevicePage final : public QWidget, public TBinPage {
public:
    TFakeDevicePage(const TPageContext& context, TFakePageJournal* journal, QString name);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;
    void RefreshDiagrams() override;
    TDevice* Device = nullptr;
    std::uint8_t Illuminance = 0;  // kept by ClearDevice
    QString LanguageCode;

private:
    TFakePageJournal* journal_;
    QString name_;
};

// Fake for the tm30 and transmit pages. Unlike the other page fakes, it keeps no illuminance.
class TFakeSingleDevicePage final : public QWidget, public TSingleDevicePage {
public:
    TFakeSingleDevicePage(const TPageContext& context, TFakePageJournal* journal, QString name);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance) override;
    void ClearDevice() override;
    TDevice* Device = nullptr;
    QString LanguageCode;

private:
    TFakePageJournal* journal_;
    QString name_;
};

// Not a widget, so TFakePageFactory owns each instance in Reports.
class TFakeLogReport final : public TLogReport {
public:
    explicit TFakeLogReport(TFakePageJournal* journal) : journal_(journal) {}
    void ApplyLanguage(const QString& code) override;
    // Writes nothing: false.
    bool ExportReport(const TLogReportColumns& columns, const std::vector<TLogTankItem*>& items,
                      const IniFile* langFile, const QString& langCode,
                      const QString& pdfPath) override;
    // The code last passed to ApplyLanguage.
    QString LanguageCode;

private:
    TFakePageJournal* journal_;
};

// Creates fakes; the last page of each kind stays reachable for tests.
class TFakePageFactory final : public TPageFactory {
public:
    TLogReport* CreateLogReport(const TPageContext& context) override;
    TViewPage* CreateViewPage(const TPageContext& context) override;
    TLogPage* CreateLogPage(const TPageContext& context, TLogReport* report) override;
    TDevicePage* CreateCheckerPage(const TPageContext& context) override;
    TBinPage* CreateBinPage(const TPageContext& context) override;
    TSingleDevicePage* CreateTm30Page(const TPageContext& context) override;
    TSingleDevicePage* CreateTransmitPage(const TPageContext& context) override;

    // Every fake built here holds this member's address, so the factory must stay in place and
    // alive while its fakes are called.
    TFakePageJournal Journal;
    TFakeViewPage* View = nullptr;
    TFakeLogPage* Log = nullptr;
    TFakeDevicePage* Checker = nullptr;
    TFakeDevicePage* Bin = nullptr;
    TFakeSingleDevicePage* Tm30 = nullptr;
    TFakeSingleDevicePage* Transmit = nullptr;
    std::vector<std::unique_ptr<TFakeLogReport>> Reports;  // owned here (no widget)
};

// A settings dialog that keeps the record it was handed and counts its
// showings.
class TFakeSettingsDialog final : public TSettingsDialog {
public:
    // Keeps the pointer it was handed, so a test can check which settings record the window
    // passed.
    explicit TFakeSettingsDialog(TAppSettings* settings) : Settings(settings) {}
    // Counts the showing and always returns true.
    bool ShowModal() override {
        ++Shown;
        return true;
    }
    TAppSettings* Settings;
    int Shown = 0;
};

// A column-setup dialog that never commits; Hidden once the main window hid it.
class TFakeColumnSetup final : public TColumnSetupDialog {
public:
    void Hide() override { Hidden = true; }
    void SetupKind(std::uint32_t) override {}
    void SetDeviceItems(std::uint32_t, bool, const QByteArray*, bool) override {}
    // Always returns 1; the setup calls above keep nothing.
    int ShowModal() override { return 1; }
    bool TakeCommitFlag() override { return false; }
    bool Hidden = false;
};

// Creates the fake dialogs; the last of each kind stays reachable for tests.
class TFakeDialogFactory final : public TDialogFactory {
public:
    std::unique_ptr<TSettingsDialog> CreateSettingsDialog(TAppSettings* settings,
                                                          IniFile* langFile) override;
    std::unique_ptr<TColumnSetupDialog> CreateColumnSetup() override;
    // Raw pointers to the dialogs last handed out, valid only while the caller keeps the returned
    // unique_ptr.
    TFakeSettingsDialog* Settings = nullptr;
    TFakeColumnSetup* ColumnSetup = nullptr;
    IniFile* LangFile = nullptr;  // as the settings dialog was handed it
};
