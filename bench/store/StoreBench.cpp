// Cost of the store's durable commits on disk (WAL, synchronous=FULL).
#include "platform/services/Log.h"
#include "platform/store/Store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// A fresh folder on disk (not :memory:) for one benchmark run.
class BenchDir {
public:
    BenchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cubeway-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path File() const { return cw::Store::FileIn(path_); }

private:
    std::filesystem::path path_;
};

// One value written and flushed, as the game does when a setting changes.
void BM_SetIntAndSave(benchmark::State& state) {
    cw::SetConsoleLog(false);
    BenchDir dir;
    cw::Store store(dir.File());
    std::int32_t value = 0;
    for (auto _ : state) {
        // A new value each time: writing an unchanged value costs nothing.
        store.SetInt("coins", ++value);
        benchmark::DoNotOptimize(store.Save());
    }
}
BENCHMARK(BM_SetIntAndSave)->Unit(benchmark::kMicrosecond);

// A whole run record of 19 keys in one transaction and one commit.
void BM_RecordOf19KeysInOneCommit(benchmark::State& state) {
    cw::SetConsoleLog(false);
    BenchDir dir;
    cw::Store store(dir.File());
    std::vector<std::string> keys;
    for (int i = 0; i < 19; ++i) {
        keys.push_back("record." + std::to_string(i));
    }
    std::int32_t value = 0;
    for (auto _ : state) {
        auto record = store.BeginTransaction();
        ++value;
        for (const auto& key : keys) {
            store.SetInt(key, value);
        }
        benchmark::DoNotOptimize(record.Commit());
    }
}
BENCHMARK(BM_RecordOf19KeysInOneCommit)->Unit(benchmark::kMicrosecond);

// Save with nothing pending, as called at every level end whether or not anything changed.
void BM_SaveWithNothingPending(benchmark::State& state) {
    cw::SetConsoleLog(false);
    BenchDir dir;
    cw::Store store(dir.File());
    store.SetInt("coins", 1);
    store.Save();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Save());
    }
}
BENCHMARK(BM_SaveWithNothingPending);

} // namespace

BENCHMARK_MAIN();
