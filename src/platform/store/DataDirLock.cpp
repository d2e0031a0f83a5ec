#include "platform/store/DataDirLock.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace cw {
namespace {

// The process id the holder wrote into the lock file, as text ("" when none can be read).
std::string HolderOf(int fd) {
    std::array<char, 32> buffer{};
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size() - 1, 0);
    std::string text(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return {};
        }
    }
    return text;
}

} // namespace

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    bool writable = fd >= 0;
    if (fd < 0) {
        // A read-only folder or lock file: a lock on a read-only descriptor still keeps
        // out a copy that could write once the folder is writable again.
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    Result result;
    if (fd < 0) {
        result.error =
            fmt::format("cannot open the lock file {}: {}", file.string(), std::strerror(errno));
        return result;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            const std::string holder = HolderOf(fd);
            result.inUse = true;
            result.error = fmt::format(
                "the data folder {} is in use by another copy of the game ({}); close it "
                "first, or start this one with another --data-dir",
                dir.string(), holder.empty() ? "its process id is unknown" : "process " + holder);
        } else {
            result.error = fmt::format("cannot lock {}: {}", file.string(), std::strerror(error));
        }
        ::close(fd);
        return result;
    }
    if (writable) {
        const std::string pid = std::to_string(::getpid()) + "\n";
        // Only for the message of a second copy: a full disk that refuses it changes
        // nothing about the lock.
        if (::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
        }
    }
    result.lock.reset(new DataDirLock(fd));
    return result;
}

DataDirLock::~DataDirLock() {
    ::close(fd_);
}

} // namespace cw
