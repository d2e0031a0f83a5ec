// The start-up choice between the window and desktop fullscreen: a phone (a touch device
// and a portrait display) is filled whole, unless a size was asked for or the window is
// hidden; --fullscreen always is.
#include "platform/window/GameWindow.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct StartCase {
    const char* name;
    bool touch;
    int displayWidth;
    int displayHeight;
    bool fullscreenAsked;
    bool sizeAsked;
    bool hidden;
    bool fullscreen;
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) {
    return out << c.name;
}

std::string CaseName(const testing::TestParamInfo<StartCase>& test) {
    return test.param.name;
}

class StartsFullscreen : public testing::TestWithParam<StartCase> {};

TEST_P(StartsFullscreen, FollowsTheDisplayAndTheOptions) {
    const StartCase& c = GetParam();
    cw::WindowSettings settings;
    settings.fullscreen = c.fullscreenAsked;
    settings.sizeAsked = c.sizeAsked;
    settings.hidden = c.hidden;
    const cw::StartDisplay display{c.touch, c.displayWidth, c.displayHeight};
    EXPECT_EQ(cw::StartsFullscreen(settings, display), c.fullscreen);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartsFullscreen,
    testing::Values(
        // name, touch, display, --fullscreen, --window, hidden -> fullscreen
        StartCase{"phone", true, 720, 1440, false, false, false, true},
        StartCase{"phone_window_asked", true, 720, 1440, false, true, false, false},
        StartCase{"phone_fullscreen_and_window", true, 720, 1440, true, true, false, true},
        StartCase{"phone_hidden", true, 720, 1440, false, false, true, false},
        StartCase{"touch_landscape", true, 1920, 1080, false, false, false, false},
        StartCase{"touch_square", true, 1200, 1200, false, false, false, false},
        StartCase{"touch_landscape_fullscreen", true, 1920, 1080, true, false, false, true},
        StartCase{"portrait_no_touch", false, 1080, 1920, false, false, false, false},
        StartCase{"landscape_no_touch", false, 1920, 1080, false, false, false, false},
        StartCase{"no_touch_fullscreen", false, 1920, 1080, true, false, false, true},
        // No desktop mode could be read: not a portrait display.
        StartCase{"touch_unknown_display", true, 0, 0, false, false, false, false}),
    CaseName);

} // namespace
