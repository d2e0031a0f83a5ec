/*
 * Turns a material's JSON into a Material, or into a single error message. LoadMaterial reads the
 * file and passes the document to ParseMaterial, which pulls every field through one FieldReader.
 * The reader holds the first fault and answers each later read with an empty value, so the parser
 * reads straight through and checks for an error once, before it builds anything.
 */
#include "platform/render/MaterialFile.h"

#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace cw {
namespace {

using Json = nlohmann::json;
using Result = Loaded<std::shared_ptr<Material>>;

// A new field has to be added here, in the message of RejectUnknownFields and in ParseMaterial; a
// field missing from this list is refused as unknown.
constexpr std::array<std::string_view, 6> kFields{"name",      "baseColor", "labelColor",
                                                  "edgeColor", "gloss",     "emission"};

// Reads the fields of one file; the first fault is kept as the error.
class FieldReader {
public:
    // The object is kept by reference and must outlive the reader; the file name is only used as
    // the prefix of messages.
    FieldReader(const Json& object, std::string file) : object_(object), file_(std::move(file)) {}

    const std::string& Error() const { return error_; }

    std::string String(const char* field) {
        const Json* value = Find(field, true);
        if (!value) {
            return {};
        }
        if (!value->is_string()) {
            Fail(field, fmt::format("expected a string, found {}", value->type_name()));
            return {};
        }
        return value->get<std::string>();
    }

    float Fraction(const char* field) {
        const Json* value = Find(field, true);
        if (!value) {
            return 0.0f;
        }
        if (!value->is_number()) {
            Fail(field, fmt::format("expected a number, found {}", value->type_name()));
            return 0.0f;
        }
        const double v = value->get<double>();
        // Written as a negated range test so that NaN, which fails both comparisons, is rejected
        // too.
        if (!(v >= 0.0 && v <= 1.0)) {
            Fail(field, fmt::format("{} is outside 0 to 1", v));
            return 0.0f;
        }
        return static_cast<float>(v);
    }

    // A colour, or nothing when an optional field is absent (or on a fault).
    std::optional<Vec4> Color(const char* field, bool required) {
        // Only an absent key counts as left out: "edgeColor": null is found, is no array and so is
        // a fault.
        const Json* value = Find(field, required);
        if (!value) {
            return std::nullopt;
        }
        if (!value->is_array() || value->size() < 3 || value->size() > 4) {
            Fail(field, fmt::format("expected an array of 3 or 4 numbers, found {}",
                                    value->is_array() ? fmt::format("{} elements", value->size())
                                                      : std::string(value->type_name())));
            return std::nullopt;
        }
        // Starts with every component at 1, so three numbers such as [0.05, 0.16, 0.0] leave alpha
        // at 1.
        Vec4 color{1.0f};
        for (std::size_t i = 0; i < value->size(); ++i) {
            const Json& c = (*value)[i];
            if (!c.is_number()) {
                Fail(field, fmt::format("component {} is {}, not a number", i, c.type_name()));
                return std::nullopt;
            }
            const double v = c.get<double>();
            if (!(v >= 0.0 && v <= 1.0)) {
                Fail(field, fmt::format("component {} is {}, outside 0 to 1", i, v));
                return std::nullopt;
            }
            color[static_cast<glm::length_t>(i)] = static_cast<float>(v);
        }
        return color;
    }

    void RejectUnknownFields() {
        for (const auto& [key, value] : object_.items()) {
            bool known = false;
            for (const std::string_view field : kFields) {
                known = known || key == field;
            }
            if (!known) {
                Fail(key.c_str(), "unknown field (expected name, baseColor, labelColor, "
                                  "edgeColor, gloss, emission)");
            }
        }
    }

private:
    // Returns nullptr for three cases: an earlier fault, a missing required field (which becomes
    // the fault) and an absent optional one. The pointer refers into the document.
    const Json* Find(const char* field, bool required) {
        if (!error_.empty()) {
            return nullptr;
        }
        const auto it = object_.find(field);
        if (it == object_.end()) {
            if (required) {
                Fail(field, "missing");
            }
            return nullptr;
        }
        return &*it;
    }

    void Fail(const char* field, const std::string& what) {
        // Later faults are dropped, so the order of the reads decides which one is reported.
        if (error_.empty()) {
            error_ = fmt::format("{}: field \"{}\": {}", file_, field, what);
        }
    }

    const Json& object_;
    std::string file_;
    std::string error_;
};

} // namespace

Loaded<std::shared_ptr<Material>> LoadMaterial(const Resources& resources, std::string_view path) {
    const std::string relative = std::string(path) + ".json";
    const auto json = resources.ReadJson(relative);
    if (!json) {
        return Result::Fail(json.error);
    }
    const auto resolved = resources.ResolvePath(relative);
    // Messages show the resolved path when there is one, otherwise the relative path.
    return ParseMaterial(*json.value, resolved ? resolved.value->string() : relative);
}

Loaded<std::shared_ptr<Material>> ParseMaterial(const nlohmann::json& document, std::string file) {
    if (!document.is_object()) {
        return Result::Fail(fmt::format("{}: expected a JSON object with the material's fields, "
                                        "found {}",
                                        file, document.type_name()));
    }

    // The file name is moved away here, so the message above has to be formatted first.
    FieldReader read(document, std::move(file));
    // Runs before the reads so that a misspelt "glos" is reported as unknown, not as a missing
    // "gloss".
    read.RejectUnknownFields();
    const std::string name = read.String("name");
    const auto base = read.Color("baseColor", true);
    const auto label = read.Color("labelColor", true);
    const auto edge = read.Color("edgeColor", false);
    const float gloss = read.Fraction("gloss");
    const float emission = read.Fraction("emission");
    // Guards the dereferences below: a required colour is empty only when an error is set. The
    // edge colour can be empty without one, so it has its own test.
    if (!read.Error().empty()) {
        return Result::Fail(read.Error());
    }

    auto material = std::make_shared<Material>(name);
    material->SetColor(*base, Material::kBaseColor);
    material->SetColor(*label, kLabelColor);
    if (edge) {
        material->SetColor(*edge, kEdgeColor);
    }
    material->SetGloss(gloss);
    material->SetEmission(emission);
    return {std::move(material), {}};
}

} // namespace cw
