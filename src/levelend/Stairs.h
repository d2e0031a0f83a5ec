#pragma once

// The ladder at the level end: hidden steps that rise into place up to the height of the
// success degree when the level ends, and the marker step of that degree, which flashes
// cyan and black from 0.34 s per degree after the level's end.
#include "defines/MaterialList.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Material.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cw {
class Node;
} // namespace cw

class Stairs final : public cw::Component {
public:
    // The ladder's steps from the bottom up; at least 59 (5 x 11 + 4).
    std::vector<cw::WeakRef<cw::Node>> stairsTr;
    // The marker steps, indexed by success degree (at least 12); each has a child 0 with a
    // renderer.
    std::vector<cw::WeakRef<cw::Node>> bigStairsTr;

    // Handler of onUserMaterialsLoad: step i draws with obj[i mod 11].
    void ChangeMaterials(const qv::tarn::globalDefines::SharedMaterialList& obj);
    // Handler of onLevelEnded: shows steps 0 to 5 x ladderIx + 3 and raises them.
    void RaiseLadders(std::int32_t ladderIx);
    // Handler of onLevelEnded: 0.34 x index s later the marker of index starts flashing.
    void ColorFlipFlop(std::int32_t index);

    void OnActivate() override;
    void OnDeactivate() override;
    // Hides every step.
    void OnStart() override;
    // The marker flash, every tenth frame.
    void OnFrame() override;

private:
    // Takes the marker of index as the one to flash.
    void StartFlash(std::int32_t index);

    bool colorChange_ = false;
    std::int32_t colorChangeIx_ = 0;
    std::int32_t ladderIx_ = 0;
    std::shared_ptr<cw::Material> material_;
    cw::Subscriptions subscriptions_;
};
