#pragma once

// The stock of numbered cubes: filled once per game scene before its first frame, it
// hands out a free cube of an asked rank and takes cubes back by deactivating and
// parking them. A pooled cube is free exactly when its node is inactive and it is not a
// stack list entry (its StackObject is not isStacked).
#include "defines/MaterialList.h"
#include "defines/ObjHierarcy.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Template.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <vector>

namespace cw {
class Node;
} // namespace cw

// One entry of the pool's recipe.
struct ObjectPoolItem {
    // How many copies of the template the pool creates at start-up.
    std::int32_t amountToPool = 0;
    // The cube template (a node with a StackObject).
    cw::Template objectToPool;
    // Whether the pool may create further copies on demand.
    bool shouldExpand = false;
};

class ObjectPooler final : public cw::Component {
public:
    // Where DestroyGameObj parks a cube.
    static constexpr float kParkingSpot = 500.0f;

    // The current pool (the latest created wins; empty once its scene is gone).
    static inline cw::WeakRef<ObjectPooler> SharedInstance;

    // The recipe, in order.
    std::vector<ObjectPoolItem> itemsToPool;
    // Every cube the pool has created, in creation order.
    std::vector<cw::WeakRef<cw::Node>> pooledObjects;

    void OnCreate() override;
    // Fills the stock.
    void OnStart() override;

    // A free cube of the rank, unparented and still inactive; the caller positions and
    // activates it. When none is free, the first expandable item makes one of that rank.
    // nullptr (with a warning) when the pool cannot supply the rank.
    cw::Node* GetPooledObject(qv::tarn::globalDefines::ObjHierarcy hierarcy);
    // Gives a cube back: deactivates it and parks it at (500, 500, 500); its parent is
    // left as it is.
    void DestroyGameObj(cw::Node& go);
    // Redraws every pooled cube with its own current rank and materials; the argument is
    // not used.
    void ChangeMaterialsOfPoolObjs(const qv::tarn::globalDefines::SharedMaterialList& materials);
};
