#pragma once

// A component that records every hook it receives into a shared journal, so tests can
// assert the exact order of lifecycle calls across several nodes.
#include "platform/runtime/Component.h"
#include "platform/runtime/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace cwtest {

using Journal = std::vector<std::string>;

class Probe : public cw::Component {
public:
    Probe(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    // Optional actions run inside a hook (to change the tree while it is walked).
    std::function<void(Probe&)> onFrame;
    std::function<void(Probe&)> onStart;
    std::function<void(Probe&)> onCreate;
    bool recordFrames = true;
    bool recordPhysics = false;
    int frames = 0;
    int physicsSteps = 0;

    void OnCreate() override {
        Record("create");
        if (onCreate) {
            onCreate(*this);
        }
    }
    void OnActivate() override { Record("activate"); }
    void OnStart() override {
        Record("start");
        if (onStart) {
            onStart(*this);
        }
    }
    void OnPhysicsStep() override {
        ++physicsSteps;
        if (recordPhysics) {
            Record("physics");
        }
    }
    void OnFrame() override {
        ++frames;
        if (recordFrames) {
            Record("frame");
        }
        if (onFrame) {
            onFrame(*this);
        }
    }
    void OnDeactivate() override { Record("deactivate"); }
    void OnDestroy() override { Record("destroy"); }
    void OnQuit() override { Record("quit"); }
    void OnContactBegin(cw::Node& other) override { Record("begin:" + other.Name()); }
    void OnContactEnd(cw::Node& other) override { Record("end:" + other.Name()); }

    void Record(const std::string& what) { journal_.push_back(label_ + "." + what); }

private:
    Journal& journal_;
    std::string label_;
};

} // namespace cwtest
