/*
 * Runs a firmware update on its own thread and reports it through an UpdateState that the progress
 * window polls. Start launches Execute once. Execute keeps the job's names that are plain and of a
 * known kind, reserves one image buffer, and passes each file in order to sendOne. sendOne loads
 * and checks the file, sets the progress step and hands it to the UpdateInstrument. Every way out
 * of Execute goes through end, which writes the final phase and then marks the thread finished;
 * the stop flag is read only between files.
 */
#include "app/update/update_thread.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "app/update/instrument_file_check.h"

namespace fs = std::filesystem;

// Sending and FileSent are the two phases that are not ends.
bool UpdateEnded(UpdatePhase phase) {
    return phase == UpdatePhase::Done || phase == UpdatePhase::Failed || phase == UpdatePhase::Cut;
}

void UpdateState::setCurrentFile(std::string name) {
    std::lock_guard<std::mutex> g(mutex_);
    currentFile_ = std::move(name);
}

std::string UpdateState::currentFile() const {
    std::lock_guard<std::mutex> g(mutex_);
    return currentFile_;
}

void UpdateState::addNote(std::string note) {
    std::lock_guard<std::mutex> g(mutex_);
    notes_.push_back(std::move(note));
}

std::vector<std::string> UpdateState::notes() const {
    std::lock_guard<std::mutex> g(mutex_);
    return notes_;
}

void UpdateState::restartNotes(std::vector<std::string> notes) {
    std::lock_guard<std::mutex> g(mutex_);
    notes_ = std::move(notes);
}

Updatefw::Updatefw(UpdateJob job, UpdateInstrument& instrument, UpdateState& state)
    : job_(std::move(job)), instrument_(instrument), state_(state) {}

Updatefw::~Updatefw() { Join(); }

void Updatefw::Start() {
    // A thread that is running or has already finished is never started again, so a second Start
    // does nothing.
    if (thread_.joinable() || finished_.load()) return;
    // A file counts as being prepared from the start, so the window never
    // takes the time before the first file for a failure.
    state_.Phase = UpdatePhase::Sending;
    // The thread uses this object; the destructor joins it, so the thread never outlives the
    // object.
    thread_ = std::thread([this] { Execute(); });
}

void Updatefw::Join() {
    if (thread_.joinable()) thread_.join();
}

