#pragma once

// A mesh as scene data: a named shape that the renderer builds its geometry for. The
// game only hands meshes around (one per cube rank, the platform, the gates ...).
#include <memory>
#include <string>
#include <utility>

namespace cw {

class Mesh {
public:
    explicit Mesh(std::string name) : name_(std::move(name)) {}
    // The shape's name; the renderer's mesh builders are keyed by it.
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

using SharedMesh = std::shared_ptr<const Mesh>;

} // namespace cw
