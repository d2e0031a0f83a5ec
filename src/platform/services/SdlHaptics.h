#pragma once

// Haptics through SDL: a game controller's rumble motors when one can rumble, else the
// first haptic device. Without either it does nothing (and says so once in the log).
#include "platform/services/Haptics.h"

#include <memory>

namespace cw {

class SdlHaptics final : public HapticBackend {
public:
    // Starts SDL's haptic and game-controller subsystems (never video) and opens a device.
    SdlHaptics();
    // Closes the device and stops the subsystems it started.
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    // Rumbles with the pattern's strength and length; nothing without a device.
    void Play(const HapticEvent& event) override;
    // Whether a device that can rumble was found.
    bool Available() const;

private:
    // The opened SDL device, kept out of this header.
    struct Device;
    std::unique_ptr<Device> device_;
};

} // namespace cw
