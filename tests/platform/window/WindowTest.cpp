// The game's window with a real GL context: its size, title and context, SDL events on
// their way into the engine's input, and screenshots read back from the PNG.
#include "OffscreenVideo.h"
#include "SolidRenderer.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"
#include "platform/window/GameWindow.h"
#include "platform/window/Screenshot.h"
#include "platform/window/SdlEventBridge.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <epoxy/gl.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Opens a hidden window for each fixture test and checks it from the outside: through SDL and GL
// queries, through SDL events, and through PNG files read back from disk. In the event tests a
// pushed event sits in SDL's queue until the bridge pumps it into the input source, and input
// queries see it after the next BeginFrame. The screenshot tests draw straight into the context
// the window left current, capture it to a temporary folder and decode the result with stb_image.
// A machine that cannot open a GL window skips the fixture tests; the file name tests need no
// window.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before Open: SDL picks its video driver from the environment when video
        // starts, so a later call would change nothing for this window.
        cwtest::UseOffscreenVideo();
        settings.hidden = true;
        Open();
    }
    void Open() {
        std::string error;
        window = cw::GameWindow::Open(settings, error);
        if (!window) {
            // The skip returns from Open alone. Called from SetUp it also keeps the test body from
            // running, but code that calls Open and carries on must check window itself.
            GTEST_SKIP() << "this machine cannot open a GL window: " << error;
        }
    }

    // A member, so that a test can change it and call Open again.
    cw::WindowSettings settings;
    std::unique_ptr<cw::GameWindow> window;
};

TEST_F(WindowTest, OpensPortraitWithTheTitleAndAGl33CoreContext) {
    EXPECT_EQ(window->Title(), "Cubeway");
    EXPECT_EQ(window->Size().width, 540);
    EXPECT_EQ(window->Size().height, 960);
    EXPECT_EQ(window->DrawableSize().width, 540);
    EXPECT_EQ(window->DrawableSize().height, 960);
    EXPECT_FALSE(window->IsFullscreen());

    const Uint32 flags = SDL_GetWindowFlags(window->Handle());
    EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);

    // The build may ask for desktop GL or for GL ES, so the expectations follow the requested
    // profile.
    const cw::GlProfile profile = cw::RequestedGlProfile();
    EXPECT_EQ(epoxy_is_desktop_gl(), !profile.es);
    // epoxy reports the version as major * 10 + minor, 33 for GL 3.3. A driver may hand out a
    // newer context than the one asked for, hence "at least".
    EXPECT_GE(epoxy_gl_version(), profile.major * 10 + profile.minor);
    // The profile mask is a desktop GL query; GL ES has no core profile to report.
    if (!profile.es) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        EXPECT_NE(mask & GL_CONTEXT_CORE_PROFILE_BIT, 0);
    }
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0); // the loop paces itself
}

TEST_F(WindowTest, OpensAtTheAskedSize) {
    // Closes the window from SetUp first. Without this, Open would create the second window while
    // the first still exists, as the assignment destroys the old one last.
    window.reset();
    settings.width = 720;
    settings.height = 1280;
    Open();
    // Needed because a skip inside Open comes back here with a null window.
    ASSERT_TRUE(window);
    EXPECT_EQ(window->DrawableSize().width, 720);
    EXPECT_EQ(window->DrawableSize().height, 1280);
}

// Pushes SDL events and hands what the queue holds to the bridge, as the loop does.
class BridgeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp only returns from that call, so this one still runs on and must
        // not dereference a null window.
        if (window) {
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); // the window's own start-up
            bridge = std::make_unique<cw::SdlEventBridge>(*window, input.Source());
        }
    }
    // SDL copies the event into its queue, so passing the address of the parameter is enough.
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on an error.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    // SDL gives finger positions as fractions of the window, 0 to 1, with y growing downwards.
    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Positions are window coordinates counted from the top left. The which argument is the
    // mouse's id, by which SDL marks mouse events it made from touches.
    static SDL_Event Button(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Motion(Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // Only the scancode is filled in, not the key symbol, so these tests hold the bridge to
    // physical keys whatever the keyboard layout.
    static SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = scancode;
        e.key.repeat = repeat;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }
    // The window id stays 0, and the tests still expect the bridge to act on the event.
    static SDL_Event WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        return e;
    }
    // Hands every queued event to the bridge, then starts an input frame.
    cw::WindowRequests Frame() {
        // Pumping comes first so that the new events belong to the frame that BeginFrame starts;
        // the other way round the queries would see them one frame late.
        const cw::WindowRequests requests = bridge->PumpAll();
        input.BeginFrame();
        return requests;
    }

    cw::Input input;
    // Declared after input, and window lives in the base class, so the bridge is destroyed before
    // both of the objects it was built from.
    std::unique_ptr<cw::SdlEventBridge> bridge;
};

