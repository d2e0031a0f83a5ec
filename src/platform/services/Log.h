#pragma once

// Logging at info, warning and error level, one named logger per subsystem, to the
// console and to game.log in the data directory. The game's fixed log texts are part of
// its behaviour, so tests capture what is logged with LogCapture and assert on it.
#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw {

enum class LogLevel { Info, Warning, Error };

// One named logger (a subsystem: "core", "stack", "physics", ...).
class Logger {
public:
    explicit Logger(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    template <typename... Args> void Info(fmt::format_string<Args...> f, Args&&... args) const {
        Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args> void Warning(fmt::format_string<Args...> f, Args&&... args) const {
        Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
    }
    template <typename... Args> void Error(fmt::format_string<Args...> f, Args&&... args) const {
        Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
    }
    void Write(LogLevel level, std::string_view text) const;

private:
    std::string name_;
};

// The logger of a subsystem, created on first use; lives for the whole program.
const Logger& GetLogger(std::string_view subsystem);

// How large the log may grow on disk: when the file would pass bytes it is renamed to
// <stem>.1<ext> (the older ones move up to .2, ...) and a new file is begun, so at most
// files files of bytes each are kept (game.log, game.1.log, game.2.log by default).
struct LogFileLimit {
    std::size_t bytes = std::size_t{5} << 20;
    std::size_t files = 3;
};

// Sends the log to a file as well (appending, rotated at the limit); an empty path closes
// the file. Returns false, and logs an error, when the file cannot be opened.
bool SetLogFile(const std::filesystem::path& file, LogFileLimit limit = {});
// Console output on or off (tests keep it quiet), and the lowest level printed there.
void SetConsoleLog(bool enabled, LogLevel minimum = LogLevel::Info);

// One logged line as a capture saw it.
struct LogRecord {
    LogLevel level;
    std::string logger;
    std::string text;
};

// Records every line logged while it exists (captures may nest; each sees all lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogRecord>& Records() const { return records_; }
    // Lines with exactly this text (and level).
    int Count(std::string_view text) const;
    int Count(LogLevel level, std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }
    // Lines at this level whose text contains the fragment.
    int CountContaining(LogLevel level, std::string_view fragment) const;
    void Clear() { records_.clear(); }

private:
    friend class Logger;
    std::vector<LogRecord> records_;
};

// Keeps the last lines logged while it exists, in a ring of fixed capacity (the debug
// overlay's view of the log). Like the other sinks it is single-threaded: log only from
// the main thread while one exists.
class LogTail {
public:
    static constexpr std::size_t kDefaultCapacity = 12;

    explicit LogTail(std::size_t capacity = kDefaultCapacity);
    ~LogTail();
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    // The kept lines, oldest first.
    std::vector<LogRecord> Lines() const;
    std::size_t Capacity() const;

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
};

} // namespace cw
