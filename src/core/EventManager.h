#pragma once

// The game's switchboard: 25 static events and their raise methods. Components of
// different subsystems talk through these instead of calling each other; each handler
// runs synchronously on the raiser's call, in subscription order (see Event.h). The hub
// is never instantiated and lives for the whole program, across scene loads.
#include "core/Event.h"
#include "defines/MaterialList.h"
#include "defines/ObjHierarcy.h"
#include "defines/StackList.h"
#include "defines/SwipeInputData.h"
#include "platform/runtime/Math.h"

#include <cstdint>

namespace cw {
class Node;
} // namespace cw
class ShopCell;

class EventManager {
public:
    using StackObject = qv::tarn::globalDefines::StackObject;
    using ObjHierarcy = qv::tarn::globalDefines::ObjHierarcy;
    using SharedMaterialList = qv::tarn::globalDefines::SharedMaterialList;

    EventManager() = delete;

    // A loose cube joined the stack; payload: that cube.
    static inline Event<StackObject&> onObjectStacked;
    // A display cube ran into an obstacle's body; payload: that display cube.
    static inline Event<StackObject&> onStackCorrupted;
    // A display cube ran into an obstacle's front face; payload: that display cube.
    static inline Event<StackObject&> onStackFrontCollision;
    // A display cube reached a deposit gate; payload: that display cube.
    static inline Event<StackObject&> onObjectDeposited;
    // Two equal neighbours merged; payload: the stack index of the merged cube.
    static inline Event<std::int32_t> onMergeFound;
    // A cube was banked at a deposit gate; payload: its rank.
    static inline Event<ObjHierarcy> onDepositCalculation;
    // A steering sample for the visible stack (nothing raises it).
    static inline Event<SwipeInputData> onSwipeMove;
    // Payload: a node (nothing raises or handles it).
    static inline Event<cw::Node&> onPlayerSwiped;
    // The avatar passed a sort gate.
    static inline Event<> onStackSort;
    // The stack list changed (not only by sorting); payload: the whole list.
    static inline Event<StackList&> onStackSortCompleted;
    // No payload (nothing raises or handles it).
    static inline Event<> onStackMerge;
    // One merge of a merge pass is done; payload: the whole list.
    static inline Event<StackList&> onStackMergeCompleted;
    // Payload: a cube and a stack index (nothing raises it).
    static inline Event<StackObject&, std::int32_t> onInsert;
    // The front display cube reached the level end; payload: the level end's position.
    static inline Event<cw::Vec3> onProgressMoveState;
    // The avatar bounced back from a deposit gate with an empty stack.
    static inline Event<> onReactBack;
    // A shop cell was bought; payload: the cell.
    static inline Event<ShopCell&> onShopItemPurchased;
    // An owned shop cell was selected; payload: the cell.
    static inline Event<ShopCell&> onShopHoldItemSelected;
    // The selected material series was loaded; payload: its list of materials.
    static inline Event<const SharedMaterialList&> onUserMaterialsLoad;
    // The run of a level began; payload: the level number.
    static inline Event<std::int32_t> onLevelStarted;
    // The avatar finished its climb; payload: the success degree (1 to 11).
    static inline Event<std::int32_t> onLevelCompleted;
    // The avatar reached the ladder; payload: the success degree, the ladder index.
    static inline Event<std::int32_t> onLevelEnded;
    // The avatar entered the level end.
    static inline Event<> onLevelEndEntrance;
    // No payload (nothing raises or handles it).
    static inline Event<> onLevelFailed;
    // No payload (nothing raises or handles it).
    static inline Event<> onPlayerLadder;
    // The cameras switch to the level end; payload: look-at node, follow node.
    static inline Event<cw::Node&, cw::Node&> onCameraTargetChanged;

