/*
 * Builds the parts of a level piece in single calls, each of which creates a child, places it in
 * the parent's space and attaches its components. Drawn parts share their geometry through
 * NamedMesh but get a new material from Paint each time. ExpectSlot then checks the order in which
 * the children were created.
 */
#include "scenes/templates/TemplateParts.h"

#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/services/Log.h"

#include <map>

namespace cubeway::scenes::parts {

using cw::BoxCollider;
using cw::Material;
using cw::Mesh;
using cw::MeshRenderer;
using cw::MeshSlot;
using cw::Node;
using cw::SharedMesh;
using cw::TextLabel;
using cw::Vec4;

SharedMesh NamedMesh(const std::string& name) {
    static std::map<std::string, SharedMesh> meshes;
    // The first request for a name inserts an empty pointer. As mesh refers into the map, the
    // assignment below fills that entry for later calls.
    SharedMesh& mesh = meshes[name];
    if (!mesh) {
        mesh = std::make_shared<const Mesh>(name);
    }
    return mesh;
}

std::shared_ptr<Material> Paint(const std::string& name, const Vec4& color, float gloss,
                                float emission) {
    auto material = std::make_shared<Material>(name);
    material->SetColor(color, Material::kBaseColor);
    material->SetGloss(gloss);
    material->SetEmission(emission);
    return material;
}

Node& AddMesh(Node& parent, const std::string& name, const std::string& mesh, const Vec4& color,
              const Vec3& position, const Vec3& size) {
    Node& node = parent.CreateChild(name);
    node.SetLocalPosition(position);
    node.SetLocalScale(size);
    node.AddComponent<MeshSlot>(NamedMesh(mesh));
    // The material takes the mesh's name and Paint's defaults, gloss 0.3 and no emission.
    node.AddComponent<MeshRenderer>(Paint(mesh, color));
    return node;
}

void MakeCollider(Node& node, const Vec3& size, const char* tag, int layer) {
    node.SetTag(tag);
    node.SetLayer(layer);
    node.AddComponent<BoxCollider>(size);
}

Node& AddCollider(Node& parent, const std::string& name, const Vec3& position, const Vec3& size,
                  const char* tag, int layer) {
    Node& node = parent.CreateChild(name);
    node.SetLocalPosition(position);
    MakeCollider(node, size, tag, layer);
    return node;
}

TextLabel& AddLabel(Node& parent, const std::string& name, const std::string& text, float size,
                    const Vec4& color, const Vec3& position) {
    Node& node = parent.CreateChild(name);
    node.SetLocalPosition(position);
    node.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
    return node.AddComponent<TextLabel>(text, size, color);
}

void ExpectSlot(const Node& child, std::size_t slot) {
    const Node* parent = child.Parent();
    // Compares addresses, so a sibling with the same name in that slot does not pass.
    if (parent && parent->Child(slot) == &child) {
        return;
    }
    // A mismatch is only logged and the build goes on. A child without a parent is reported under
    // "(none)" at 0.
    cw::GetLogger("scenes").Error("template: child \"{}\" of \"{}\" must be child {}, found at {}",
                                  child.Name(), parent ? parent->Name() : std::string("(none)"),
                                  slot, parent ? child.SiblingIndex() : 0);
}

} // namespace cubeway::scenes::parts
