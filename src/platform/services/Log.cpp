/*
 * Sends each log line through one shared distributing sink to the console, an optional rotating
 * file, the live captures and the tails. Logger::Write escapes the text and passes it to the
 * spdlog logger of its name, which is created on first use. All of those loggers feed the same
 * distributing sink, so a sink added or removed later takes effect for every one of them. The
 * sinks are spdlog's single-threaded kind and take no lock, so logging and changes to the sinks
 * must not run at the same time on different threads.
 */
#include "platform/services/Log.h"

#include "platform/services/Printable.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace cw {
namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return spdlog::level::info;
    case LogLevel::Warning:
        return spdlog::level::warn;
    case LogLevel::Error:
        return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Folds spdlog's wider range into three levels: critical counts as Error, while trace and debug
// count as Info.
LogLevel FromSpd(spdlog::level::level_enum level) {
    if (level >= spdlog::level::err) {
        return LogLevel::Error;
    }
    return level == spdlog::level::warn ? LogLevel::Warning : LogLevel::Info;
}

// Hands every record to the live LogCapture objects.
class CaptureSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    // Not owned: each pointer is the records_ of a live LogCapture, which adds it on construction
    // and takes it out on destruction.
    std::vector<std::vector<LogRecord>*> targets;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        for (auto* target : targets) {
            target->push_back({FromSpd(msg.level),
                               std::string(msg.logger_name.begin(), msg.logger_name.end()),
                               std::string(msg.payload.begin(), msg.payload.end())});
        }
    }
    void flush_() override {}
};

} // namespace

// The ring behind a LogTail: the newest line overwrites the oldest once it is full.
class LogTail::Sink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
    // At least one slot, since sink_it_ writes to ring_[next_] and takes remainders by the ring's
    // size.
    explicit Sink(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

    std::vector<LogRecord> Lines() const {
        std::vector<LogRecord> lines;
        lines.reserve(count_);
        // Until the ring is full the oldest line is in slot 0; after that it is in next_, the slot
        // to be overwritten next. With 3 slots and 4 lines written, next_ is 1 and the slots are
        // read in the order 1, 2, 0.
        const std::size_t oldest = count_ < ring_.size() ? 0 : next_;
        for (std::size_t i = 0; i < count_; ++i) {
            lines.push_back(ring_[(oldest + i) % ring_.size()]);
        }
        return lines;
    }
    std::size_t Capacity() const { return ring_.size(); }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The slot is overwritten in place, so its strings can reuse the memory they already hold.
        LogRecord& slot = ring_[next_];
        slot.level = FromSpd(msg.level);
        slot.logger.assign(msg.logger_name.begin(), msg.logger_name.end());
        slot.text.assign(msg.payload.begin(), msg.payload.end());
        next_ = (next_ + 1) % ring_.size();
        count_ = std::min(count_ + 1, ring_.size());
    }
    void flush_() override {}

private:
    std::vector<LogRecord> ring_;
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

namespace {

struct LogState {
    std::shared_ptr<spdlog::sinks::dist_sink_st> all =
        std::make_shared<spdlog::sinks::dist_sink_st>();
    std::shared_ptr<spdlog::sinks::stderr_color_sink_st> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_st>();
    std::shared_ptr<spdlog::sinks::rotating_file_sink_st> file;
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> backends;

    LogState() {
        console->set_pattern("[%H:%M:%S.%e] [%n] [%^%l%$] %v");
        all->add_sink(console);
        all->add_sink(capture);
    }

    spdlog::logger& Backend(const std::string& name) {
        auto it = backends.find(name);
        if (it == backends.end()) {
            auto logger = std::make_shared<spdlog::logger>(name, all);
            // The logger lets every level through and leaves filtering to the sinks, so a quieter
            // console does not hide lines from the file, captures or tails.
            logger->set_level(spdlog::level::trace);
            // Warnings and errors are flushed at once, so they reach the file even if the program
            // dies soon after.
            logger->flush_on(spdlog::level::warn);
            it = backends.emplace(name, std::move(logger)).first;
        }
        return *it->second;
    }
};

// Built on the first call, so logging works even from code that runs during static initialisation.
LogState& State() {
    static LogState state;
    return state;
}

} // namespace

void Logger::Write(LogLevel level, std::string_view text) const {
    // Texts carry names and lines read from files; escaped, no byte of them can drive the
    // terminal or start a line of its own in game.log.
    State().Backend(name_).log(ToSpd(level), "{}", Printable(text));
}

// The map holds each Logger through a pointer and nothing here removes one, so the returned
// reference stays valid as more are added and callers may keep it.
const Logger& GetLogger(std::string_view subsystem) {
    auto& loggers = State().loggers;
    auto it = loggers.find(subsystem);
    if (it == loggers.end()) {
        std::string name(subsystem);
        it = loggers.emplace(name, std::make_unique<Logger>(name)).first;
    }
    return *it->second;
}

bool SetLogFile(const std::filesystem::path& file, LogFileLimit limit) {
    auto& state = State();
    // The old file is detached first, so an empty path simply turns file logging off, and a failed
    // open leaves no file sink behind.
    if (state.file) {
        state.all->remove_sink(state.file);
        state.file.reset();
    }
    if (file.empty()) {
        return true;
    }
    // Both limits are raised to at least 1, which also keeps files - 1 from wrapping round to a
    // huge count when files is 0. With files at 3 there are two numbered copies beside the current
    // file.
    try {
        // The sink keeps file plus older files - 1 numbered copies (game.1.log, ...).
        state.file = std::make_shared<spdlog::sinks::rotating_file_sink_st>(
            file.string(), std::max<std::size_t>(limit.bytes, 1),
            std::max<std::size_t>(limit.files, 1) - 1);
        state.file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%n] [%l] %v");
        state.all->add_sink(state.file);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        // state.file is still null here, so this message goes to the remaining sinks only.
        GetLogger("app").Error("cannot open log file {}: {}", file.string(), e.what());
        return false;
    }
}

void SetConsoleLog(bool enabled, LogLevel minimum) {
    // Only the console sink's level changes; the other sinks still receive every line.
    State().console->set_level(enabled ? ToSpd(minimum) : spdlog::level::off);
}

LogCapture::LogCapture() {
    State().capture->targets.push_back(&records_);
}

LogCapture::~LogCapture() {
    // Must happen before records_ is destroyed, or the next line logged would be written through a
    // dangling pointer.
    auto& targets = State().capture->targets;
    targets.erase(std::remove(targets.begin(), targets.end(), &records_), targets.end());
}

LogTail::LogTail(std::size_t capacity) : sink_(std::make_shared<Sink>(capacity)) {
    State().all->add_sink(sink_);
}

LogTail::~LogTail() {
    State().all->remove_sink(sink_);
}

std::vector<LogRecord> LogTail::Lines() const {
    return sink_->Lines();
}

std::size_t LogTail::Capacity() const {
    return sink_->Capacity();
}

// The whole text must match, in the escaped form that Logger::Write passes on, not as the caller
// first gave it.
int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [&](const LogRecord& r) { return r.text == text; }));
}

int LogCapture::Count(LogLevel level, std::string_view text) const {
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(),
                      [&](const LogRecord& r) { return r.level == level && r.text == text; }));
}

int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
    return static_cast<int>(
        std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) {
            return r.level == level && r.text.find(fragment) != std::string::npos;
        }));
}

} // namespace cw