// Ids are handed out from 0 in the order fingers go down: 987654321 becomes 0 and 42 becomes 1.
TEST_F(BridgeTest, TouchesArriveInDrawablePixelsWithYUpAndSmallFingerIds) {
    const SDL_FingerID first = 987'654'321; // SDL's ids can be any number
    const SDL_FingerID second = 42;
    Push(Finger(SDL_FINGERDOWN, first, 0.25f, 0.1f));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1u);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).phase, cw::TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 135.0f); // 0.25 * 540
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 864.0f); // (1 - 0.1) * 960: near the top

    Push(Finger(SDL_FINGERMOTION, first, 0.5f, 0.75f));
    Push(Finger(SDL_FINGERDOWN, second, 1.0f, 1.0f));
    Frame();
    ASSERT_EQ(input.TouchCount(), 2u);
    const cw::Touch* moved = input.FindTouch(0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->phase, cw::TouchPhase::Moved);
    EXPECT_FLOAT_EQ(moved->position.x, 270.0f);
    // (1 - 0.75) * 960.
    EXPECT_FLOAT_EQ(moved->position.y, 240.0f);
    const cw::Touch* other = input.FindTouch(1);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->position.x, 540.0f);
    EXPECT_FLOAT_EQ(other->position.y, 0.0f); // the bottom edge

    // The first finger lifts; a new finger takes its id once it has gone.
    Push(Finger(SDL_FINGERUP, first, 0.5f, 0.75f));
    Frame();
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->phase, cw::TouchPhase::Ended);
    // A frame without events lets the ended touch go away. The finger that follows then gets id 0,
    // while the second finger, which was not lifted, keeps id 1.
    Frame();
    Push(Finger(SDL_FINGERDOWN, 7, 0.0f, 0.0f));
    Frame();
    ASSERT_NE(input.FindTouch(0), nullptr);
    EXPECT_EQ(input.FindTouch(0)->phase, cw::TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.FindTouch(0)->position.y, 960.0f);
    // Still down, and without an event of its own in this frame.
    EXPECT_EQ(input.FindTouch(1)->phase, cw::TouchPhase::Stationary);
}

// SDL can send mouse events for a touch, marked with SDL_TOUCH_MOUSEID. Passing them on would make
// one tap both a touch and a click, so the bridge must drop them: the mouse stays at 0, 0 although
// the events say 270, 480, the same spot as the finger.
TEST_F(BridgeTest, MouseEventsSynthesisedFromTouchesAreNotCountedTwice) {
    Push(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    Push(Motion(SDL_TOUCH_MOUSEID, 270, 480));
    Push(Button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 270, 480));
    Frame();
    EXPECT_EQ(input.TouchCount(), 1u);
    EXPECT_FALSE(input.GetMouseButtonDown(cw::MouseButton::Primary));
    EXPECT_FALSE(input.GetMouseButton(cw::MouseButton::Primary));
    EXPECT_FLOAT_EQ(input.MousePosition().x, 0.0f);
    EXPECT_FLOAT_EQ(input.MousePosition().y, 0.0f);
}

TEST_F(BridgeTest, TheMouseArrivesWithYUp) {
    Push(Motion(0, 100, 60));
    Push(Button(SDL_MOUSEBUTTONDOWN, 0, 100, 60));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(cw::MouseButton::Primary));
    EXPECT_FLOAT_EQ(input.MousePosition().x, 100.0f);
    // 960 - 60: SDL counts from the top edge, the engine's input from the bottom.
    EXPECT_FLOAT_EQ(input.MousePosition().y, 900.0f);

    // No motion event comes before this release, so the new position has to be taken from the
    // button event itself.
    Push(Button(SDL_MOUSEBUTTONUP, 0, 500, 950));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(cw::MouseButton::Primary));
    EXPECT_FALSE(input.GetMouseButton(cw::MouseButton::Primary));
    EXPECT_FLOAT_EQ(input.MousePosition().x, 500.0f);
    EXPECT_FLOAT_EQ(input.MousePosition().y, 10.0f);
    EXPECT_EQ(input.TouchCount(), 0u); // the mouse is no finger
}

