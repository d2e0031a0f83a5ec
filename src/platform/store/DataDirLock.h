#pragma once

// Keeps a second copy of the game off a data folder: two copies writing one save undo
// each other's claims and purchases. The lock is an exclusive OS file lock (flock) on
// <dir>/cubeway.lock, held for as long as the DataDirLock lives; the kernel drops it when
// the process ends in any way, so a killed game never leaves a stale lock. The holder
// writes its process id into the file for the message the next copy prints.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace cw {

class DataDirLock {
public:
    // Name of the lock file inside the data folder.
    static constexpr std::string_view kFileName = "cubeway.lock";

    struct Result {
        // The lock, when this process holds it now.
        std::unique_ptr<DataDirLock> lock;
        // Set when another process holds it; error then names the folder and the process.
        bool inUse = false;
        // Why there is no lock (in use, or the lock file cannot be made).
        std::string error;
    };

    // Takes the lock on dir without waiting. A folder where the lock file can be neither
    // made nor opened (a read-only folder without one) gives no lock and no inUse: nothing
    // can be written there anyway.
    static Result Acquire(const std::filesystem::path& dir);

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace cw
