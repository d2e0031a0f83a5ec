#pragma once

// The money counter of the shop: while the shop is open its label shows the player's
// money, so the player sees what a series costs against what they have, and sees a
// purchase paid at once.
#include "platform/runtime/Component.h"

#include <cstdint>
#include <optional>

namespace cw {
class Text;
} // namespace cw

class ShopMoney final : public cw::Component {
public:
    // ---- set by the scene ------------------------------------------------------------------
    // The label showing the money.
    cw::Text* label = nullptr;

    // Shows the money as soon as the shop opens.
    void OnActivate() override;
    // Follows every change of the money (a purchase made in the shop).
    void OnFrame() override;

private:
    void Show();
    std::optional<std::int32_t> shown_;
};