struct KeyCase {
    SDL_Scancode scancode;
    cw::Key key;
};

// Adds the parameter through WithParamInterface because BridgeTest already is a testing::Test;
// TestWithParam would bring in a second one.
class BridgeKeys : public BridgeTest, public testing::WithParamInterface<KeyCase> {};

// Follows one key through a press, an auto-repeat while it is held, and a release. GetKeyDown and
// GetKeyUp report the change, GetKey the state.
TEST_P(BridgeKeys, GoDownOnceAndUp) {
    const KeyCase c = GetParam();
    Push(KeyEvent(SDL_KEYDOWN, c.scancode));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(c.key));
    Push(KeyEvent(SDL_KEYDOWN, c.scancode, 1)); // the system's auto-repeat
    Frame();
    EXPECT_FALSE(input.GetKeyDown(c.key));
    EXPECT_TRUE(input.GetKey(c.key));
    Push(KeyEvent(SDL_KEYUP, c.scancode));
    Frame();
    EXPECT_TRUE(input.GetKeyUp(c.key));
    EXPECT_FALSE(input.GetKey(c.key));
}

INSTANTIATE_TEST_SUITE_P(GameKeys, BridgeKeys,
                         testing::Values(KeyCase{SDL_SCANCODE_LEFT, cw::Key::Left},
                                         KeyCase{SDL_SCANCODE_RIGHT, cw::Key::Right},
                                         KeyCase{SDL_SCANCODE_UP, cw::Key::Up},
                                         KeyCase{SDL_SCANCODE_DOWN, cw::Key::Down},
                                         KeyCase{SDL_SCANCODE_A, cw::Key::A},
                                         KeyCase{SDL_SCANCODE_D, cw::Key::D},
                                         KeyCase{SDL_SCANCODE_W, cw::Key::W},
                                         KeyCase{SDL_SCANCODE_S, cw::Key::S},
                                         KeyCase{SDL_SCANCODE_SPACE, cw::Key::Space},
                                         KeyCase{SDL_SCANCODE_RETURN, cw::Key::Return},
                                         KeyCase{SDL_SCANCODE_ESCAPE, cw::Key::Escape}));

TEST_F(BridgeTest, SteeringKeysFollowTheAxes) {
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_D));
    Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
    // The release and the opposite press arrive in the same frame, and the axis goes from 1
    // straight to -1.
    Push(KeyEvent(SDL_KEYUP, SDL_SCANCODE_D));
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
}

TEST_F(BridgeTest, WindowKeysAreRequestsNotInput) {
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11));
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12));
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12, 1)); // a held F12 takes one picture
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_Q));
    // Pushed events are in SDL's queue, not yet in the input source, so this is the count before
    // the bridge has seen them. PumpAll is then called without BeginFrame, which leaves the bridge
    // as the only one that could change it.
    const std::size_t before = input.Source().Pending();
    const cw::WindowRequests requests = bridge->PumpAll();
    EXPECT_TRUE(requests.toggleFullscreen);
    EXPECT_TRUE(requests.screenshot);
    EXPECT_FALSE(requests.quit);
    EXPECT_EQ(input.Source().Pending(), before);
}

// Each press flips the request, so two of them end at false again and the window is not switched
// back and forth.
TEST_F(BridgeTest, TwoFullscreenPressesBetweenFramesCancelOut) {
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11));
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F11));
    EXPECT_FALSE(bridge->PumpAll().toggleFullscreen);
}

struct LifeCase {
    const char* what;
    SDL_Event event;
    bool quit;
    bool pause;
    bool resume;
};

