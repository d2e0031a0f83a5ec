#pragma once

// One glyph atlas rendered from the system fonts for the tests that need no GL (layout,
// measuring, batching); rendering every glyph takes a moment, so it is made once.
#include "platform/render/gl/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace cw::test {

// The loaded atlas, or nullptr with the error in *error.
inline const GlyphAtlas* LoadedAtlas(std::string* error) {
    static std::optional<std::string> failure;
    static const std::unique_ptr<GlyphAtlas> atlas = [] {
        auto loaded = std::make_unique<GlyphAtlas>();
        failure = loaded->Load();
        return loaded;
    }();
    if (failure) {
        *error = *failure;
        return nullptr;
    }
    return atlas.get();
}

} // namespace cw::test
