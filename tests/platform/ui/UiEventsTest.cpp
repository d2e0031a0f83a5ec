// Presses, clicks and the pointer-over-UI question, through the input path a person
// uses: events injected into the input, a frame stepped, the canvas's event system
// turning them into UI events.
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LabelAnimation.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using cw::Vec2;

constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;

// Records the presses that reach it.
class PressProbe final : public cw::Component, public cw::PointerDownHandler {
public:
    std::vector<cw::PointerEvent> presses;
    void OnPointerDown(const cw::PointerEvent& eventData) override { presses.push_back(eventData); }
};

// A canvas on a reference-sized screen with a full-screen panel that records presses, and
// two overlapping buttons: "low" and, drawn after it, "high".
struct UiFixture : testing::Test {
    cw::Random random{1};
    // The input outlives the world, as in the application.
    cw::Input input;
    cw::World world{random};
    cw::Node& canvasNode = world.CreateNode("Canvas");
    PressProbe* panelProbe = nullptr;
    cw::Button* low = nullptr;
    cw::Button* high = nullptr;
    int lowClicks = 0;
    int highClicks = 0;

    UiFixture() {
        cw::Services services;
        services.input = &input;
        world.SetServices(services);
        canvasNode.AddComponent<cw::Canvas>();
        canvasNode.AddComponent<cw::UiEventSystem>();
        cw::Node& panel = canvasNode.CreateChild("panel");
        panel.AddComponent<cw::RectTransform>().Stretch();
        panel.AddComponent<cw::Image>();
        panelProbe = &panel.AddComponent<PressProbe>();
        low = &AddButton(panel, "low", {540, 960});
        high = &AddButton(panel, "high", {640, 960});
        low->AddListener([this] { ++lowClicks; });
        high->AddListener([this] { ++highClicks; });
        Settle();
    }

    // Steps until the canvas has been on screen long enough to take presses.
    void Settle() {
        const auto& events = *canvasNode.GetComponent<cw::UiEventSystem>();
        for (int frame = 0; frame < 60 && !events.TakesPresses(); ++frame) {
            Step();
        }
        ASSERT_TRUE(events.TakesPresses());
    }

    cw::Button& AddButton(cw::Node& parent, const std::string& name, Vec2 centre) {
        cw::Node& node = parent.CreateChild(name);
        auto& rect = node.AddComponent<cw::RectTransform>();
        rect.SetAnchor({0, 0});
        rect.sizeDelta = {300, 200};
        rect.anchoredPosition = centre;
        node.AddComponent<cw::Image>();
        return node.AddComponent<cw::Button>();
    }

    void Step() {
        input.BeginFrame();
        world.Frame(kFrame);
    }
    void Click(Vec2 down, Vec2 up) {
        input.Source().MouseMove(down);
        input.Source().MouseDown(cw::MouseButton::Primary, down);
        Step();
        input.Source().MouseMove(up);
        input.Source().MouseUp(cw::MouseButton::Primary, up);
        Step();
    }
};

TEST_F(UiFixture, APressAndAReleaseOnTheSameButtonClickIt) {
    // The overlap (x 490..690) belongs to the button drawn last.
    Click({600, 960}, {600, 960});
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
    // Press on one, release outside it: no click.
    Click({420, 960}, {100, 100});
    EXPECT_EQ(lowClicks, 0);
    // Moving the low button on top changes who owns the overlap.
    low->GetNode().SetAsLastSibling();
    Click({600, 960}, {600, 960});
    EXPECT_EQ(lowClicks, 1);
    EXPECT_EQ(highClicks, 1);
    // Both in one frame (a click between two frames) still clicks.
    input.Source().MouseMove({420, 960});
    input.Source().MouseDown(cw::MouseButton::Primary, {420, 960});
    input.Source().MouseUp(cw::MouseButton::Primary, {420, 960});
    Step();
    EXPECT_EQ(lowClicks, 2);
}

