#include "levelend/Calculator.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "levelend/Player.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/services/Log.h"
#include "stack/StackObject.h"

#include <string>

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::StackObject;

namespace {

// Shows or hides the node of an effect (an unset effect is skipped).
cw::ParticleSystem* ShowEffect(const cw::WeakRef<cw::ParticleSystem>& effect, bool shown) {
    cw::ParticleSystem* system = effect.Get();
    if (system) {
        system->GetNode().SetActive(shown);
    }
    return system;
}

} // namespace

void Calculator::SetTotal(std::int32_t value) {
    total_ = value;
    if (GameManager* manager = GameManager::instance.Get()) {
        manager->SetPoint(value);
    }
}

void Calculator::UpdateCalculator(ObjHierarcy objHierarcy) {
    SetTotal(total_ + CubeValue(objHierarcy));
    if (cw::TextLabel* label = totalLabel.Get()) {
        label->SetText(std::to_string(total_));
    }
    cw::GetLogger("levelend").Info("calc_dep");
}

void Calculator::LevelEnd(std::int32_t /*i*/) {}

void Calculator::ProcessConfetti() {
    if (cw::ParticleSystem* confetti = ShowEffect(levelEndConfetti, true)) {
        confetti->Play();
    }
    ShowEffect(levelEndParticle, false);
}

void Calculator::OnActivate() {
    subscriptions_.Add(EventManager::onDepositCalculation, this, &Calculator::UpdateCalculator);
    subscriptions_.Add(EventManager::onLevelEnded, this, &Calculator::LevelEnd);
    // The avatar registers with the game manager when it starts, which comes before the
    // level end is placed; the scene is searched only when it has not (a scene built
    // without one, or the level end's own tests).
    cw::Scene& scene = GetNode().GetScene();
    const GameManager* manager = GameManager::instance.Get();
    Player* registered = manager ? manager->player.Get() : nullptr;
    player_ = registered && &registered->GetNode().GetScene() == &scene
                  ? registered
                  : scene.FindComponent<Player>();
}

void Calculator::OnDeactivate() {
    subscriptions_.Clear();
}

void Calculator::OnStart() {
    ShowEffect(particle, false);
    SetTotal(0);
}

void Calculator::OnContactBegin(cw::Node& other) {
    if (other.GetComponent<StackObject>()) {
        if (cw::ParticleSystem* system = ShowEffect(particle, true)) {
            system->Play();
        }
    }
}

void Calculator::OnContactEnd(cw::Node& other) {
    if (other.GetComponent<StackObject>()) {
        ShowEffect(particle, false);
    }
    if (other.GetComponent<Player>()) {
        if (cw::TextLabel* label = totalLabel.Get()) {
            label->SetText("DEPOSIT");
        }
    }
}
