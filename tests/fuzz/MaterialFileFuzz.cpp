// The material loader on arbitrary file content: the bytes are parsed as JSON the way the
// resources read a material file, then checked as a material.
#include "fuzz/FuzzCheck.h"
#include "platform/render/MaterialFile.h"

#include <string>

namespace {

// Folders and spaces in the name make sure that errors carry the whole path, not just a part of
// it.
constexpr std::string_view kFile = "Cubes/Fuzz/New Material 1.json";

// NaN fails both comparisons, so it is refused along with the infinities.
bool IsFraction(float v) {
    return v >= 0.0f && v <= 1.0f;
}

// Covers all four components, alpha included, and passes the property on so a failure prints which
// colour broke the range.
void RequireColor(const cw::Material& material, const std::string& property) {
    const cw::Vec4 color = material.GetColor(property);
    for (glm::length_t i = 0; i < 4; ++i) {
        fuzz::Require(IsFraction(color[i]), "a loaded colour component outside 0 to 1", property);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = cw::Resources::ParseJson(fuzz::Text(data, size), kFile);
    if (!document) {
        // Refusing the input is a normal outcome; only an error that does not begin with the
        // file's name counts as a failure.
        fuzz::RequireNamesFile(document.error, kFile);
        return 0;
    }
    const auto material = cw::ParseMaterial(*document.value, std::string(kFile));
    if (!material) {
        fuzz::RequireNamesFile(material.error, kFile);
        return 0;
    }
    // The result can hold a value that is itself a null pointer, so this must come before the
    // double dereference below.
    fuzz::Require(*material.value != nullptr, "a loaded material that is null");
    const cw::Material& loaded = **material.value;
    RequireColor(loaded, cw::Material::kBaseColor);
    RequireColor(loaded, cw::kLabelColor);
    RequireColor(loaded, cw::kEdgeColor);
    fuzz::Require(IsFraction(loaded.Gloss()) && IsFraction(loaded.Emission()),
                  "a loaded gloss or emission outside 0 to 1");
    return 0;
}
