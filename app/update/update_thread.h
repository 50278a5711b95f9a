// The update thread: sends every downloaded file to the instrument by its
// kind (boot image, firmware image, instrument file), checks images and
// calibration files first, and reports through one state value that the
// progress window polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/update/firmware_update.h"

// How an update goes. The update thread alone writes it, as one value, so
// the window never reads a mix of two moments.
enum class UpdatePhase : std::uint8_t {
    Sending,   // a file is being loaded, checked or sent (also before the first)
    FileSent,  // the last file was sent and acknowledged; the next follows
    Done,      // every file was sent and acknowledged; the thread has ended its work
    Failed,    // a file could not be sent: nothing more is; the thread has ended its work
    Cut,       // stopped before the next file (the program ends); the thread has ended its work
};
// Done, Failed and Cut: nothing more happens on the update thread.
bool UpdateEnded(UpdatePhase phase);

// The phase of an update: one value, written by the update thread, read by
// the window. A watch set before the update starts sees every write, on the
// writing thread, before the writer goes on (tests hold the update there to
// look at each moment it publishes).
class UpdatePhaseValue {
public:
    UpdatePhase load() const { return value_.load(); }
    UpdatePhaseValue& operator=(UpdatePhase phase) {
        value_.store(phase);
        if (Watch) Watch(phase);
        return *this;
    }
    std::function<void(UpdatePhase)> Watch;

private:
    std::atomic<UpdatePhase> value_{UpdatePhase::Sending};
};

// What the progress window follows. The thread writes, the window reads.
struct UpdateState {
    UpdatePhaseValue Phase;
    std::atomic<int> ProgressStep{50};  // percent per tick for the file being sent

    void setCurrentFile(std::string name);
    std::string currentFile() const;
    // Files that were not sent, and why (unknown names, refused files).
    void addNote(std::string note);
    std::vector<std::string> notes() const;
    // The notes of a new update: those given (what its download left out).
    void restartNotes(std::vector<std::string> notes);

private:
    mutable std::mutex mutex_;  // guards currentFile_ and notes_
    std::string currentFile_;
    std::vector<std::string> notes_;
};

// Where the update sends. The binding to the instrument library finds the
// instrument the download was made for; it refuses when that instrument is
// gone or is now another model (`model` names the download's model, as the
// edition shows it).
class UpdateInstrument {
public:
    enum class Result { Sent, Failed, Refused };
    virtual ~UpdateInstrument() = default;
    // kind Firmware or BootImage: the image transfer; DeviceFile: the file
    // is written to devicePath ("/SYS1/" + name).
    virtual Result send(std::string_view model, UpdateFileKind kind, const std::uint8_t* data,
                        std::size_t size, const std::string& devicePath) = 0;
    // The share (0..1) of the file being sent that has gone, read by the
    // window while send runs; below 0 when the instrument does not tell.
    virtual float sentShare() const { return -1.0f; }
};

struct UpdateJob {
    std::string model;             // model the files were downloaded for
    std::string firmwareFileName;  // model + "-" + version + ".krv"
    std::string downloadFolder;
    std::vector<std::string> names;  // downloaded files in sending order (at most 64 are handled)
    std::vector<std::string> notes;  // listed files the download left out, and why
};

// The firmware and instrument-file update thread.
class Updatefw {
public:
    Updatefw(UpdateJob job, UpdateInstrument& instrument, UpdateState& state);
    ~Updatefw();  // joins the thread
    Updatefw(const Updatefw&) = delete;
    Updatefw& operator=(const Updatefw&) = delete;

    // Starts Execute on the object's own thread (once).
    void Start();
    void Join();
    // The thread's work has ended (the state's phase is an end): a join
    // returns at once.
    bool Finished() const { return finished_.load(); }
    // No file is begun after the one being sent: the run ends as Cut, the
    // files not sent named in the notes. The file being sent ends first
    // (bounded by its transfer's own time limits).
    void RequestStop() { stop_.store(true); }
    bool StopRequested() const { return stop_.load(); }

    // Sends every file; on success deletes the downloads. A file that cannot
    // be loaded or fails its check is deleted at once (the run ends there).
    void Execute();

    // Loads a file of at most kUpdateImageBufferSize bytes into buffer; with
    // check set the image check must pass. False when the file cannot be
    // opened or read whole, is too large or fails the check.
    static bool LoadImage(const std::string& path, std::vector<std::uint8_t>& buffer,
                          std::size_t* size, bool check);
    // Deletes every listed file from the download folder, then the folder
    // when it is empty.
    void DeleteDownloads();

private:
    bool sendOne(const std::string& name, UpdateFileKind kind, std::vector<std::uint8_t>& buffer);
    // The run's last write: its end, then the thread's.
    void end(UpdatePhase phase);

    UpdateJob job_;
    UpdateInstrument& instrument_;
    UpdateState& state_;
    std::thread thread_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> stop_{false};
};
