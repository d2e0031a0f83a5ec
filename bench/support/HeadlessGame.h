#pragma once

// What the benchmarks that boot the real game share: a scratch data folder, the options of
// a headless run as fast as the CPU allows, a save that starts at a chosen level, and the
// shipped game with its level table stretched.
#include "defines/ObjHierarcy.h"
#include "level/LevelStruct.h"
#include "platform/app/Application.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class ObjectPooler;

namespace cwbench {

// A fresh folder below the temporary directory, removed with its content afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Headless, fixed frame steps as fast as the CPU allows, seed 5, no analytics, the save in
// dataDir.
cw::AppOptions HeadlessOptions(const std::filesystem::path& dataDir);

// Writes a save into dataDir whose player is at this level, so the next start plays it.
// False when the save could not be written.
bool StartAtLevel(const std::filesystem::path& dataDir, std::int32_t level);

// Takes a parked cube of that rank from pool into the stack list, as touching a loose cube
// does; false when the pool has none to give.
bool StackPooledCube(ObjectPooler& pool, qv::tarn::globalDefines::ObjHierarcy rank);

// The record stretched scale times: scale times the gates, each gate with its own row of
// collectibles and its obstacles, at the record's gate spacing, on a platform long enough
// for them. Every stretch of the run looks like a stretch of the original level.
LevelStruct Stretch(const LevelStruct& record, std::int32_t scale);

// The shipped game, except that its game scene is built from the shipped level table with
// every record stretched by scale (1: the shipped table).
cw::GameDefinition StretchedGame(std::int32_t scale);

} // namespace cwbench
