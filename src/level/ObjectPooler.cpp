/*
 * Keeps numbered cubes in stock and lends them out by rank. OnStart builds the stock,
 * GetPooledObject searches it in creation order and falls back on making a cube, and
 * DestroyGameObj returns one by deactivating it. There is no separate free list: the node's state
 * and isStacked decide, so a caller must activate the cube it got before asking again for that
 * rank, or it can be given the same one.
 */
#include "level/ObjectPooler.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "stack/StackObject.h"

#include <string>

using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankIndex;
using qv::tarn::globalDefines::RankOf;
using qv::tarn::globalDefines::StackObject;

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("level");
}

std::string RankName(ObjHierarcy rank) {
    return rank == ObjHierarcy::LENGTH ? std::string("LENGTH")
                                       : "OBJ_" + std::to_string(RankIndex(rank));
}

} // namespace

void ObjectPooler::OnCreate() {
    SharedInstance = this;
}

void ObjectPooler::OnStart() {
    pooledObjects.clear();
    cw::World& world = GetWorld();
    for (std::size_t item = 0; item < itemsToPool.size(); ++item) {
        const ObjectPoolItem& entry = itemsToPool[item];
        // An entry with an amount of 0 may leave its template unset without an error; it just adds
        // nothing.
        if (entry.amountToPool > 0 && !entry.objectToPool.IsSet()) {
            Log().Error("ObjectPooler on '{}': itemsToPool[{}].objectToPool is not set",
                        GetNode().Name(), item);
            continue;
        }
        for (std::int32_t i = 0; i < entry.amountToPool; ++i) {
            cw::Node& cube = world.InstantiateInactive(entry.objectToPool);
            // Listed before the StackObject check, so a cube without one stays in the pool, where
            // GetPooledObject passes over it.
            pooledObjects.emplace_back(&cube);
            cube.SetParent(&GetNode());
            if (auto* stackObject = cube.GetComponent<StackObject>()) {
                // Ranks are dealt in rotation, starting afresh for each item; an amount below
                // kRankCount leaves the later ranks without a cube from that item.
                stackObject->ObjectHierarcy(RankOf(i % qv::tarn::globalDefines::kRankCount));
            } else {
                Log().Error("ObjectPooler on '{}': itemsToPool[{}].objectToPool '{}' has no "
                            "StackObject",
                            GetNode().Name(), item, entry.objectToPool.Name());
            }
        }
    }
}

cw::Node* ObjectPooler::GetPooledObject(ObjHierarcy hierarcy) {
    for (const auto& ref : pooledObjects) {
        cw::Node* node = ref.Get();
        if (!node || node->ActiveInHierarchy() || node->IsDestroying()) {
            continue;
        }
        const auto* stackObject = node->GetComponent<StackObject>();
        if (!stackObject || stackObject->ObjectHierarcy() != hierarcy) {
            continue;
        }
        // A parked cube that is still a stack list entry is not free: handing it out would
        // put one cube in two places (a spilled copy would vanish when its entry merges).
        if (stackObject->isStacked) {
            continue;
        }
        // A returned cube keeps its old parent, so the tie is cut here, before the next user
        // places it.
        node->Detach();
        return node;
    }

    // No free cube of the rank: the first expandable item makes one and gives it the rank
    // asked for, so that callers always get what they asked for while the recipe allows.
    for (const ObjectPoolItem& item : itemsToPool) {
        if (!item.shouldExpand || !item.objectToPool.IsSet()) {
            continue;
        }
        Log().Info("expand");
        cw::Node& cube = GetWorld().Instantiate(item.objectToPool);
        // Matches what a stocked cube looks like to the caller, who activates it after placing it.
        cube.SetActive(false);
        auto* stackObject = cube.GetComponent<StackObject>();
        if (!stackObject) {
            Log().Error("ObjectPooler on '{}': itemsToPool objectToPool '{}' has no StackObject",
                        GetNode().Name(), item.objectToPool.Name());
            // A copy without a StackObject can hold no rank, so it is discarded and the next item
            // is tried.
            cube.Destroy();
            continue;
        }
        pooledObjects.emplace_back(&cube);
        cube.Detach();
        stackObject->ObjectHierarcy(hierarcy);
        return &cube;
    }

    Log().Warning("ObjectPooler: no free cube of rank {} and no item may expand",
                  RankName(hierarcy));
    return nullptr;
}

// Deactivating is what makes the cube available again, as the search never looks at its position.
// isStacked is not touched here, so a cube still marked stays reserved.
void ObjectPooler::DestroyGameObj(cw::Node& go) {
    go.SetActive(false);
    go.SetPosition(cw::Vec3{kParkingSpot, kParkingSpot, kParkingSpot});
}

void ObjectPooler::ChangeMaterialsOfPoolObjs(
    const qv::tarn::globalDefines::SharedMaterialList& /*materials*/) {
    for (const auto& ref : pooledObjects) {
        cw::Node* node = ref.Get();
        if (!node) {
            continue;
        }
        if (auto* stackObject = node->GetComponent<StackObject>()) {
            // Assigning the rank it already has looks idle, but the setter is called for its
            // redraw.
            stackObject->ObjectHierarcy(stackObject->ObjectHierarcy());
        }
    }
}
