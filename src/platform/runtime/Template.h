#pragma once

// Templates are authored node trees written as C++ factory functions: the function
// fills a fresh root node (its name, tag, layer, pose, children and components), and
// World::Instantiate builds a new copy each time it is called. Keeping templates in
// code gives them types, lets the compiler check every field and keeps them next to
// the components they configure.
#include <functional>
#include <string>
#include <utility>

namespace cw {

class Node;

class Template {
public:
    using BuildFn = std::function<void(Node& root)>;

    Template() = default;
    Template(std::string name, BuildFn build) : name_(std::move(name)), build_(std::move(build)) {}

    // The name given to every instance's root node.
    const std::string& Name() const { return name_; }
    // False for a default-constructed (unset) template.
    bool IsSet() const { return static_cast<bool>(build_); }
    // Fills root with the template's content.
    void BuildInto(Node& root) const {
        if (build_) {
            build_(root);
        }
    }

private:
    std::string name_;
    BuildFn build_;
};

} // namespace cw
