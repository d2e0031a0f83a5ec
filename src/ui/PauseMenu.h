#pragma once

// Pause like a phone game. Escape on the desktop and a phone's Back button close the open
// overlay (the shop, the settings), or during a run open the pause overlay: the settings
// panel's sound, music and vibration switches under the title "PAUSED", its button reading
// "CONTINUE". A game the system paused (minimised, covered, out of focus) comes back
// during a run behind a "TAP TO CONTINUE" overlay instead of running on under the player's
// thumb. While either overlay is up the game is paused (Time::Paused): game time stands
// still and no tween or delayed call advances, so they and the routines resume exactly
// where they stopped. On the main and completed screens the keys do nothing.
#include "platform/runtime/Component.h"

#include <string>

namespace cw {
class Node;
class Text;
} // namespace cw

class GUIManager;
class SettingsManager;

class PauseMenu final : public cw::Component {
public:
    static constexpr const char* kPausedTitle = "PAUSED";
    static constexpr const char* kContinueLabel = "CONTINUE";

    // ---- set by the scene -------------------------------------------------------------------
    GUIManager* screens = nullptr;
    SettingsManager* settings = nullptr;
    // The settings window's title and its close button's label (retitled while paused).
    cw::Text* settingsTitle = nullptr;
    cw::Text* settingsCloseLabel = nullptr;
    // The full-screen "TAP TO CONTINUE" overlay; a click on it calls Continue.
    cw::Node* tapToContinue = nullptr;

    // Whether the run is held by either overlay.
    bool Paused() const { return mode_ != Mode::None; }
    // Escape or Back: closes the shop or the settings, or pauses a run.
    void Back();
    // The system gave the game back: a run waits behind "TAP TO CONTINUE".
    void OnResumed();
    // The tap on "TAP TO CONTINUE".
    void Continue();

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

private:
    enum class Mode { None, Menu, TapToContinue };
    bool InRun() const;
    void Freeze();
    void Thaw();
    void EndMenu();

    Mode mode_ = Mode::None;
    std::string authoredTitle_;
    std::string authoredClose_;
    int resumeListener_ = 0;
};
