// The application hands its input to the world and advances it once before each frame,
// so a component sees, during the frame, the events injected since the previous one.
#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records, every frame, whether the right arrow went down in that frame.
class KeyWatcher final : public cw::Component {
public:
    explicit KeyWatcher(std::vector<bool>& seen) : seen_(seen) {}
    void OnFrame() override {
        const cw::Input* input = GetWorld().GetServices().input;
        seen_.push_back(input != nullptr && input->GetKeyDown(cw::Key::Right));
    }

private:
    std::vector<bool>& seen_;
};

TEST(ApplicationInput, EventsInjectedBetweenFramesReachTheNextFrameOnly) {
    cwtest::TempDir dir;
    cw::AppOptions options;
    options.headless = true;
    options.dataDir = dir.Path();
    options.analytics = false;
    std::vector<bool> seen;
    cw::GameDefinition game;
    game.setup = [&seen](cw::Application& app) {
        app.GetWorld().RegisterScene({0, "Only", [&seen](cw::Scene& scene) {
                                          scene.CreateNode("watcher").AddComponent<KeyWatcher>(
                                              seen);
                                      }});
    };
    cw::Application app(options);
    ASSERT_FALSE(app.Initialize(game).has_value());
    EXPECT_EQ(app.GetWorld().GetServices().input, &app.GetInput());

    app.StepFrame(); // the scene loads; its first frame
    app.GetInput().Source().KeyDown(cw::Key::Right);
    app.StepFrame();
    app.StepFrame();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

} // namespace
