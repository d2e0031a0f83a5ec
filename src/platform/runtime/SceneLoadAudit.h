#pragma once

// Checks at every scene load that nothing of the scene that was unloaded lives on in the
// next one: no tween, delayed call or timed routine, and no handler of an event hub beyond
// those of the objects that live for the whole run and those of the new scene. Each leak
// found is logged as an error (logger "audit") naming what leaked, and kept in Findings().
//
// At a load (see SceneLoadObserver in World.h):
//   before the teardown  the outgoing scene's components are noted;
//   after the teardown   the next tween serial and routine id are noted: everything
//                        started up to here belongs to the outgoing scene or to the
//                        persistent one; hub handlers of destroyed components are noted;
//   after the load       (scene built, scene-loaded handlers run, nothing started yet)
//     - a live tween or delayed call started before the mark is a leak unless it moves or
//       is linked to a live node of the persistent scene;
//     - a live routine started before the mark is a leak unless its owner is a component
//       of the persistent scene;
//     - a hub handler whose target was a component of the outgoing scene is a leak
//       (raising the event would call a destroyed object); it is looked for right after
//       the teardown, before a new component can take the destroyed one's address;
//     - the hub handlers that belong to no component of the new scene (persistent
//       components, and objects that are not components, such as the player model) are
//       counted per event and class: the first load of a scene name sets the counts every
//       later load of that name must show again, so a subscription made again at every
//       level, or one lost, is reported.
//
// The audit is a component of a persistent node (it lives for the whole run); on another
// node it logs an error and audits nothing.
#include "platform/runtime/Component.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/World.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace cw {

// One subscription of an event hub, as a census reports it.
struct HandlerRecord {
    std::string event;      // the event's name
    const void* target;     // the object whose operation is called
    std::string targetType; // the class the operation belongs to
};
// Lists every subscription of an event hub (the game's: core/EventHubCensus.h).
using HandlerCensus = std::function<std::vector<HandlerRecord>()>;

// The readable name of a class ("AutoPlayer", "cw::Node").
std::string ClassName(const std::type_info& type);

class SceneLoadAudit final : public Component, public SceneLoadObserver {
public:
    // census lists the hub's handlers; without one, handlers are not audited.
    explicit SceneLoadAudit(HandlerCensus census = {});

    // Every leak found so far, one line each, in the order found.
    const std::vector<std::string>& Findings() const { return findings_; }
    // Loads audited so far.
    std::size_t LoadsAudited() const { return loads_; }

    void OnCreate() override;
    void OnDestroy() override;

    void BeforeUnload(Scene& outgoing) override;
    void AfterUnload() override;
    void AfterLoad(Scene& loaded) override;

private:
    // A sorted set of addresses: built once per scene and only searched after, so a sorted
    // vector costs a fraction of a hash set's node per entry.
    class Pointers {
    public:
        void Add(const void* p) { items_.push_back(p); }
        // Sorts and drops repeats; call once after the last Add.
        void Seal();
        bool contains(const void* p) const;
        void clear() { items_.clear(); }
        // Drops every address that wanted (sealed) does not hold, and seals.
        void KeepOnly(const Pointers& wanted);

    private:
        friend class SceneLoadAudit;
        std::vector<const void*> items_;
    };
    // Every component of the scene, by the address of its Component part and by that of
    // the whole object (an event handler names its target by the class of its operation,
    // which may sit at either).
    static void ComponentsOf(const Scene& scene, Pointers& out);
    // Counts per event name and class.
    using HandlerCounts = std::map<std::pair<std::string, std::string>, std::size_t>;

    void AuditTweens(const Scene& persistent, const std::string& where);
    void AuditRoutines(const Pointers& persistent, const std::string& where);
    void AuditHandlers(const Scene& loaded, const Pointers& persistent, const Pointers& scene,
                       const std::string& where);
    void Report(std::string finding);

    HandlerCensus census_;
    bool registered_ = false;
    // The outgoing scene of the load in progress, and its components (from the teardown
    // on, only those that were hub handlers' targets after it).
    std::string outgoingName_;
    Pointers outgoing_;
    // The hub handlers' targets after the teardown.
    Pointers targets_;
    // The persistent scene's and the loaded scene's components, as of the last look.
    Pointers persistent_;
    Pointers loaded_;
    // Hub handlers of the outgoing scene's components found after the teardown.
    std::vector<HandlerRecord> dangling_;
    bool marked_ = false;
    std::uint64_t tweenMark_ = 0;
    RoutineId routineMark_ = 0;
    // The counts after the first load of each scene name.
    std::map<std::string, HandlerCounts> baseline_;
    std::vector<std::string> findings_;
    std::size_t loads_ = 0;
};

} // namespace cw
