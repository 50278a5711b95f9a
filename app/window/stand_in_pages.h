// The least pages that answer what the main window calls: empty widgets
// that keep what they are handed, record what they were told (for tests)
// and report the busy flags that tests set.
#pragma once

#include <QStringList>
#include <QWidget>

#include "app/pages.h"

// Calls the stand-ins received, in order ("view.StopCapture", ...), shared by
// every stand-in of one factory.
struct TStandInJournal {
    QStringList Calls;
};

// Records its two calls under its page's name, for example "log.QuitCaptureScheduler".
class TStandInScheduler final : public TPageScheduler {
public:
    TStandInScheduler(TStandInJournal* journal, QString name) : journal_(journal), name_(std::move(name)) {}
    bool StopCapture() override;
    void QuitCaptureScheduler() override;

private:
    // May be null, and then calls go unrecorded.
    TStandInJournal* journal_;
    QString name_;
};

class TStandInViewPage final : public QWidget, public TViewPage {
public:
    TStandInViewPage(const TPageContext& context, TStandInJournal* journal);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevices() override;
    bool StopContinuousCapture() override;
    void SaveSplitterSizes() override;
    void RefreshDiagrams() override {}
    // Reads what SetContinuousCapture last set, until StopContinuousCapture zeroes it.
    std::int32_t ContinuousCapture() const override { return continuous_; }
    std::uint8_t ConnectionError() const override { return connectionError_; }
    void ClearConnectionError() override { connectionError_ = 0; }
    // The page's own scheduler, so calls made through it land in the same journal as the page's.
    TPageScheduler* Scheduler() override { return &scheduler_; }
    void SetTimerEnabled(bool enabled) override { timerEnabled_ = enabled; }

    // Test controls.
    void SetContinuousCapture(std::int32_t on) { continuous_ = on; }
    // A copy of the list handed to SetDevices, not the caller's vector; the devices are not owned.
    std::vector<TDevice*> Devices;
    std::uint8_t Illuminance = 0;  // kept by ClearDevices
    QString LanguageCode;

private:
    TStandInJournal* journal_;
    // Named "view", so its entries read "view.StopCapture" and "view.QuitCaptureScheduler".
    TStandInScheduler scheduler_;
    std::int32_t continuous_ = 0;
    std::uint8_t connectionError_ = 0;
    bool timerEnabled_ = false;
};

class TStandInLogPage final : public QWidget, public TLogPage {
public:
    TStandInLogPage(const TPageContext& context, TStandInJournal* journal);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;
    bool StopLogging() override;
    std::uint8_t Logging() const override { return logging_; }
    std::uint8_t ConnectionError() const override { return connectionError_; }
    void ClearConnectionError() override { connectionError_ = 0; }
    TPageScheduler* Scheduler() override { return &scheduler_; }

    // A test control; StopLogging sets it back to 0.
    void SetLogging(std::uint8_t on) { logging_ = on; }
    // Not owned; null after ClearDevice.
    TDevice* Device = nullptr;
    std::uint8_t Illuminance = 0;  // kept by ClearDevice
    QString LanguageCode;

private:
    TStandInJournal* journal_;
    // Named "log", so its entries share the "log." prefix with the page's own.
    TStandInScheduler scheduler_;
    std::uint8_t logging_ = 0;
    std::uint8_t connectionError_ = 0;
};

// One class for the checker and bin pages alike, told apart only by the name given at
// construction.
class TStandInDevicePage final : public QWidget, public TBinPage {
public:
    TStandInDevicePage(const TPageContext& context, TStandInJournal* journal, QString name);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) override;
    void ClearDevice() override;
    void RefreshDiagrams() override;
    TDevice* Device = nullptr;
    std::uint8_t Illuminance = 0;  // kept by ClearDevice
    QString LanguageCode;

private:
    TStandInJournal* journal_;
    // Used as object name and journal prefix, such as "checker" or "bin".
    QString name_;
};

// The tm30 and transmit pages; unlike the others, it keeps no illuminance.
class TStandInSingleDevicePage final : public QWidget, public TSingleDevicePage {
public:
    TStandInSingleDevicePage(const TPageContext& context, TStandInJournal* journal, QString name);
    QWidget* Widget() override { return this; }
    void ApplyLanguage(const QString& code) override;
    void SetDevice(TDevice* device, std::uint8_t illuminance) override;
    void ClearDevice() override;
    TDevice* Device = nullptr;
    QString LanguageCode;

private:
    TStandInJournal* journal_;
    QString name_;
};

class TStandInLogReport final : public TLogReport {
public:
    // Has no widget and therefore no parent; the factory's Reports keeps it alive.
    explicit TStandInLogReport(TStandInJournal* journal) : journal_(journal) {}
    void ApplyLanguage(const QString& code) override;
    // Writes nothing: false.
    bool ExportReport(const TLogReportColumns& columns, const std::vector<TLogTankItem*>& items,
                      const IniFile* langFile, const QString& langCode, const QString& pdfPath) override;
    QString LanguageCode;

private:
    TStandInJournal* journal_;
};

// Creates stand-ins; the last page of each kind stays reachable for tests.
class TStandInPageFactory final : public TPageFactory {
public:
    TLogReport* CreateLogReport(const TPageContext& context) override;
    TViewPage* CreateViewPage(const TPageContext& context) override;
    TLogPage* CreateLogPage(const TPageContext& context, TLogReport* report) override;
    TDevicePage* CreateCheckerPage(const TPageContext& context) override;
    TBinPage* CreateBinPage(const TPageContext& context) override;
    TSingleDevicePage* CreateTm30Page(const TPageContext& context) override;
    TSingleDevicePage* CreateTransmitPage(const TPageContext& context) override;

    TStandInJournal Journal;
    // The last page of each kind made, replaced by each new Create call; the factory does not own
    // these pointers.
    TStandInViewPage* View = nullptr;
    TStandInLogPage* Log = nullptr;
    TStandInDevicePage* Checker = nullptr;
    TStandInDevicePage* Bin = nullptr;
    TStandInSingleDevicePage* Tm30 = nullptr;
    TStandInSingleDevicePage* Transmit = nullptr;
    std::vector<std::unique_ptr<TStandInLogReport>> Reports;  // owned here (no widget)
};