TEST_F(UiFixture, ANonInteractableOrHiddenButtonNeverClicks) {
    high->SetInteractable(false);
    EXPECT_EQ(high->GetState(), cw::Button::State::Disabled);
    Click({700, 960}, {700, 960});
    EXPECT_EQ(highClicks, 0);
    // The press stops at the disabled button; it does not fall through to the panel.
    EXPECT_TRUE(panelProbe->presses.empty());

    // A button hidden between press and release does not click.
    input.Source().MouseDown(cw::MouseButton::Primary, {420, 960});
    Step();
    EXPECT_TRUE(low->IsPressed());
    EXPECT_EQ(low->GetState(), cw::Button::State::Pressed);
    low->GetNode().SetActive(false);
    input.Source().MouseUp(cw::MouseButton::Primary, {420, 960});
    Step();
    EXPECT_EQ(lowClicks, 0);
    // Hidden elements take no presses: the panel beneath gets it.
    Click({420, 960}, {420, 960});
    EXPECT_EQ(lowClicks, 0);
    ASSERT_EQ(panelProbe->presses.size(), 1u);
    EXPECT_EQ(panelProbe->presses[0].hitNode, &panelProbe->GetNode());
}

TEST_F(UiFixture, FingersAreSeparatePointersAndACancelledTouchDoesNotClick) {
    input.Source().FingerDown(0, {420, 960});
    input.Source().FingerDown(1, {700, 960});
    Step();
    input.Source().FingerUp(1, {700, 960});
    input.Source().FingerCancel(0);
    Step();
    Step();
    EXPECT_EQ(highClicks, 1);
    EXPECT_EQ(lowClicks, 0);
}

TEST_F(UiFixture, PressesGoToTheFirstHandlerUpTheTreeWithTheSelectedButton) {
    // A text on top of a button is no raycast target: the press reaches the button.
    cw::Node& label = low->GetNode().CreateChild("label");
    label.AddComponent<cw::RectTransform>().Stretch();
    label.AddComponent<cw::Text>("LOW");
    Click({420, 960}, {420, 960});
    EXPECT_EQ(lowClicks, 1);
    // A press on the bare panel reaches its handler and clears the selection.
    Click({100, 1800}, {100, 1800});
    ASSERT_EQ(panelProbe->presses.size(), 1u);
    EXPECT_EQ(panelProbe->presses[0].selectedNode, nullptr);
}