    // Calls fn(name, event) for every event above, in declaration order (the scene-load
    // audit lists their handlers, see core/EventHubCensus.h).
    template <typename Fn> static void ForEachEvent(Fn&& fn) {
        fn("onObjectStacked", onObjectStacked);
        fn("onStackCorrupted", onStackCorrupted);
        fn("onStackFrontCollision", onStackFrontCollision);
        fn("onObjectDeposited", onObjectDeposited);
        fn("onMergeFound", onMergeFound);
        fn("onDepositCalculation", onDepositCalculation);
        fn("onSwipeMove", onSwipeMove);
        fn("onPlayerSwiped", onPlayerSwiped);
        fn("onStackSort", onStackSort);
        fn("onStackSortCompleted", onStackSortCompleted);
        fn("onStackMerge", onStackMerge);
        fn("onStackMergeCompleted", onStackMergeCompleted);
        fn("onInsert", onInsert);
        fn("onProgressMoveState", onProgressMoveState);
        fn("onReactBack", onReactBack);
        fn("onShopItemPurchased", onShopItemPurchased);
        fn("onShopHoldItemSelected", onShopHoldItemSelected);
        fn("onUserMaterialsLoad", onUserMaterialsLoad);
        fn("onLevelStarted", onLevelStarted);
        fn("onLevelCompleted", onLevelCompleted);
        fn("onLevelEnded", onLevelEnded);
        fn("onLevelEndEntrance", onLevelEndEntrance);
        fn("onLevelFailed", onLevelFailed);
        fn("onPlayerLadder", onPlayerLadder);
        fn("onCameraTargetChanged", onCameraTargetChanged);
    }

    static void ObjectStacked(StackObject& obj) { onObjectStacked.Raise(obj); }
    static void StackCorrupted(StackObject& obj) { onStackCorrupted.Raise(obj); }
    static void StackFrontCollision(StackObject& obj) { onStackFrontCollision.Raise(obj); }
    static void ObjectDeposited(StackObject& obj) { onObjectDeposited.Raise(obj); }
    static void MergeFound(std::int32_t i) { onMergeFound.Raise(i); }
    static void CalculateDeposit(ObjHierarcy objHierarcy) {
        onDepositCalculation.Raise(objHierarcy);
    }
    static void SwipeMove(SwipeInputData input) { onSwipeMove.Raise(input); }
    static void PlayerSwiped(cw::Node& tr) { onPlayerSwiped.Raise(tr); }
    static void SortStack() { onStackSort.Raise(); }
    static void StackSortCompleted(StackList& objectSpecs) {
        onStackSortCompleted.Raise(objectSpecs);
    }
    static void MergeStack() { onStackMerge.Raise(); }
    static void StackMergeCompleted(StackList& objectSpecs) {
        onStackMergeCompleted.Raise(objectSpecs);
    }
    static void InsertToStack(StackObject& obj, std::int32_t index) { onInsert.Raise(obj, index); }
    static void ProgressMoveState(cw::Vec3 pos) { onProgressMoveState.Raise(pos); }
    static void ReactBack() { onReactBack.Raise(); }
    static void ShopItemPurchased(ShopCell& shopCell) { onShopItemPurchased.Raise(shopCell); }
    static void ShopHoldItemSelected(ShopCell& shopCell) { onShopHoldItemSelected.Raise(shopCell); }
    static void UserMaterialLoad(const SharedMaterialList& mats) {
        onUserMaterialsLoad.Raise(mats);
    }
    static void LevelStarted(std::int32_t level) { onLevelStarted.Raise(level); }
    static void LevelCompleted(std::int32_t xIndex) { onLevelCompleted.Raise(xIndex); }
    static void LevelEnded(std::int32_t ladderIx) { onLevelEnded.Raise(ladderIx); }
    static void LevelEndEntrance() { onLevelEndEntrance.Raise(); }
    static void LevelFailed() { onLevelFailed.Raise(); }
    static void PlayerOnLadder() { onPlayerLadder.Raise(); }
    static void ChangeCameraTarget(cw::Node& lookAt, cw::Node& follow) {
        onCameraTargetChanged.Raise(lookAt, follow);
    }
};

// The settings screen's three events; it invokes them directly (no raise methods).
class SettingsEvents {
public:
    SettingsEvents() = delete;

    // The sound switch changed; payload: its new state.
    static inline Event<bool> onSoundToggle;
    // The music switch changed; payload: its new state.
    static inline Event<bool> onMusicToggle;
    // The haptics switch changed; payload: its new state.
    static inline Event<bool> onHapticToggle;

    // Calls fn(name, event) for every event above, in declaration order (the scene-load
    // audit lists their handlers, see core/EventHubCensus.h).
    template <typename Fn> static void ForEachEvent(Fn&& fn) {
        fn("onSoundToggle", onSoundToggle);
        fn("onMusicToggle", onMusicToggle);
        fn("onHapticToggle", onHapticToggle);
    }
};
