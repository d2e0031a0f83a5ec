#pragma once

// Copies a save file to its backup on a thread of its own (engine-internal), so that a
// slow disk never holds up a frame: each copy syncs the new file and its folder, which
// takes milliseconds on a quiet disk and far more on a busy one. Requests made while a
// copy runs fold into one more copy after it, which reads the newest committed state.
// Results go back to the owner's thread, which reports them (the logs are not shared
// between threads).
#include "platform/store/SaveDb.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace cw::detail {

class BackupWorker {
public:
    BackupWorker(std::filesystem::path from, std::filesystem::path to);
    // Finishes the copy in hand and the one requested, if any, then stops the thread.
    ~BackupWorker();
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    // Asks for a copy of what from holds now; the thread starts with the first request.
    void Request();
    // The results of the copies finished since the last call, oldest first, without
    // waiting.
    std::vector<DbResult> TakeFinished();
    // Waits until no copy is running or asked for, then returns as TakeFinished.
    std::vector<DbResult> Wait();

private:
    void Run();

    const std::filesystem::path from_;
    const std::filesystem::path to_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool copying_ = false;
    bool stopping_ = false;
    std::vector<DbResult> finished_;
    std::thread thread_;
};

} // namespace cw::detail
