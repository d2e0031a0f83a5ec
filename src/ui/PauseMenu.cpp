/*
 * Runs a small state machine with three modes, fed by a per-frame look at the Escape key and by
 * the application's resume notification. Entering an overlay sets the mode and stops the world's
 * clock; leaving it resets the mode and restarts the clock, so the two must change together. The
 * menu borrows the settings panel: Back swaps its texts and EndMenu puts the saved ones back.
 */
#include "ui/PauseMenu.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/ui/Graphic.h"
#include "ui/GUIManager.h"
#include "ui/SettingsManager.h"

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("ui");
}

bool Shown(const cw::Node* node) {
    return node != nullptr && node->ActiveInHierarchy();
}

} // namespace

void PauseMenu::OnActivate() {
    if (cw::Application* app = GetWorld().GetServices().application) {
        // The callback holds a weak reference, so a notification that arrives when the menu no
        // longer exists does nothing. The returned id is kept because OnDeactivate needs it to
        // remove the listener.
        resumeListener_ = app->AddResumeListener([self = cw::WeakRef<PauseMenu>(this)] {
            if (PauseMenu* menu = self.Get()) {
                menu->OnResumed();
            }
        });
    }
}

void PauseMenu::OnDeactivate() {
    if (cw::Application* app = GetWorld().GetServices().application) {
        app->RemoveResumeListener(resumeListener_);
    }
    // The next scene starts with time running.
    if (Paused()) {
        Thaw();
        mode_ = Mode::None;
    }
}

void PauseMenu::OnFrame() {
    // The settings' own button (reading CONTINUE) closed the pause overlay.
    if (mode_ == Mode::Menu && screens != nullptr && !Shown(screens->SettingsPanel)) {
        // The button hides the panel without telling this class, so the closing is noticed here by
        // polling, and the clock stays stopped until then.
        EndMenu();
    }
    const cw::Input* input = GetWorld().GetServices().input;
    if (input != nullptr && input->GetKeyDown(cw::Key::Escape)) {
        Back();
    }
}

bool PauseMenu::InRun() const {
    return screens != nullptr && Shown(screens->InGameUI) && !Shown(screens->LevelCompleted);
}

void PauseMenu::Back() {
    if (screens == nullptr) {
        return;
    }
    // This case comes first because InRun still holds beneath the tap overlay; tested later,
    // Escape would open the menu on top of it.
    if (mode_ == Mode::TapToContinue) {
        Continue();
    } else if (Shown(screens->ShopPanel)) {
        screens->BackButtonOnClick();
    } else if (Shown(screens->SettingsPanel)) {
        if (settings != nullptr) {
            settings->CloseSettingsPanel();
        }
        // Settings opened outside a run leave the mode at None, and then there is no clock to
        // restart.
        if (mode_ == Mode::Menu) {
            EndMenu();
        }
    } else if (InRun()) {
        if (settingsTitle != nullptr) {
            // The text is saved before it is overwritten, since EndMenu can only restore what was
            // read here.
            authoredTitle_ = settingsTitle->GetText();
            settingsTitle->SetText(kPausedTitle);
        }
        if (settingsCloseLabel != nullptr) {
            authoredClose_ = settingsCloseLabel->GetText();
            settingsCloseLabel->SetText(kContinueLabel);
        }
        screens->OpenSettingsPanel();
        mode_ = Mode::Menu;
        Freeze();
    }
}

void PauseMenu::OnResumed() {
    // When the menu already holds the run, a second overlay would replace its mode and EndMenu
    // would not be reached.
    if (mode_ != Mode::None || !InRun() || tapToContinue == nullptr) {
        return;
    }
    tapToContinue->SetActive(true);
    mode_ = Mode::TapToContinue;
    Freeze();
}

void PauseMenu::Continue() {
    if (mode_ != Mode::TapToContinue) {
        return;
    }
    if (tapToContinue != nullptr) {
        tapToContinue->SetActive(false);
    }
    mode_ = Mode::None;
    Thaw();
}

void PauseMenu::EndMenu() {
    // An empty saved text means there is nothing to restore, so the label is left alone.
    if (settingsTitle != nullptr && !authoredTitle_.empty()) {
        settingsTitle->SetText(authoredTitle_);
    }
    if (settingsCloseLabel != nullptr && !authoredClose_.empty()) {
        settingsCloseLabel->SetText(authoredClose_);
    }
    mode_ = Mode::None;
    Thaw();
}

void PauseMenu::Freeze() {
    cw::Time& time = GetWorld().GetTime();
    time.SetPaused(true);
    Log().Info("PauseMenu: paused at game time {:.2f} s", time.GameTime());
}

void PauseMenu::Thaw() {
    cw::Time& time = GetWorld().GetTime();
    time.SetPaused(false);
    Log().Info("PauseMenu: resumed at game time {:.2f} s", time.GameTime());
}
