#pragma once

// A renderer for the window tests that only clears the drawable to one colour, so a
// screenshot's pixels are known whatever the 3D renderer draws.
#include "platform/render/FrameRenderer.h"

#include <epoxy/gl.h>

namespace cwtest {

class SolidRenderer final : public cw::FrameRenderer {
public:
    SolidRenderer(float red, float green, float blue) : red_(red), green_(green), blue_(blue) {}

    // Nothing to prepare.
    std::optional<std::string> Initialize() override { return std::nullopt; }
    // Clears the whole drawable.
    void Render(cw::World& /*world*/, int width, int height) override {
        glViewport(0, 0, width, height);
        glClearColor(red_, green_, blue_, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ++frames_;
    }
    // One clear a frame.
    int DrawCalls() const override { return 1; }
    // Frames drawn so far.
    int Frames() const { return frames_; }

private:
    float red_;
    float green_;
    float blue_;
    int frames_ = 0;
};

} // namespace cwtest