// Typed and OfWindow are free functions because the parameter list below is built at namespace
// scope, where the fixture's protected helpers cannot be reached.
SDL_Event Typed(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event OfWindow(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

class BridgeLife : public BridgeTest, public testing::WithParamInterface<LifeCase> {};

TEST_P(BridgeLife, AsksTheLoopToQuitPauseOrResume) {
    const LifeCase& c = GetParam();
    // Goes to Handle directly, past SDL's queue, so the answer belongs to this one event and is
    // not merged with others.
    const cw::WindowRequests requests = bridge->Handle(c.event);
    EXPECT_EQ(requests.quit, c.quit) << c.what;
    EXPECT_EQ(requests.pause, c.pause) << c.what;
    EXPECT_EQ(requests.resume, c.resume) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Events, BridgeLife,
    testing::Values(
        LifeCase{"quit", Typed(SDL_QUIT), true, false, false},
        LifeCase{"terminating", Typed(SDL_APP_TERMINATING), true, false, false},
        LifeCase{"minimised", OfWindow(SDL_WINDOWEVENT_MINIMIZED), false, true, false},
        LifeCase{"restored", OfWindow(SDL_WINDOWEVENT_RESTORED), false, false, true},
        LifeCase{"to background", Typed(SDL_APP_WILLENTERBACKGROUND), false, true, false},
        LifeCase{"to foreground", Typed(SDL_APP_DIDENTERFOREGROUND), false, false, true},
        // A window out of focus pauses like a minimised one, on the desktop too.
        LifeCase{"focus lost", OfWindow(SDL_WINDOWEVENT_FOCUS_LOST), false, true, false},
        LifeCase{"focus gained", OfWindow(SDL_WINDOWEVENT_FOCUS_GAINED), false, false, true}));

// PumpAll folds the requests of all queued events into one answer. Pause and resume replace each
// other, so at most one is set, while an unrelated request such as the screenshot is kept beside
// them.
TEST_F(BridgeTest, ThePauseOrResumeLastAskedForWins) {
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Push(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12));
    cw::WindowRequests requests = bridge->PumpAll();
    EXPECT_FALSE(requests.pause);
    EXPECT_TRUE(requests.resume);
    EXPECT_TRUE(requests.screenshot);

    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    // An event that asks for neither must not clear the pause before it.
    Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    requests = bridge->PumpAll();
    EXPECT_TRUE(requests.pause);
    EXPECT_FALSE(requests.resume);
}

TEST_F(BridgeTest, TheScreenSizeIsTheDrawableSizeAtStartAndAfterAResize) {
    // The size travels like other input: it is queued here and shows in ScreenWidth and
    // ScreenHeight after the next frame.
    bridge->SendScreenSize();
    Frame();
    EXPECT_EQ(input.ScreenWidth(), 540);
    EXPECT_EQ(input.ScreenHeight(), 960);

    SDL_SetWindowSize(window->Handle(), 600, 800);
    // Pushed by hand, so the test does not depend on the video driver reporting the resize itself.
    Push(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    Frame();
    EXPECT_EQ(input.ScreenWidth(), window->DrawableSize().width);
    EXPECT_EQ(input.ScreenHeight(), window->DrawableSize().height);
    EXPECT_EQ(input.ScreenWidth(), 600);
    EXPECT_EQ(input.ScreenHeight(), 800);

    // A mouse position now scales by the new size.
    Push(Button(SDL_MOUSEBUTTONDOWN, 0, 0, 0));
    Frame();
    // The top edge is now 800 - 0; with the old height it would come out as 960.
    EXPECT_FLOAT_EQ(input.MousePosition().y, 800.0f);
}

// ---- screenshots -------------------------------------------------------------------------

struct Png {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;

    // The last argument makes stb_image deliver three bytes a pixel, while channels still receives
    // the number stored in the file. That is why the size below multiplies by 3 and not by
    // channels. When loading fails, pixels stays empty.
    static Png Read(const std::filesystem::path& file) {
        Png png;
        stbi_uc* data = stbi_load(file.string().c_str(), &png.width, &png.height, &png.channels, 3);
        if (data != nullptr) {
            png.pixels.assign(data, data + static_cast<std::size_t>(png.width) *
                                               static_cast<std::size_t>(png.height) * 3);
            stbi_image_free(data);
        }
        return png;
    }
    // The colour at a column and a row counted from the top, as image viewers show it.
    std::array<int, 3> At(int x, int yFromTop) const {
        // Rows are packed without padding, three bytes a pixel: in a picture 540 wide, column 10
        // of row 240 starts at (240 * 540 + 10) * 3 = 388830. Nothing checks the range, so x and
        // yFromTop must lie inside the picture.
        const std::size_t i =
            (static_cast<std::size_t>(yFromTop) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)) *
            3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

using ScreenshotTest = WindowTest;

TEST_F(ScreenshotTest, APngOfAClearedFrameHasTheWindowsSizeAndColour) {
    cw::Random random(1);
    cw::World world(random);
    cwtest::SolidRenderer renderer(0.2f, 0.4f, 0.6f);
    // Captured below without swapping buffers in between, since a swap leaves the back buffer's
    // content undefined.
    renderer.Render(world, 540, 960);

    cwtest::TempDir dir;
    const auto file = dir.Path() / "clear.png";
    const auto error = cw::CaptureFramebuffer(file, 540, 960);
    ASSERT_FALSE(error) << *error;
    const Png png = Png::Read(file);
    ASSERT_EQ(png.width, 540);
    ASSERT_EQ(png.height, 960);
    EXPECT_EQ(png.channels, 3);
    // The clear colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives 153.
    const std::array<int, 3> expected{51, 102, 153};
    // The four corners and the centre, so a picture that is cut short or only partly filled shows
    // up.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{539, 0}, std::pair{270, 480},
                               std::pair{0, 959}, std::pair{539, 959}}) {
        EXPECT_EQ(png.At(x, y), expected) << "at " << x << "," << y;
    }
}

TEST_F(ScreenshotTest, TheTopOfTheWindowIsTheTopOfThePicture) {
    glViewport(0, 0, 540, 960);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom: the upper quarter becomes blue.
    glEnable(GL_SCISSOR_TEST);
    // Rows 720 to 959 from the bottom. glClear ignores the viewport but respects the scissor box,
    // so the rest stays red.
    glScissor(0, 720, 540, 240);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    cwtest::TempDir dir;
    const auto file = dir.Path() / "halves.png";
    ASSERT_FALSE(cw::CaptureFramebuffer(file, 540, 960));
    const Png png = Png::Read(file);
    ASSERT_EQ(png.height, 960);
    EXPECT_EQ(png.At(10, 0), (std::array<int, 3>{0, 0, 255}));
    // Row r of the picture is GL row 959 - r. Row 239 is GL row 720, the lowest blue one, and row
    // 240 is GL row 719, the highest red one; a flip that is off by one row fails here.
    EXPECT_EQ(png.At(10, 239), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(png.At(10, 240), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(png.At(10, 959), (std::array<int, 3>{255, 0, 0}));
}

// CaptureFramebuffer returns a message on failure and nothing on success. It has to report the
// missing parent folder, not create it.
TEST_F(ScreenshotTest, AnUnwritableFileIsAnErrorNamingIt) {
    cwtest::TempDir dir;
    const auto file = dir.Path() / "no-such-folder" / "shot.png";
    const auto error = cw::CaptureFramebuffer(file, 540, 960);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(file.string()), std::string::npos) << *error;
    EXPECT_NE(error->find("folder does not exist"), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ScreenshotName, IsTheLocalDateAndTime) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so the name must add both back; the single
    // digits here also show the padding to two places.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2; // March
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 8;
    t.tm_sec = 9;
    EXPECT_EQ(cw::ScreenshotFileName(t), "screenshot-20240305-070809.png");
    t.tm_mon = 11;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 58;
    EXPECT_EQ(cw::ScreenshotFileName(t), "screenshot-20241231-235958.png");
}

TEST(ScreenshotName, ANewPathNeverOverwritesAnEarlierShot) {
    cwtest::TempDir dir;
    std::vector<std::filesystem::path> taken;
    // Three rounds normally fit within one second, so the time alone would give the same name
    // again.
    for (int i = 0; i < 3; ++i) {
        const auto path = cw::NewScreenshotPath(dir.Path());
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(path.parent_path(), dir.Path());
        EXPECT_EQ(path.filename().string().rfind("screenshot-", 0), 0u) << path;
        EXPECT_EQ(path.extension(), ".png");
        // The temporary stream closes at the end of the statement. The file is then on disk, and
        // the next call has to find it and choose another name.
        std::ofstream(path) << "taken";
        taken.push_back(path);
    }
    EXPECT_NE(taken[0], taken[1]);
    EXPECT_NE(taken[1], taken[2]);
}

} // namespace
