#pragma once

// Loads the selected cube material series by resource path, paints the shop platform's
// display cubes with it and hands the list to every listening cube and to the ladder
// (onUserMaterialsLoad). It loads the stored selection one second after the game scene
// starts and again whenever the shop selects a series.
//
// Files: "Cubes/" + category + "/" + series + "/New Material " + n (.json), eleven
// consecutive numbers from category x 100 + series x 11 (+ 1 for Default), the first one
// rank OBJ_0.
#include "defines/MaterialList.h"
#include "defines/MaterialTypes.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cw {
class MeshRenderer;
} // namespace cw
class ShopCell;

class MaterialManager final : public cw::Component {
public:
    using MaterialTypes = qv::tarn::globalDefines::MaterialTypes;
    using SharedMaterialList = qv::tarn::globalDefines::SharedMaterialList;

    // Delay of the start-up load of the stored selection, seconds of unscaled time.
    static constexpr float kStartupLoadSeconds = 1.0f;

    // The series loaded last: entry r is the material of rank r, empty (nullptr) when its
    // file could not be loaded. Every load makes a new list; a list handed out before is
    // never changed.
    SharedMaterialList selectedMaterials =
        std::make_shared<qv::tarn::globalDefines::MaterialList>();
    // The shop platform's display cubes (scene data, at least 11): renderer i shows entry i.
    std::vector<cw::WeakRef<cw::MeshRenderer>> shopCubesMaterials;
    // The category of the series loaded last.
    MaterialTypes materialType = MaterialTypes::Default;
    // The series index (within its category) of the series loaded last.
    std::int32_t subType = 0;

    // Subscribes ChangeMaterialsToSelected to the shop's purchase and selection events.
    void OnActivate() override;
    // Schedules the start-up load of the stored selection (see kStartupLoadSeconds).
    void OnStart() override;
    // Unsubscribes from the shop's events.
    void OnDeactivate() override;

    // Handler of onShopItemPurchased and onShopHoldItemSelected: loads the cell's series
    // (its materialType and subMaterialType).
    void ChangeMaterialsToSelected(ShopCell& cell);
    // Loads the series of the stored selection code (the model's inventory): category =
    // code / 100, series = (code mod 100) / 11.
    void ChangeMaterialsToSelected();
    // Loads path + "New Material " + n for the eleven n from startIndex, then paints the
    // shop platform and raises onUserMaterialsLoad with the new list.
    void LoadMaterials(const std::string& path, std::int32_t startIndex);
    // Gives renderer i of shopCubesMaterials entry i of selectedMaterials.
    void ChangeShopPlatform();
    // The series loaded last (what spilled cubes taken from the pool are given).
    const SharedMaterialList& GetMaterials() const { return selectedMaterials; }

private:
    // Picks the series name of materialType / subType and loads it from start (+ 1 for
    // Default); any other category loads and raises nothing.
    void LoadSelectedSeries(std::int32_t start);
    cw::Subscriptions subscriptions_;
};
