/*
 * Turns gameplay calls into events and appends each one to a file as a line of JSON. The reporting
 * methods build an event with a placeholder time and pass it to Send, which drops it when
 * reporting is off or there is no sink, and otherwise sets the time and hands it to the sink's
 * Write. JsonLinesSink opens its file at the first event and keeps the descriptor until it is
 * destroyed. File errors are logged rather than returned, so callers don't learn of them.
 */
#include "platform/services/Analytics.h"

#include "platform/services/Log.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cw {

JsonLinesSink::JsonLinesSink(std::filesystem::path file) : file_(std::move(file)) {}

JsonLinesSink::~JsonLinesSink() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string JsonLinesSink::Format(const AnalyticsEvent& event) {
    nlohmann::ordered_json line;
    line["sdk"] = event.sdk;
    line["event"] = event.event;
    // An unset optional leaves its key out instead of writing null, so a level event gives
    // {"sdk":"publisher","event":"level_started","level":3,"time":12.5}.
    if (event.name) {
        line["name"] = *event.name;
    }
    if (event.level) {
        line["level"] = *event.level;
    }
    if (event.value) {
        // Through the float's shortest text, so 0.1f is written 0.1 and not as its
        // double expansion. JSON has no infinity or NaN: those are written null.
        const float v = *event.value;
        if (std::isfinite(v)) {
            line["value"] = std::strtod(fmt::format("{}", v).c_str(), nullptr);
        } else {
            line["value"] = nullptr;
        }
    }
    line["time"] = event.time;
    // Names come from game code; bad UTF-8 must not throw here.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesSink::ReportOnce(int error, std::string_view action) {
    // The set is keyed by the error number alone, so a code already reported for open is not
    // logged again for write.
    if (reportedErrors_.insert(error).second) {
        GetLogger("analytics")
            .Error("cannot {} {}: {}; analytics events are being dropped", action, file_.string(),
                   std::strerror(error));
    }
}

void JsonLinesSink::Write(const AnalyticsEvent& event) {
    if (fd_ < 0) {
        fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        // fd_ stays negative after a failure, so the next event tries to open the file again.
        if (fd_ < 0) {
            ReportOnce(errno, "open");
            return;
        }
    }
    const std::string line = Format(event) + '\n';
    ssize_t written = 0;
    do {
        written = ::write(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written < 0) {
        ReportOnce(errno, "write");
    } else if (static_cast<std::size_t>(written) != line.size()) {
        // A full disk took only the start of the line: cut it off so no half line stays.
        struct stat info {};
        // O_APPEND put the partial line at the end of the file: if 40 bytes of it brought the size
        // to 1000, the file is cut back to 960.
        if (::fstat(fd_, &info) == 0) {
            [[maybe_unused]] const int cut = ::ftruncate(fd_, info.st_size - written);
        }
        // A short write is not a failure to the system and sets no errno, so the code is supplied
        // here.
        ReportOnce(ENOSPC, "write");
    }
}

Analytics::Analytics(std::unique_ptr<AnalyticsSink> sink) : sink_(std::move(sink)) {}

void Analytics::Send(AnalyticsEvent event) {
    if (!enabled_ || !sink_) {
        return;
    }
    event.time = timeSource_ ? timeSource_() : 0.0;
    sink_->Write(event);
}

void Analytics::Initialize() {
    Send({"game", "initialize", {}, {}, {}, 0.0});
}

void Analytics::ProgressionStart(std::string_view name) {
    Send({"game", "progression_start", std::string(name), {}, {}, 0.0});
}

void Analytics::ProgressionComplete(std::string_view name) {
    Send({"game", "progression_complete", std::string(name), {}, {}, 0.0});
}

void Analytics::DesignEvent(std::string_view name, float value) {
    Send({"game", "design", std::string(name), {}, value, 0.0});
}

void Analytics::LevelStarted(int level) {
    Send({"publisher", "level_started", {}, level, {}, 0.0});
}

void Analytics::LevelCompleted(int level) {
    Send({"publisher", "level_completed", {}, level, {}, 0.0});
}

} // namespace cw
