#pragma once

// A disk that fails on request: an SQLite file system, installed as the default for as long
// as it exists, that passes everything to the real one except the writes and syncs it is
// told to fail (with SQLITE_FULL, as a full disk does) and the reads it is told to fail
// (with SQLITE_IOERR_READ, as a failing disk does).
#include <filesystem>
#include <string>

namespace cw::test {

class FailingVfs {
public:
    // Installs the file system as SQLite's default.
    FailingVfs();
    // Puts the previous default back.
    ~FailingVfs();
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    // Lets n more writes through, then fails every write and sync to files whose path
    // contains fragment ("" = every file) until Heal().
    void FailAfter(int n, std::string fragment = "");
    // Fails every read of this file (the file itself, not whatever later takes its name)
    // until Heal().
    void FailReadsOf(const std::filesystem::path& file);
    // Lets every write and read through again.
    void Heal();
    // Writes that failed so far.
    int FailedWrites() const;
};

} // namespace cw::test