bool Updatefw::LoadImage(const std::string& path, std::vector<std::uint8_t>& buffer,
                         std::size_t* size, bool check) {
    *size = 0;
    std::error_code ec;
    const auto length = fs::file_size(path, ec);
    // The length is checked against the buffer as well as the constant, so fread can never write
    // past the buffer.
    if (ec || length > kUpdateImageBufferSize || length > buffer.size()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const std::size_t got = length ? std::fread(buffer.data(), 1, std::size_t(length), f) : 0;
    // A file that grew since its size was taken is not loaded in part.
    const bool atEnd = std::fgetc(f) == EOF;
    std::fclose(f);
    if (got != length || !atEnd) return false;
    // Device files skip the image check; sendOne checks them with CheckInstrumentFile instead.
    if (check && !VerifyImage(buffer.data(), got)) return false;
    *size = got;
    return true;
}

bool Updatefw::sendOne(const std::string& name, UpdateFileKind kind,
                       std::vector<std::uint8_t>& buffer) {
    state_.Phase = UpdatePhase::Sending;
    const std::string path = (fs::path(job_.downloadFolder) / name).string();
    // A file refused here is no finished download: it goes, so that the next
    // update fetches it again rather than meeting the same bytes.
    const auto refuse = [&](const std::string& reason) {
        std::error_code ec;
        fs::remove(path, ec);
        state_.addNote(name + ": " + reason + "; the next update fetches it again");
        return false;
    };
    std::size_t size = 0;
    if (!LoadImage(path, buffer, &size, kind != UpdateFileKind::DeviceFile))
        return refuse("cannot be loaded, too large, or damaged");
    std::string devicePath;
    if (kind == UpdateFileKind::DeviceFile) {
        std::string reason;
        if (!CheckInstrumentFile(name, buffer.data(), size, &reason)) return refuse(reason);
        // A device file goes to the device folder under the same name; images get an empty device
        // path.
        devicePath = std::string(kDeviceFolder) + name;
    }
    // Set before send starts, so the window's polling during the transfer uses this file's step.
    state_.ProgressStep = ProgressStep(kind, size);
    const UpdateInstrument::Result r =
        instrument_.send(job_.model, kind, buffer.data(), size, devicePath);
    if (r == UpdateInstrument::Result::Refused) {
        state_.addNote(name + ": the " + job_.model +
                       " the download was made for is gone or reports another model");
        return false;
    }
    if (r != UpdateInstrument::Result::Sent) {
        state_.addNote(name + ": the instrument did not accept it");
        return false;
    }
    return true;
}

void Updatefw::Execute() {
    struct Item {
        std::string name;
        UpdateFileKind kind;
    };
    std::vector<Item> items;
    // At most kMaxDownloadNames names are read; an empty name ends the list, while an unusable
    // name is skipped with a note.
    const std::size_t count = std::min(job_.names.size(), kMaxDownloadNames);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& name = job_.names[i];
        if (name.empty()) break;
        UpdateFileKind kind;
        if (!IsPlainFileName(name) || !ClassifyUpdateName(name, job_.firmwareFileName, &kind)) {
            state_.addNote(name + ": not a file the update can send; skipped");
            continue;
        }
        items.push_back({name, kind});
    }

    // A run that ends before its first file names the update's firmware
    // file, the file it was for.
    if (items.empty()) {
        state_.setCurrentFile(job_.firmwareFileName);
        state_.addNote("no file to send");
        end(UpdatePhase::Failed);
        return;
    }
    std::vector<std::uint8_t> buffer;
    // One buffer of the largest image size is reused for every file; a failed allocation ends the
    // run as Failed instead of throwing out of the thread.
    try {
        buffer.assign(kUpdateImageBufferSize, 0);
    } catch (const std::bad_alloc&) {
        state_.setCurrentFile(job_.firmwareFileName);
        state_.addNote("no memory for the image buffer");
        end(UpdatePhase::Failed);
        return;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A stop is seen only before a file. With four files and a stop during the second, the
        // second finishes and the note lists the third and fourth.
        if (stop_.load()) {
            std::string rest;
            for (std::size_t j = i; j < items.size(); ++j)
                rest += (rest.empty() ? "" : ", ") + items[j].name;
            state_.addNote("the update was cut before its end; not sent: " + rest);
            end(UpdatePhase::Cut);
            return;
        }
        state_.setCurrentFile(items[i].name);
        // The first file that fails ends the run; the files after it are neither sent nor deleted.
        if (!sendOne(items[i].name, items[i].kind, buffer)) {
            end(UpdatePhase::Failed);
            return;
        }
        state_.Phase = UpdatePhase::FileSent;
    }
    buffer.clear();
    buffer.shrink_to_fit();
    // The downloads are deleted only when every file was sent.
    DeleteDownloads();
    end(UpdatePhase::Done);
}

void Updatefw::end(UpdatePhase phase) {
    // The phase is written before finished_, so a reader that sees Finished true also sees an end
    // phase; the phase's Watch runs before that.
    state_.Phase = phase;
    finished_ = true;
}

void Updatefw::DeleteDownloads() {
    std::error_code ec;
    // Every name of the job is removed, including those beyond the limit or skipped as unusable,
    // but never one that is not a plain file name.
    for (const std::string& name : job_.names) {
        if (!IsPlainFileName(name)) continue;
        fs::remove(fs::path(job_.downloadFolder) / name, ec);
    }
    // Removing a folder succeeds only when it is empty; any error is dropped into ec.
    fs::remove(job_.downloadFolder, ec);  // only when empty
}
