#pragma once

// What the windowed-run tests share: actions run from the game's own frames, SDL events
// pushed as the window would send them, and screenshots read back.
#include "platform/runtime/Component.h"
#include "platform/runtime/World.h"

#include <SDL.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace cwtest {

// Runs an action from the game's own frames (the frame counter starts at 1).
class AtFrame final : public cw::Component {
public:
    explicit AtFrame(std::map<std::int64_t, std::function<void()>> actions)
        : actions_(std::move(actions)) {}
    void OnFrame() override {
        const auto it = actions_.find(GetWorld().GetTime().FrameCount());
        if (it != actions_.end()) {
            it->second();
        }
    }

private:
    std::map<std::int64_t, std::function<void()>> actions_;
};

inline void PushKey(SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
}

inline void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// An RGB image read from a PNG, rows top first (empty when it cannot be read).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // Pixels in [x0, x1) x [y0, y1) whose colour is not colour.
    int CountOther(int x0, int y0, int x1, int y1, const std::array<int, 3>& colour) const {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto at = static_cast<std::size_t>((y * width + x) * 3);
                if (rgb[at] != colour[0] || rgb[at + 1] != colour[1] || rgb[at + 2] != colour[2]) {
                    ++count;
                }
            }
        }
        return count;
    }
};

inline Image ReadPng(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    stbi_uc* data = stbi_load(file.string().c_str(), &image.width, &image.height, &channels, 3);
    if (data != nullptr) {
        image.rgb.assign(data, data + image.width * image.height * 3);
        stbi_image_free(data);
    }
    return image;
}

} // namespace cwtest
