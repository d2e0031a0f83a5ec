/*
 * Turns a selection, either a shop cell or the stored code, into a category, a series index and a
 * first file number, then loads that series. Both ChangeMaterialsToSelected overloads set
 * materialType and subType before LoadSelectedSeries, which reads them to build the folder path.
 * LoadMaterials fills a new list, publishes it in selectedMaterials, paints the shop cubes and
 * raises the event. A file that fails to load leaves a null entry, and the rest of the series
 * still loads.
 */
#include "ui/MaterialManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "defines/MaterialSeries.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Resources.h"
#include "platform/tween/TweenManager.h"
#include "ui/ShopCell.h"

#include <fmt/ranges.h>

namespace {

using qv::tarn::globalDefines::kSeriesMaterialCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::MaterialTypesName;
using qv::tarn::globalDefines::SeriesName;

const cw::Logger& Log() {
    return cw::GetLogger("ui");
}

} // namespace

// Paired with the Clear in OnDeactivate, so each activation subscribes afresh without doubling the
// handlers.
void MaterialManager::OnActivate() {
    subscriptions_.Add(EventManager::onShopItemPurchased, this,
                       &MaterialManager::ChangeMaterialsToSelected);
    subscriptions_.Add(EventManager::onShopHoldItemSelected, this,
                       &MaterialManager::ChangeMaterialsToSelected);
}

void MaterialManager::OnStart() {
    // The call belongs to the tween manager, which kills it when the game scene reloads;
    // the weak reference covers a manager destroyed before it fires.
    GetWorld().Tweens().DelayedCall(
        kStartupLoadSeconds,
        [self = cw::WeakRef<MaterialManager>(this)] {
            if (MaterialManager* manager = self.Get()) {
                manager->ChangeMaterialsToSelected();
            }
        },
        true);
}

void MaterialManager::OnDeactivate() {
    subscriptions_.Clear();
}

void MaterialManager::ChangeMaterialsToSelected(ShopCell& cell) {
    materialType = cell.materialType;
    subType = cell.subMaterialType;
    // Starts from an empty list, so a category that LoadSelectedSeries rejects leaves no materials
    // of the previous series behind.
    selectedMaterials = std::make_shared<MaterialList>();
    // The same code the other overload takes apart: category value 2 and series 3 give 233, and
    // 233 / 100 = 2, 33 / 11 = 3. This holds for series 0 to 9, as 9 * 11 = 99 still fits below
    // 100.
    LoadSelectedSeries(subType * 11 + static_cast<std::int32_t>(materialType) * 100);
}

void MaterialManager::ChangeMaterialsToSelected() {
    GameManager* game = GameManager::instance.Get();
    // Returns before any field changes, so the previous selection and its list stay in place.
    if (!game || !game->model) {
        Log().Error("MaterialManager: no game manager with a model; the stored material series "
                    "is not loaded");
        return;
    }
    const std::int32_t code = game->model->GetInventoryData().selectedMatSeries;
    selectedMaterials = std::make_shared<MaterialList>();
    materialType = static_cast<MaterialTypes>(code / 100);
    subType = (code % 100) / 11;
    LoadSelectedSeries(code);
}

void MaterialManager::LoadSelectedSeries(std::int32_t start) {
    std::string_view series;
    switch (materialType) {
    case MaterialTypes::Gorgeous:
    case MaterialTypes::Epic:
        series = SeriesName(materialType, subType);
        break;
    case MaterialTypes::Default:
        series = SeriesName(materialType, subType);
        // Default files are numbered one higher than the code says, so a start of 11 loads from
        // file 12. The shift is made here only; callers pass the plain code.
        start += 1;
        break;
    default:
        Log().Warning("MaterialManager: material category {} is not Default, Epic or Gorgeous; "
                      "nothing is loaded",
                      static_cast<std::int32_t>(materialType));
        return;
    }
    LoadMaterials(fmt::format("Cubes/{}/{}/", MaterialTypesName(materialType), series), start);
}

void MaterialManager::LoadMaterials(const std::string& path, std::int32_t startIndex) {
    const cw::Resources* resources = GetWorld().GetServices().resources;
    // Carries on without the service: the list is filled with nulls, and the cubes and listeners
    // still receive it.
    if (!resources) {
        Log().Error("MaterialManager: no resources service; the materials of {} stay empty", path);
    }
    auto loaded = std::make_shared<MaterialList>();
    for (std::int32_t n = startIndex; n < startIndex + kSeriesMaterialCount; ++n) {
        const std::string file = fmt::format("{}New Material {}", path, n);
        if (!resources) {
            loaded->push_back(nullptr);
            continue;
        }
        auto material = cw::LoadMaterial(*resources, file);
        if (!material) {
            Log().Warning("MaterialManager: material {} not loaded, its rank stays empty: {}", file,
                          material.error);
        }
        // A null is pushed for a failed file too, because an entry's position is its rank;
        // skipping it would shift every later material down by one.
        loaded->push_back(material ? std::move(*material.value) : nullptr);
    }
    // The list must be in place first, since ChangeShopPlatform reads selectedMaterials and not a
    // parameter.
    selectedMaterials = std::move(loaded);
    ChangeShopPlatform();
    EventManager::UserMaterialLoad(selectedMaterials);
}

void MaterialManager::ChangeShopPlatform() {
    std::vector<std::size_t> missing;
    // Runs over the materials and not the renderers, so surplus renderers keep what they show,
    // while each entry without a renderer is collected for one joint message.
    for (std::size_t i = 0; i < selectedMaterials->size(); ++i) {
        cw::MeshRenderer* renderer =
            i < shopCubesMaterials.size() ? shopCubesMaterials[i].Get() : nullptr;
        if (!renderer) {
            missing.push_back(i);
            continue;
        }
        renderer->SetMaterial((*selectedMaterials)[i]);
    }
    if (!missing.empty()) {
        Log().Error("MaterialManager: shopCubesMaterials has no renderer for entries {} ({} "
                    "renderers, {} needed); those display cubes are not painted",
                    fmt::join(missing, ", "), shopCubesMaterials.size(), selectedMaterials->size());
    }
}
