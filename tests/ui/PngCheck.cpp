// Checks a screenshot of the windowed game (used by windowed_proof.sh, which cannot rely
// on python on CI):
//
//   png_check FILE WIDTH HEIGHT MIN_COLOURS [--near X Y R G B TOLERANCE RADIUS]...
//             [--differs OTHER PERCENT]... [--differs-in OTHER X Y W H PERCENT]...
//             [--count R G B TOLERANCE MIN_PIXELS]...
//             [--dark LEVEL PERCENT] [--matches REFERENCE TOLERANCE PERCENT]...
//
// The PNG must be WIDTH x HEIGHT pixels and hold at least MIN_COLOURS distinct RGB
// colours (a blank or single-colour frame fails). Each --near asks for at least one
// pixel within RADIUS pixels (a square) of X Y (from the top-left corner) whose every
// channel is within TOLERANCE of R G B (0..255). Each --differs asks that at least
// PERCENT of the pixels differ clearly (by more than 24 in some channel) from the
// same pixels of the PNG OTHER: a picture of another moment, not the same frame again.
// --differs-in asks the same of the W x H pixels at X Y (from the top-left corner) only:
// something appeared there (an effect), whatever the rest of the picture did.
// Each --count asks for at least MIN_PIXELS pixels anywhere in the picture within
// TOLERANCE of R G B (something of that colour is in view, e.g. the runner). --dark asks
// that at most PERCENT of the pixels have every channel below LEVEL: no large black area,
// as a frame half filled by the inside of something shows. Each --matches asks that at
// most PERCENT (a decimal) of the pixels differ from the same pixels of the PNG REFERENCE
// by more than TOLERANCE in some channel: the same picture, drawn within a small
// difference (a renderer's cheaper arithmetic, not a changed scene).
// Prints what failed and exits 1.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Channel difference above which two pixels count as different.
constexpr int kClearDifference = 24;

// A picture's size or coordinate (never negative) as an index.
std::size_t Index(int value) {
    return static_cast<std::size_t>(value);
}

struct Differs {
    std::string other;
    int percent = 0;
    // The region compared (w = 0: the whole picture).
    int x = 0, y = 0, w = 0, h = 0;
};

struct Count {
    int rgb[3] = {0, 0, 0};
    int tolerance = 0;
    int minPixels = 0;
};

struct Dark {
    int level = 0;
    int percent = 100;
};

struct Matches {
    std::string reference;
    int tolerance = 0;
    double percent = 0.0;
};

struct Near {
    int x = 0, y = 0;
    int rgb[3] = {0, 0, 0};
    int tolerance = 0;
    int radius = 0;
};

