#pragma once

// One glyph atlas rendered from the system fonts for the tests that need no GL (layout,
// measuring, batching); rendering every glyph takes a moment, so it is made once.
#include "platform/render/TextLabel.h"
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

// A fixture for the tests that measure 3D labels with the game's glyphs: the atlas, the
// ratio of a cap height to the font size and the atlas's measurer.
class LabelMeasureTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        atlas_ = LoadedAtlas(&error);
        ASSERT_NE(atlas_, nullptr) << error;
        capRatio_ = atlas_->CapHeightRatio(true);
        measure_ = atlas_->Measurer();
    }
    // Width of the label's text drawn at a cap height.
    float WidthAt(const TextLabel& label, float size) const {
        return measure_(label.Text(), size / capRatio_, true).x;
    }

    const GlyphAtlas* atlas_ = nullptr;
    float capRatio_ = 1.0f;
    MeasureText measure_;
};

} // namespace cw::test
