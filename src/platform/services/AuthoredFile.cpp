#include "platform/services/AuthoredFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cw {
namespace {

AuthoredFile Fail(std::string what) {
    return {std::nullopt, std::move(what)};
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

AuthoredFile ReadAuthoredFile(const std::filesystem::path& file, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one. The type is
    // then checked on the open descriptor, so a file swapped in between cannot slip by.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        return Fail("no such file or not readable");
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        return Fail("read error");
    }
    if (S_ISDIR(info.st_mode)) {
        return Fail("it is a directory");
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail("not a regular file (a FIFO, socket or device)");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        return Fail(fmt::format("larger than {} bytes", limit));
    }
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    // One byte more than the limit is asked for, so a file that grew after fstat is caught.
    for (;;) {
        if (filled == content.size()) {
            if (content.size() > limit) {
                return Fail(fmt::format("larger than {} bytes", limit));
            }
            content.resize(std::min(limit + 1, content.size() + 4096));
        }
        const ssize_t got = ::read(fd.Get(), content.data() + filled, content.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Fail("read error");
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    content.resize(filled);
    return {std::move(content), {}};
}

} // namespace cw
