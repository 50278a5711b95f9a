// The engine keeps its per-instrument folders under the user's cache
// location: a test that opens engines points it at a folder of its own
// (removed at the end) and lets the engine's controls run without their
// settling pauses, for the object's life.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "device/engine_callbacks.h"

class TEngineCacheFolder {
public:
    TEngineCacheFolder() {
        char folder[] = "/tmp/lumora_engine_cache_XXXXXX";
        if (mkdtemp(folder) != nullptr) folder_ = folder;
        if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache_ = old, hadCache_ = true;
        setenv("XDG_CACHE_HOME", folder_.c_str(), 1);
        EngTiming().ControlSleepMs = 0;
    }
    ~TEngineCacheFolder() {
        EngTiming().ControlSleepMs = 300;
        if (hadCache_)
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    TEngineCacheFolder(const TEngineCacheFolder&) = delete;
    TEngineCacheFolder& operator=(const TEngineCacheFolder&) = delete;
    bool Made() const { return !folder_.empty(); }

private:
    std::string folder_, oldCache_;
    bool hadCache_ = false;
};
