#include "platform/store/BackupWorker.h"

#include "platform/store/Backup.h"

#include <utility>

namespace cw::detail {

BackupWorker::BackupWorker(std::filesystem::path from, std::filesystem::path to)
    : from_(std::move(from)), to_(std::move(to)) {}

BackupWorker::~BackupWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void BackupWorker::Request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
        if (!thread_.joinable()) {
            thread_ = std::thread([this] { Run(); });
        }
    }
    changed_.notify_all();
}

std::vector<DbResult> BackupWorker::TakeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

std::vector<DbResult> BackupWorker::Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !requested_ && !copying_; });
    return std::exchange(finished_, {});
}

void BackupWorker::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A request still pending is copied even when stopping: it holds progress.
        changed_.wait(lock, [this] { return requested_ || stopping_; });
        if (!requested_) {
            return;
        }
        requested_ = false;
        copying_ = true;
        lock.unlock();
        DbResult result = CopyDatabase(from_, to_);
        // After the copy, whose read would otherwise keep the game's next commit from
        // starting the log over. The commit is durable in the log already; a checkpoint
        // that fails leaves it there.
        CheckpointLog(from_);
        lock.lock();
        copying_ = false;
        finished_.push_back(std::move(result));
        changed_.notify_all();
    }
}

} // namespace cw::detail
