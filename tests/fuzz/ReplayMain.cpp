// Replays fuzz inputs through a fuzz target without libFuzzer, so that the committed
// corpus (the seeds and every input that once crashed a loader) runs in the normal build.
// Arguments are files or folders of files; a folder is read in name order. Fails when it
// finds no input at all, so that a wrong path cannot pass.
//
// The inputs run on a thread with a small stack: a loader whose stack use grows with the
// input's nesting then fails on a corpus file of a few kilobytes, not only on the huge
// ones it would take to exhaust the main thread's stack.
#include "fuzz/FuzzCheck.h"

#include <pthread.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

namespace {

constexpr std::size_t kStackBytes = 512 * 1024;

struct Replay {
    int argc;
    char** argv;
    int status = 1;
};

std::vector<std::filesystem::path> Inputs(const std::filesystem::path& argument) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argument)) {
        for (const auto& entry : std::filesystem::directory_iterator(argument)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(argument)) {
        files.push_back(argument);
    }
    return files;
}

int ReplayAll(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const auto files = Inputs(argv[i]);
        if (files.empty()) {
            std::cerr << argv[i] << ": no input files\n";
            return 1;
        }
        for (const auto& file : files) {
            std::vector<char> bytes(std::filesystem::file_size(file));
            std::ifstream in(file, std::ios::binary);
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
                std::cerr << file.string() << ": cannot read\n";
                return 1;
            }
            // Printed first, so that a crash shows which input caused it.
            std::cout << file.string() << " (" << bytes.size() << " bytes)" << std::endl;
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::cerr << "usage: " << argv[0] << " INPUT_FILE_OR_FOLDER...\n";
        return 1;
    }
    std::cout << replayed << " inputs replayed\n";
    return 0;
}

void* RunReplay(void* replay) {
    auto& r = *static_cast<Replay*>(replay);
    r.status = ReplayAll(r.argc, r.argv);
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    Replay replay{argc, argv};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0 ||
        pthread_attr_setstacksize(&attributes, kStackBytes) != 0 ||
        pthread_create(&thread, &attributes, RunReplay, &replay) != 0 ||
        pthread_join(thread, nullptr) != 0) {
        std::cerr << "cannot start the replay thread\n";
        return 1;
    }
    pthread_attr_destroy(&attributes);
    return replay.status;
}