TEST_F(UiFixture, APressWithinAFingersWidthOfAButtonCountsForTheNearestOne) {
    // Portrait at the reference size: a finger is 1080 * 8 / 68, about 127 units. "low"
    // spans x 390..690 and "high" 490..790, both y 860..1060.
    struct Case {
        std::string name;
        Vec2 at;
        int low;
        int high;
        bool panel;
    };
    const std::vector<Case> cases = {
        {"90 left of low", {300, 960}, 1, 0, false},
        {"90 right of high", {880, 960}, 0, 1, false},
        {"above both, nearer low", {420, 1150}, 1, 0, false},
        {"inside low, 90 from high's edge", {400, 960}, 1, 0, false},
        {"140 left of low: out of reach", {250, 960}, 0, 0, true},
        {"140 below: out of reach", {600, 720}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lowClicks = highClicks = 0;
        panelProbe->presses.clear();
        Click(c.at, c.at);
        EXPECT_EQ(lowClicks, c.low);
        EXPECT_EQ(highClicks, c.high);
        EXPECT_EQ(!panelProbe->presses.empty(), c.panel);
    }
    // Fingers get the same reach; a release beside the button still clicks it.
    input.Source().FingerDown(2, {880, 960});
    Step();
    input.Source().FingerUp(2, {870, 1000});
    Step();
    EXPECT_EQ(highClicks, 1);
}

TEST_F(UiFixture, TheReachGoesToNoButtonThatIsCoveredOrCannotBePressed) {
    // An element drawn over high's right end (x 700 on): the press beside it lands on
    // the cover, and high's nearest part is hidden under it.
    cw::Node& cover = panelProbe->GetNode().CreateChild("cover");
    auto& rect = cover.AddComponent<cw::RectTransform>();
    rect.SetAnchor({0, 0});
    rect.pivot = {0, 0};
    rect.sizeDelta = {380, 1920};
    rect.anchoredPosition = {700, 0};
    cover.AddComponent<cw::Image>();
    Click({880, 960}, {880, 960});
    EXPECT_EQ(highClicks, 0);
    EXPECT_EQ(panelProbe->presses.size(), 1u);

    // A button that cannot be pressed reaches no further than its own rectangle.
    low->SetInteractable(false);
    Click({300, 960}, {300, 960});
    EXPECT_EQ(lowClicks, 0);
    EXPECT_EQ(panelProbe->presses.size(), 2u);
}

TEST_F(UiFixture, ACanvasTakesPressesOnlyOnceItHasBeenOnScreenForTheDoubleTapTime) {
    // Switched off and on again, the canvas is a new screen.
    canvasNode.SetActive(false);
    canvasNode.SetActive(true);
    const auto& events = *canvasNode.GetComponent<cw::UiEventSystem>();
    Click({420, 960}, {420, 960}); // its first frame: made before it was drawn
    EXPECT_FALSE(events.TakesPresses());
    // Pressed a quarter of a second after it was drawn and released later: the press
    // was aimed at the screen before, so neither it nor its release acts.
    for (int frame = 0; frame < 6; ++frame) {
        Step();
    }
    input.Source().MouseDown(cw::MouseButton::Primary, {420, 960});
    Step();
    EXPECT_FALSE(low->IsPressed());
    Settle();
    input.Source().MouseUp(cw::MouseButton::Primary, {420, 960});
    Step();
    EXPECT_EQ(lowClicks, 0);
    EXPECT_TRUE(panelProbe->presses.empty());
    // From then on it is an ordinary screen.
    Click({420, 960}, {420, 960});
    EXPECT_EQ(lowClicks, 1);
}

TEST_F(UiFixture, APressMadeOnOneCanvasNeverClicksTheNext) {
    // The screen is replaced under a held press by another with a button in the same place.
    input.Source().MouseDown(cw::MouseButton::Primary, {420, 960});
    Step();
    ASSERT_TRUE(low->IsPressed());
    canvasNode.SetActive(false);
    cw::Node& next = world.CreateNode("next");
    next.AddComponent<cw::Canvas>();
    const auto& nextEvents = next.AddComponent<cw::UiEventSystem>();
    cw::Button& same = AddButton(next, "same", {540, 960});
    int sameClicks = 0;
    same.AddListener([&] { ++sameClicks; });
    for (int frame = 0; frame < 20; ++frame) {
        Step();
    }
    ASSERT_TRUE(nextEvents.TakesPresses());
    input.Source().MouseUp(cw::MouseButton::Primary, {420, 960});
    Step();
    EXPECT_EQ(sameClicks, 0);
    EXPECT_EQ(lowClicks, 0);
    // A press made on it clicks it.
    Click({420, 960}, {420, 960});
    EXPECT_EQ(sameClicks, 1);
}

TEST_F(UiFixture, PointerOverUIAnswersForTheMouseAndForFingersWhileTheCanvasIsActive) {
    input.Source().MouseMove({420, 960});
    input.Source().FingerDown(3, {10, 10});
    Step();
    EXPECT_TRUE(input.IsPointerOverUI(cw::Input::kMousePointerId));
    EXPECT_TRUE(input.IsPointerOverUI(3));
    EXPECT_FALSE(input.IsPointerOverUI(4)); // no such finger this frame

    // Only the buttons remain: the corner is no longer over the UI.
    panelProbe->GetNode().GetComponent<cw::Image>()->raycastTarget = false;
    EXPECT_FALSE(input.IsPointerOverUI(3));
    EXPECT_TRUE(input.IsPointerOverUI(cw::Input::kMousePointerId));

    canvasNode.SetActive(false);
    EXPECT_FALSE(input.IsPointerOverUI(cw::Input::kMousePointerId));
}

TEST_F(UiFixture, ALabelPunchSwellsAndSettlesBackToRest) {
    cw::Node& labelNode = canvasNode.CreateChild("money");
    labelNode.AddComponent<cw::RectTransform>();
    auto& animation = labelNode.AddComponent<cw::LabelAnimation>();
    animation.Play();
    float peak = 1.0f;
    for (int i = 0; i < 20; ++i) {
        Step();
        peak = std::max(peak, labelNode.LocalScale().x);
    }
    EXPECT_GT(peak, 1.15f);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_FLOAT_EQ(labelNode.LocalScale().x, 1.0f);
    EXPECT_EQ(animation.PlayCount(), 1);
}

} // namespace
