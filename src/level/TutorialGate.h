#pragma once

// Two tutorial texts shown on level 1 until the player has gathered more than ten cubes,
// at most once per run of the program.
#include "defines/StackList.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

namespace cw {
class TextLabel;
} // namespace cw

class TutorialGate final : public cw::Component {
public:
    // Cubes gathered in a level from which the texts go away.
    static constexpr std::int32_t kCubesToHide = 11;

    // True once the texts have been hidden after enough cubes; lives for the whole run of
    // the program and is not stored.
    static inline bool hasShown = false;

    // tutorial0 and tutorial1 are the two texts (their nodes start inactive).
    TutorialGate(cw::WeakRef<cw::TextLabel> tutorial0, cw::WeakRef<cw::TextLabel> tutorial1);

    // Handler of onStackSortCompleted: hides the texts once 11 or more cubes are gathered.
    void OnStackSortCompleted(StackList& list);

    void OnActivate() override;
    void OnDeactivate() override;
    // Shows the texts on level 1 unless they were hidden earlier in this run.
    void OnStart() override;

private:
    void SetTextsActive(bool active);

    cw::WeakRef<cw::TextLabel> tutorial0_;
    cw::WeakRef<cw::TextLabel> tutorial1_;
    cw::Subscriptions subscriptions_;
};
