#pragma once

// A surface material: named colour properties (the base colour is "_BaseColor"), gloss
// and emission. Materials are shared by reference (std::shared_ptr) between the loader,
// the renderers that draw with them and the tweens that fade them.
#include "platform/runtime/Math.h"

#include <map>
#include <string>
#include <utility>

namespace cw {

class Material {
public:
    // The name of the base colour property.
    static constexpr const char* kBaseColor = "_BaseColor";

    explicit Material(std::string name = "Material") : name_(std::move(name)) {
        colors_[kBaseColor] = Vec4{1.0f};
    }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // A colour property (RGBA); a property never set reads as opaque white.
    Vec4 GetColor(const std::string& property = kBaseColor) const {
        const auto it = colors_.find(property);
        return it == colors_.end() ? Vec4{1.0f} : it->second;
    }
    void SetColor(const Vec4& color, const std::string& property = kBaseColor) {
        colors_[property] = color;
    }
    bool HasColor(const std::string& property) const { return colors_.count(property) > 0; }

    // Shininess of the surface, 0 (matte) to 1 (mirror-like highlights).
    float Gloss() const { return gloss_; }
    void SetGloss(float gloss) { gloss_ = gloss; }
    // Light the surface gives off by itself, 0 to 1, in its base colour.
    float Emission() const { return emission_; }
    void SetEmission(float emission) { emission_ = emission; }

private:
    std::string name_;
    std::map<std::string, Vec4> colors_;
    float gloss_ = 0.3f;
    float emission_ = 0.0f;
};

} // namespace cw
