/*
 * Runs one ImGui context on the game's window. Create starts the context, the SDL backend and the
 * GL backend in that order, and the destructor ends them in reverse. Consume feeds events to ImGui
 * and remembers where the mouse is; Draw gathers the figures, has them composed into text, then
 * builds and renders one panel. The two meet in wantsMouse_, which Draw sets from the frame it has
 * built and Consume reads for the events that follow.
 */
#include "platform/window/DebugOverlay.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/tween/TweenManager.h"
#include "platform/window/DebugLines.h"
#include "platform/window/DebugOverlayText.h"
#include "platform/window/GameWindow.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

namespace cw {
namespace {

// The GLSL of the game's desktop context (GL 3.3 core).
constexpr const char* kGlslVersion = "#version 330 core";
// Distance of the panel from the window's corner, in window points.
constexpr float kMargin = 8.0f;
constexpr float kBackgroundAlpha = 0.6f;
// Lines longer than this many font heights wrap, so a long log line cannot widen the panel
// across the window.
constexpr float kWrapFontHeights = 24.0f;

// Key, text and window events are not listed, so Consume lets them through to the game even while
// the panel holds the mouse.
bool IsMouseEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

void Section(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // Unformatted, so a percent sign in a log line is shown as it stands and not read as a
        // format.
        ImGui::TextUnformatted(line.c_str());
    }
}

} // namespace

std::unique_ptr<DebugOverlay> DebugOverlay::Create(GameWindow& window, std::string& error) {
    // ImGui's current context is global, so its presence serves as the one-overlay check and no
    // flag has to be kept in step.
    if (ImGui::GetCurrentContext() != nullptr) {
        error = "another debug overlay is running";
        return nullptr;
    }
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing is written next to the game
    io.LogFilename = nullptr;
    if (!ImGui_ImplSDL2_InitForOpenGL(window.Handle(), SDL_GL_GetCurrentContext())) {
        ImGui::DestroyContext();
        error = "ImGui cannot start on the window";
        return nullptr;
    }
    // A failure here must undo what has already started: the SDL backend first, then the context
    // it works in.
    if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) {
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
        error = "ImGui cannot start on the GL context";
        return nullptr;
    }
    return std::unique_ptr<DebugOverlay>(new DebugOverlay());
}

DebugOverlay::DebugOverlay() = default;

DebugOverlay::~DebugOverlay() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DebugOverlay::Consume(const SDL_Event& event) {
    if (!shown_) {
        return false;
    }
    // Both calls come before the verdict, so an event kept from the game still reaches ImGui and
    // still updates mouse_.
    ImGui_ImplSDL2_ProcessEvent(&event);
    TrackMouse(event);
    return wantsMouse_ && IsMouseEvent(event);
}

void DebugOverlay::TrackMouse(const SDL_Event& event) {
    switch (event.type) {
    case SDL_MOUSEMOTION:
        mouse_ = Point{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouse_ = Point{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            // A place kept after the mouse has left would let Draw go on treating the panel as
            // hovered.
            mouse_.reset();
        }
        break;
    default:
        break;
    }
}

void DebugOverlay::Draw(World& world, const DebugLines& lines, int drawCalls) {
    if (!shown_) {
        // Otherwise a panel hidden under the mouse would leave the flag set, and mouse events
        // between the next showing and its first drawn frame would be kept from the game.
        wantsMouse_ = false;
        return;
    }
    DebugFigures figures;
    figures.drawCalls = drawCalls;
    figures.liveTweens = world.Tweens().LiveTweenCount();
    figures.liveDelayedCalls = world.Tweens().LiveDelayedCallCount();
    figures.triggerContacts = world.Physics().ContactCount();
    const DebugOverlayText text = ComposeDebugOverlayText(frames_, figures, lines, log_.Lines());

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // The SDL backend reads the mouse only over a window SDL reports as focused; drivers
    // without focus (offscreen) report none, so the latest mouse event's place stands in.
    if (!ImGui::IsMousePosValid(&io.MousePos) && mouse_) {
        io.MousePos = ImVec2(mouse_->x, mouse_->y);
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(kMargin, kMargin), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(kBackgroundAlpha);
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin("Debug", nullptr, kFlags)) {
        // With a font size of 13, text wraps at 13 * 24 = 312 from the panel's left edge.
        ImGui::PushTextWrapPos(ImGui::GetFontSize() * kWrapFontHeights);
        Section(text.engine);
        if (!text.game.empty()) {
            ImGui::Separator();
            Section(text.game);
        }
        if (!text.log.empty()) {
            ImGui::Separator();
            Section(text.log);
        }
        ImGui::PopTextWrapPos();
    }
    // ImGui needs End whatever Begin returned, so it stands outside the branch, while the wrap
    // position is pushed and popped inside it.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    wantsMouse_ = io.WantCaptureMouse;
}

} // namespace cw