bool ToInt(const char* text, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Reads the `count` integers that follow the option at argv[at]; false when they are
// missing or not numbers.
bool ReadInts(int argc, char** argv, int at, int* const* fields, int count) {
    if (at + count >= argc) {
        return false;
    }
    for (int f = 0; f < count; ++f) {
        if (!ToInt(argv[at + 1 + f], *fields[f])) {
            return false;
        }
    }
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: png_check FILE WIDTH HEIGHT MIN_COLOURS "
                         "[--near X Y R G B TOLERANCE RADIUS]... [--differs OTHER PERCENT]... "
                         "[--differs-in OTHER X Y W H PERCENT]... "
                         "[--count R G B TOLERANCE MIN_PIXELS]... [--dark LEVEL PERCENT] "
                         "[--matches REFERENCE TOLERANCE PERCENT]...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        return Usage();
    }
    const std::string file = argv[1];
    int wantWidth = 0, wantHeight = 0, minColours = 0;
    if (!ToInt(argv[2], wantWidth) || !ToInt(argv[3], wantHeight) || !ToInt(argv[4], minColours)) {
        return Usage();
    }
    std::vector<Near> nears;
    std::vector<Differs> differs;
    std::vector<Count> counts;
    std::optional<Dark> dark;
    std::vector<Matches> matches;
    for (int i = 5; i < argc;) {
        if (std::string(argv[i]) == "--matches") {
            Matches m;
            char* end = nullptr;
            if (i + 4 > argc || !ToInt(argv[i + 2], m.tolerance)) {
                return Usage();
            }
            m.percent = std::strtod(argv[i + 3], &end);
            if (end == argv[i + 3] || *end != '\0') {
                return Usage();
            }
            m.reference = argv[i + 1];
            matches.push_back(m);
            i += 4;
            continue;
        }
        if (std::string(argv[i]) == "--differs") {
            Differs d;
            if (i + 3 > argc || !ToInt(argv[i + 2], d.percent)) {
                return Usage();
            }
            d.other = argv[i + 1];
            differs.push_back(d);
            i += 3;
            continue;
        }
        if (std::string(argv[i]) == "--differs-in") {
            Differs d;
            if (i + 7 > argc || !ToInt(argv[i + 2], d.x) || !ToInt(argv[i + 3], d.y) ||
                !ToInt(argv[i + 4], d.w) || !ToInt(argv[i + 5], d.h) ||
                !ToInt(argv[i + 6], d.percent) || d.w <= 0 || d.h <= 0) {
                return Usage();
            }
            d.other = argv[i + 1];
            differs.push_back(d);
            i += 7;
            continue;
        }
        if (std::string(argv[i]) == "--count") {
            Count n;
            int* const fields[] = {&n.rgb[0], &n.rgb[1], &n.rgb[2], &n.tolerance, &n.minPixels};
            if (!ReadInts(argc, argv, i, fields, 5)) {
                return Usage();
            }
            counts.push_back(n);
            i += 6;
            continue;
        }
        if (std::string(argv[i]) == "--dark") {
            Dark n;
            int* const fields[] = {&n.level, &n.percent};
            if (!ReadInts(argc, argv, i, fields, 2)) {
                return Usage();
            }
            dark = n;
            i += 3;
            continue;
        }
        Near n;
        int* const fields[] = {&n.x,      &n.y,         &n.rgb[0], &n.rgb[1],
                               &n.rgb[2], &n.tolerance, &n.radius};
        if (std::string(argv[i]) != "--near" || !ReadInts(argc, argv, i, fields, 7)) {
            return Usage();
        }
        nears.push_back(n);
        i += 8;
    }

    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(file.c_str(), &width, &height, &channels, 3), stbi_image_free);
    if (!pixels) {
        std::printf("%s: cannot read the PNG (%s)\n", file.c_str(), stbi_failure_reason());
        return 1;
    }
    bool ok = true;
    if (width != wantWidth || height != wantHeight) {
        std::printf("%s: the image is %dx%d, expected %dx%d\n", file.c_str(), width, height,
                    wantWidth, wantHeight);
        ok = false;
    }
    const unsigned char* data = pixels.get();
    auto at = [&](int x, int y) { return data + (Index(y) * Index(width) + Index(x)) * 3; };

    std::unordered_set<unsigned> colours;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = at(x, y);
            colours.insert(static_cast<unsigned>(p[0]) << 16 | static_cast<unsigned>(p[1]) << 8 |
                           p[2]);
        }
    }
    if (static_cast<int>(colours.size()) < minColours) {
        std::printf("%s: only %zu distinct colours, expected at least %d\n", file.c_str(),
                    colours.size(), minColours);
        ok = false;
    }

    for (const Near& n : nears) {
        bool found = false;
        // The closest pixel is reported on failure, to show what is there instead.
        int bestDistance = 1 << 30;
        int best[3] = {0, 0, 0};
        for (int y = n.y - n.radius; y <= n.y + n.radius; ++y) {
            for (int x = n.x - n.radius; x <= n.x + n.radius; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                const unsigned char* p = at(x, y);
                int worst = 0;
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(p[c] - n.rgb[c]));
                }
                if (worst < bestDistance) {
                    bestDistance = worst;
                    best[0] = p[0];
                    best[1] = p[1];
                    best[2] = p[2];
                }
                found = found || worst <= n.tolerance;
            }
        }
        if (!found) {
            std::printf("%s: no pixel near (%d, %d) within %d of rgb(%d, %d, %d); the closest "
                        "is rgb(%d, %d, %d)\n",
                        file.c_str(), n.x, n.y, n.tolerance, n.rgb[0], n.rgb[1], n.rgb[2], best[0],
                        best[1], best[2]);
            ok = false;
        }
    }
    const std::size_t all = Index(width) * Index(height);
    // The largest channel difference between pixel i and a colour.
    auto distance = [data](std::size_t i, const int* rgb) {
        int worst = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(data[i * 3 + c] - rgb[c]));
        }
        return worst;
    };
    for (const Count& n : counts) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < all; ++i) {
            found += distance(i, n.rgb) <= n.tolerance ? 1 : 0;
        }
        if (found < static_cast<std::size_t>(n.minPixels)) {
            std::printf("%s: %zu pixels within %d of rgb(%d, %d, %d), expected at least %d\n",
                        file.c_str(), found, n.tolerance, n.rgb[0], n.rgb[1], n.rgb[2],
                        n.minPixels);
            ok = false;
        }
    }
    if (dark) {
        std::size_t below = 0;
        for (std::size_t i = 0; i < all; ++i) {
            below +=
                std::max({data[i * 3], data[i * 3 + 1], data[i * 3 + 2]}) < dark->level ? 1 : 0;
        }
        const double percent = 100.0 * static_cast<double>(below) / static_cast<double>(all);
        if (percent > dark->percent) {
            std::printf("%s: %.1f%% of the pixels are darker than %d in every channel, expected "
                        "at most %d%%\n",
                        file.c_str(), percent, dark->level, dark->percent);
            ok = false;
        }
    }
    // Per pixel, the largest channel difference from another PNG of the same size;
    // empty (with a message) when that one is unreadable or of another size.
    auto differences = [&](const std::string& other) {
        int otherWidth = 0, otherHeight = 0, otherChannels = 0;
        std::unique_ptr<unsigned char, void (*)(void*)> otherPixels(
            stbi_load(other.c_str(), &otherWidth, &otherHeight, &otherChannels, 3),
            stbi_image_free);
        std::vector<int> worst;
        if (!otherPixels || otherWidth != width || otherHeight != height) {
            std::printf("%s: cannot compare with %s (unreadable or another size)\n", file.c_str(),
                        other.c_str());
            return worst;
        }
        worst.resize(all);
        for (std::size_t i = 0; i < all; ++i) {
            for (std::size_t c = 0; c < 3; ++c) {
                worst[i] =
                    std::max(worst[i], std::abs(data[i * 3 + c] - otherPixels.get()[i * 3 + c]));
            }
        }
        return worst;
    };
    auto percentAbove = [all](const std::vector<int>& worst, int limit) {
        const auto above =
            std::count_if(worst.begin(), worst.end(), [limit](int w) { return w > limit; });
        return 100.0 * static_cast<double>(above) / static_cast<double>(all);
    };
    for (const Differs& d : differs) {
        const std::vector<int> worst = differences(d.other);
        if (worst.empty()) {
            ok = false;
            continue;
        }
        // The region (the whole picture unless given), held inside the picture.
        const int x0 = std::clamp(d.x, 0, width);
        const int y0 = std::clamp(d.y, 0, height);
        const int x1 = d.w > 0 ? std::clamp(d.x + d.w, 0, width) : width;
        const int y1 = d.h > 0 ? std::clamp(d.y + d.h, 0, height) : height;
        const std::size_t count = Index(std::max(x1 - x0, 0)) * Index(std::max(y1 - y0, 0));
        std::size_t changed = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                changed += worst[Index(y) * Index(width) + Index(x)] > kClearDifference ? 1 : 0;
            }
        }
        if (count == 0) {
            std::printf("%s: the region compared with %s lies outside the picture\n", file.c_str(),
                        d.other.c_str());
            ok = false;
            continue;
        }
        const double percent = 100.0 * static_cast<double>(changed) / static_cast<double>(count);
        if (percent < d.percent) {
            std::printf("%s: only %.1f%% of the pixels differ from %s, expected at least %d%%\n",
                        file.c_str(), percent, d.other.c_str(), d.percent);
            ok = false;
        }
    }
    for (const Matches& m : matches) {
        const std::vector<int> worst = differences(m.reference);
        if (worst.empty()) {
            ok = false;
            continue;
        }
        const double percent = percentAbove(worst, m.tolerance);
        std::printf("%s: %.3f%% of the pixels differ from %s by more than %d (largest "
                    "difference %d)\n",
                    file.c_str(), percent, m.reference.c_str(), m.tolerance,
                    *std::max_element(worst.begin(), worst.end()));
        if (percent > m.percent) {
            std::printf("%s: more than %.3f%% differ from the reference\n", file.c_str(),
                        m.percent);
            ok = false;
        }
    }
    if (ok) {
        std::printf("%s: %dx%d, %zu colours, %zu colour, %zu count, %zu difference, %d dark and "
                    "%zu reference checks passed\n",
                    file.c_str(), width, height, colours.size(), nears.size(), counts.size(),
                    differs.size(), dark ? 1 : 0, matches.size());
    }
    return ok ? 0 : 1;
}
