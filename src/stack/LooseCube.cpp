/*
 * Claims a touched cube for the stack, turning away nodes without a StackObject and cubes already
 * flagged.
 */
#include "stack/LooseCube.h"

#include "core/EventManager.h"
#include "defines/Tags.h"
#include "platform/runtime/Node.h"
#include "stack/StackObject.h"

bool TakeLooseCubeIntoStack(cw::Node& node) {
    auto* cube = node.GetComponent<qv::tarn::globalDefines::StackObject>();
    if (!cube || cube->isStacked) {
        return false;
    }
    // Set before the event, so a handler that meets this cube again is refused.
    cube->isStacked = true;
    EventManager::ObjectStacked(*cube);
    node.SetLayer(cubeway::layers::kPicked);
    return true;
}
