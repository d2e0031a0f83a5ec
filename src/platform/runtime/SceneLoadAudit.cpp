#include "platform/runtime/SceneLoadAudit.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"

#include <fmt/format.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

namespace cw {
namespace {

const Logger& Log() {
    return GetLogger("audit");
}

// Walked directly rather than through Scene::ForEachNode: a level's scene holds thousands
// of nodes, and a list of them and a call through a std::function for each doubled the
// audit's cost at every load.
void AddComponentsBelow(const Node& node, std::vector<const void*>& out) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        const Component* c = node.ComponentAt(i);
        out.push_back(c);
        if (const void* whole = dynamic_cast<const void*>(c); whole != c) {
            out.push_back(whole);
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        AddComponentsBelow(*node.Child(i), out);
    }
}

} // namespace

// Every component of the scene, by the address of its Component part and by that of the
// whole object (an event handler names its target by the class of its operation, which
// may sit at either).
// Filled in place: the lists are kept from load to load, since freeing one of a level's
// size (tens of kilobytes) makes the allocator merge every small block freed so far.
void SceneLoadAudit::ComponentsOf(const Scene& scene, Pointers& out) {
    out.clear();
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        AddComponentsBelow(*scene.Root(i), out.items_);
    }
    out.Seal();
}

void SceneLoadAudit::Pointers::Seal() {
    std::sort(items_.begin(), items_.end());
    items_.erase(std::unique(items_.begin(), items_.end()), items_.end());
}

bool SceneLoadAudit::Pointers::contains(const void* p) const {
    return std::binary_search(items_.begin(), items_.end(), p);
}

std::string ClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

SceneLoadAudit::SceneLoadAudit(HandlerCensus census) : census_(std::move(census)) {}

void SceneLoadAudit::OnCreate() {
    if (&GetNode().GetScene() != &GetWorld().PersistentScene()) {
        Log().Error("the scene-load audit on '{}' is not in the persistent scene; it audits "
                    "nothing (create it under World::PersistentScene())",
                    GetNode().Name());
        return;
    }
    GetWorld().AddSceneLoadObserver(*this);
    registered_ = true;
}

void SceneLoadAudit::OnDestroy() {
    if (registered_) {
        GetWorld().RemoveSceneLoadObserver(*this);
        registered_ = false;
    }
}

void SceneLoadAudit::BeforeUnload(Scene& outgoing) {
    outgoingName_ = outgoing.Name();
    // Noted unsorted: only the few that are hub handlers' targets are kept (AfterUnload),
    // and sorting a level's thousands of addresses cost most of the audit.
    outgoing_.clear();
    for (std::size_t i = 0; i < outgoing.RootCount(); ++i) {
        AddComponentsBelow(*outgoing.Root(i), outgoing_.items_);
    }
    marked_ = false;
}

void SceneLoadAudit::Pointers::KeepOnly(const Pointers& wanted) {
    std::erase_if(items_, [&](const void* p) { return !wanted.contains(p); });
    Seal();
}

void SceneLoadAudit::AfterUnload() {
    tweenMark_ = GetWorld().Tweens().NextSerial();
    routineMark_ = GetWorld().Routines().NextId();
    marked_ = true;
    // Looked for now, before the new scene exists: a new component may take the address of
    // a destroyed one and would hide its handler after the build.
    dangling_.clear();
    if (census_) {
        ComponentsOf(GetWorld().PersistentScene(), persistent_);
        const std::vector<HandlerRecord> handlers = census_();
        // Only the outgoing components that are handlers' targets now matter, here and
        // after the load: a handler made later cannot be a destroyed component's (its
        // target may only sit at an address a destroyed component had).
        targets_.clear();
        for (const HandlerRecord& handler : handlers) {
            targets_.Add(handler.target);
        }
        targets_.Seal();
        outgoing_.KeepOnly(targets_);
        for (const HandlerRecord& handler : handlers) {
            if (!persistent_.contains(handler.target) && outgoing_.contains(handler.target)) {
                dangling_.push_back(handler);
            }
        }
    }
}

void SceneLoadAudit::AfterLoad(Scene& loaded) {
    if (!marked_) {
        return;
    }
    marked_ = false;
    ++loads_;
    const std::string where =
        fmt::format("load {} ('{}' after '{}')", loads_, loaded.Name(), outgoingName_);
    Scene& persistentScene = GetWorld().PersistentScene();
    ComponentsOf(persistentScene, persistent_);
    for (const HandlerRecord& handler : dangling_) {
        Report(fmt::format("{}: {} still holds a handler of a destroyed {} of '{}'", where,
                           handler.event, handler.targetType, outgoingName_));
    }
    dangling_.clear();
    AuditTweens(persistentScene, where);
    AuditRoutines(persistent_, where);
    if (census_) {
        ComponentsOf(loaded, loaded_);
        AuditHandlers(loaded, persistent_, loaded_, where);
    }
    outgoing_.clear();
}

void SceneLoadAudit::AuditTweens(const Scene& persistent, const std::string& where) {
    for (const TweenManager::LiveTween& tween : GetWorld().Tweens().LiveStartedBefore(tweenMark_)) {
        // A tween of a node that lives for the whole run may well span a load.
        if (tween.node != nullptr && &tween.node->GetScene() == &persistent) {
            continue;
        }
        Report(fmt::format("{}: {}, started before the load, is still live", where,
                           tween.description));
    }
}

void SceneLoadAudit::AuditRoutines(const Pointers& persistent, const std::string& where) {
    for (const RoutineScheduler::LiveRoutine& routine :
         GetWorld().Routines().LiveStartedBefore(routineMark_)) {
        if (persistent.contains(routine.owner)) {
            continue;
        }
        const std::string owner = routine.ownerType ? ClassName(*routine.ownerType) : "?";
        Report(fmt::format("{}: routine {} of a {} that is no component of the persistent "
                           "scene, started before the load, is still live",
                           where, routine.id, owner));
    }
}

void SceneLoadAudit::AuditHandlers(const Scene& loaded, const Pointers& persistent,
                                   const Pointers& scene, const std::string& where) {
    HandlerCounts counts;
    for (const HandlerRecord& handler : census_()) {
        // The new scene's own, and those of destroyed components (reported above).
        if (scene.contains(handler.target) ||
            (!persistent.contains(handler.target) && outgoing_.contains(handler.target))) {
            continue;
        }
        ++counts[{handler.event, handler.targetType}];
    }
    const auto [it, first] = baseline_.try_emplace(loaded.Name(), counts);
    if (first) {
        return;
    }
    const HandlerCounts& base = it->second;
    std::set<std::pair<std::string, std::string>> keys;
    for (const HandlerCounts* table : {&base, static_cast<const HandlerCounts*>(&counts)}) {
        for (const auto& [key, n] : *table) {
            keys.insert(key);
        }
    }
    for (const auto& key : keys) {
        const auto now = counts.contains(key) ? counts.at(key) : std::size_t{0};
        const auto was = base.contains(key) ? base.at(key) : std::size_t{0};
        if (now != was) {
            Report(fmt::format("{}: {} holds {} handler(s) of {} that are not the new scene's, "
                               "{} after the first load of '{}'",
                               where, key.first, now, key.second, was, loaded.Name()));
        }
    }
}

void SceneLoadAudit::Report(std::string finding) {
    Log().Error("leak: {}", finding);
    findings_.push_back(std::move(finding));
}

} // namespace cw
