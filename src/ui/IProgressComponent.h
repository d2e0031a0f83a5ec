#pragma once

// A display of how far something has come, as a fraction.

// Moves a progress display one easing step towards numerator / denominator.
class IProgressComponent {
public:
    virtual ~IProgressComponent() = default;

    // One easing step towards the fraction; meant to be called once per frame.
    virtual void UpdateProgressUI(float numerator, float denominator) = 0;
};
