// What the main window calls of the pages of the other subsystems (the
// measurement view, data logging, checker, binning, TM-30 and transmission
// pages and the log report). The page libraries implement these interfaces
// and the program's page factory (pages/page_factory.h).
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/settings/edition.h"

class IniFile;
class QWidget;
class TSpLang;
struct TDevice;
struct TLogTankItem;

// What the main window hands to the page constructors. The addresses stay
// valid for the life of the main window; pages read the values through them.
struct TPageContext {
    QWidget* Owner = nullptr;  // the main window (the page is then put on its host panel)
    TSpLang* Lang = nullptr;
    // The language file, or the built-in English texts in its place.
    IniFile* LangFile = nullptr;
    std::uint8_t* MaskMissingOption = nullptr;
    std::uint8_t* PassSound = nullptr;
    std::uint8_t* FailSound = nullptr;
    std::int32_t* AveragingCount = nullptr;
    int Edition = kBuildEdition;  // the main window's edition
};

// A page's capture scheduler as the main window stops it at close.
class TPageScheduler {
public:
    virtual ~TPageScheduler() = default;
    // Stops the running capture; false when it did not stop within its wait.
    virtual bool StopCapture() = 0;
    // Tells the scheduler's threads to end.
    virtual void QuitCaptureScheduler() = 0;
    // Waits until the scheduler's threads have ended (quitting them first).
    virtual void JoinCaptureScheduler() = 0;
};

// One plotted quantity of the log report: a value for each log item in list
// order, the quantity's unit suffix (" lx", or empty) and its name as the
// log page's check box shows it.
struct TLogReportColumn {
    std::vector<float> Values;
    QString Unit;
    QString Name;
};
inline constexpr int kLogReportColumns = 5;
using TLogReportColumns = std::array<TLogReportColumn, kLogReportColumns>;

// The log report as the log page calls it.
class TLogReport {
public:
    virtual ~TLogReport() = default;
    virtual void ApplyLanguage(const QString& code) = 0;
    // Asks the report information, draws the report of the log (at least one
    // item) with its captions in the given language and writes it as a
    // one-page PDF at pdfPath (used as given); true when it was written.
    virtual bool ExportReport(const TLogReportColumns& columns,
                              const std::vector<TLogTankItem*>& items, const IniFile* langFile,
                              const QString& langCode, const QString& pdfPath) = 0;
};

class TPage {
public:
    virtual ~TPage() = default;
    // The page's widget (owned by its host panel).
    virtual QWidget* Widget() = 0;
    virtual void ApplyLanguage(const QString& code) = 0;
};

// The devices handed to a page's SetDevice(s) are held by the caller for that
// call only: the page copies what it keeps of them (serial, model name,
// facts) and never keeps a device object, which the hot-plug pass may free
// at any moment after; it looks the instrument up by its serial when it
// captures.
class TViewPage : public TPage {
public:
    virtual void SetDevices(const std::vector<TDevice*>* devices, std::uint8_t illuminance,
                            std::uint8_t special) = 0;
    virtual void ClearDevices() = 0;
    virtual bool StopContinuousCapture() = 0;
    virtual void SaveSplitterSizes() = 0;
    virtual void RefreshDiagrams() = 0;
    // 1 while continuous capture runs.
    virtual std::int32_t ContinuousCapture() const = 0;
    // Set by the page when a continuous batch failed; the main window clears it.
    virtual std::uint8_t ConnectionError() const = 0;
    virtual void ClearConnectionError() = 0;
    virtual TPageScheduler* Scheduler() = 0;
    virtual void SetTimerEnabled(bool enabled) = 0;
    // Captured measurements that have not been saved to a file.
    virtual int UnsavedCount() const = 0;
    // The continuous run was stopped from outside (an instrument went): the
    // Continuous and Capture buttons go back to their idle state.
    virtual void ReleaseContinuousButton() = 0;
};

class TLogPage : public TPage {
public:
    virtual void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) = 0;
    virtual void ClearDevice() = 0;
    virtual bool StopLogging() = 0;
    // 1 while logging.
    virtual std::uint8_t Logging() const = 0;
    virtual std::uint8_t ConnectionError() const = 0;
    virtual void ClearConnectionError() = 0;
    virtual TPageScheduler* Scheduler() = 0;
    // Samples of the log that would be lost with it: neither saved to a
    // file nor written to a temporary log file.
    virtual int UnsavedCount() const = 0;
};

// The checker and binning pages.
class TDevicePage : public TPage {
public:
    virtual void SetDevice(TDevice* device, std::uint8_t illuminance, std::uint8_t special) = 0;
    virtual void ClearDevice() = 0;
};

class TBinPage : public TDevicePage {
public:
    virtual void RefreshDiagrams() = 0;
};

// The TM-30 and transmission pages (no special-model flag).
class TSingleDevicePage : public TPage {
public:
    virtual void SetDevice(TDevice* device, std::uint8_t illuminance) = 0;
    virtual void ClearDevice() = 0;
};

class TPageFactory {
public:
    virtual ~TPageFactory() = default;
    virtual TLogReport* CreateLogReport(const TPageContext& context) = 0;
    virtual TViewPage* CreateViewPage(const TPageContext& context) = 0;
    virtual TLogPage* CreateLogPage(const TPageContext& context, TLogReport* report) = 0;
    virtual TDevicePage* CreateCheckerPage(const TPageContext& context) = 0;
    virtual TBinPage* CreateBinPage(const TPageContext& context) = 0;
    virtual TSingleDevicePage* CreateTm30Page(const TPageContext& context) = 0;
    virtual TSingleDevicePage* CreateTransmitPage(const TPageContext& context) = 0;
};
