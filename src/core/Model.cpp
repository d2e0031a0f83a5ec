#include "core/Model.h"

#include "core/EventManager.h"
#include "core/StoreKeys.h"
#include "defines/MaterialSeries.h"
#include "defines/MaterialTypes.h"
#include "platform/services/Log.h"
#include "platform/store/Store.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace {

using cubeway::storekeys::InventoryKey;
using cubeway::storekeys::kDefaultPrefix;
using cubeway::storekeys::kEpicPrefix;
using cubeway::storekeys::kFreeCube;
using cubeway::storekeys::kGorgeousPrefix;
using cubeway::storekeys::kHaptic;
using cubeway::storekeys::kIncomeMult;
using cubeway::storekeys::kKeyCount;
using cubeway::storekeys::kLevel;
using cubeway::storekeys::kMoney;
using cubeway::storekeys::kOwned;
using cubeway::storekeys::kSelectedMat;
using cubeway::storekeys::kSound;
using cubeway::storekeys::kTutorialHandSeen;

const cw::Logger& Log() {
    return cw::GetLogger("core");
}

} // namespace

Model::Model(cw::Store& store) : store_(store) {
    // A first start writes every missing key's default here; one transaction makes that
    // one durable commit instead of one per key. The values are the same either way, and
    // a start cut short before the commit leaves nothing that the next start would not
    // write again.
    cw::Store::Transaction defaults = store_.BeginTransaction();
    gameStruct.level = GetData(kLevel);
    if (gameStruct.level < 0) {
        // A negative level would index the level table below its start; it restarts at 1
        // like a missing one.
        Log().Warning("save file {}: stored \"{}\" = {} is below 1; starting at level 1",
                      store_.File().string(), kLevel, gameStruct.level);
    }
    if (gameStruct.level < 1) {
        gameStruct.level = 1;
        SetData(kLevel, 1);
    }
    gameStruct.money_amount = GetData(kMoney);
    if (gameStruct.money_amount < 0) {
        // Money never goes below 0 in play (every price is checked against it), so a
        // negative amount is damage; the player keeps nothing of it rather than a debt
        // that would block every purchase. The store keeps its value until the next pay.
        Log().Warning("save file {}: stored \"{}\" = {} is below 0; using 0",
                      store_.File().string(), kMoney, gameStruct.money_amount);
        gameStruct.money_amount = 0;
    }
    gameStruct.key_count = GetData(kKeyCount);

    inventoryStruct.selectedMatSeries = 0;
    ReadInventoryArrays();
    (*inventoryStruct.defaultInventory)[0] = kOwned;

    if (!store_.HasKey(kHaptic)) {
        SetData(kHaptic, 1);
        SetData(kSound, 1);
    }
    settings.isHapticOn = GetData(kHaptic);
    settings.isSoundOn = GetData(kSound);

    tutorialHandSeen_ = GetData(kTutorialHandSeen) != 0;

    playerInvestments.incomeMultIndex = GetIndex(kIncomeMult, kMaxIncomeMultIndex);
    playerInvestments.freeCubeIndex = GetIndex(kFreeCube, kMaxFreeCubeIndex);

    inGameCollection = InGameCollection{};
    multipliers.successMultiplier = 1;
    multipliers.incomeMultiplier =
        1.0f + static_cast<float>(playerInvestments.incomeMultIndex) * 0.1f;
    defaults.Commit();

    subscriptions_.Add(EventManager::onObjectDeposited, this, &Model::OnObjectDeposited);
    subscriptions_.Add(EventManager::onStackSortCompleted, this, &Model::OnStackSort);
}

Model::~Model() {
    // The model lives for the whole run; this only keeps a destroyed model (tests build
    // several) from being called through the static events.
    subscriptions_.Clear();
    store_.Save();
}

std::int32_t Model::GetData(std::string_view key) {
    if (store_.HasKey(key)) {
        return store_.GetInt(key);
    }
    store_.SetInt(key, 0);
    store_.Save();
    return 0;
}

void Model::SetData(std::string_view key, std::int32_t value) {
    store_.SetInt(key, value);
    store_.Save();
}

std::int32_t Model::GetIndex(std::string_view key, std::int32_t max) {
    const std::int32_t stored = GetData(key);
    // The upgrade price and value tables are indexed with these levels, so a value out
    // of their range is clamped here instead of being read out of bounds later. The
    // store keeps what it holds until the next upgrade writes the key.
    const std::int32_t clamped = std::clamp(stored, 0, max);
    if (clamped != stored) {
        Log().Warning("save file {}: stored \"{}\" = {} is outside 0 to {}; using {}",
                      store_.File().string(), key, stored, max, clamped);
    }
    return clamped;
}

void Model::ReadInventoryArrays() {
    for (std::size_t i = 0; i < InventoryStruct::kSeriesCount; ++i) {
        (*inventoryStruct.defaultInventory)[i] = GetData(InventoryKey(kDefaultPrefix, i));
        (*inventoryStruct.epicInventory)[i] = GetData(InventoryKey(kEpicPrefix, i));
        (*inventoryStruct.gorgeousInventory)[i] = GetData(InventoryKey(kGorgeousPrefix, i));
    }
}

Model::InventoryStruct Model::GetInventoryData() {
    const std::int32_t stored = GetData(kSelectedMat);
    inventoryStruct.selectedMatSeries =
        IsOfferedSelection(stored) ? stored : RecoverSelection(stored);
    ReadInventoryArrays();
    return inventoryStruct;
}

bool Model::IsOfferedSelection(std::int32_t code) {
    using qv::tarn::globalDefines::kOfferedSeriesCount;
    using qv::tarn::globalDefines::MaterialTypes;
    if (code < 0 || code / 100 >= static_cast<std::int32_t>(MaterialTypes::Length)) {
        return false;
    }
    const std::int32_t withinCategory = code % 100;
    return withinCategory % 11 == 0 && withinCategory / 11 < kOfferedSeriesCount;
}

std::int32_t Model::RecoverSelection(std::int32_t stored) {
    // A code naming no offered series would load material folders that do not exist, and
    // every cube and ladder step would be drawn without a material. The backup is the
    // player's last good selection; the first Default series is always owned.
    constexpr std::int32_t kFirstDefaultSeries = 0;
    std::string why;
    std::optional<std::int32_t> fromBackup = store_.BackupValue(kSelectedMat, &why);
    if (fromBackup && !IsOfferedSelection(*fromBackup)) {
        why = fmt::format("the backup's {} names no offered series either", *fromBackup);
        fromBackup.reset();
    }
    const std::int32_t used = fromBackup.value_or(kFirstDefaultSeries);
    if (fromBackup) {
        Log().Warning("save file {}: stored \"{}\" = {} names no offered material series; "
                      "using {} from the backup {}",
                      store_.File().string(), kSelectedMat, stored, used,
                      store_.BackupFile().string());
    } else {
        Log().Warning("save file {}: stored \"{}\" = {} names no offered material series and "
                      "{}; using {}, the first Default series",
                      store_.File().string(), kSelectedMat, stored, why, used);
    }
    // Stored at once, so the shop and the material loader read the same selection and the
    // warning is given once.
    SetData(kSelectedMat, used);
    return used;
}

void Model::SaveInventoryData(const InventoryStruct& record) {
    // One transaction instead of a flush per key: a save cut short (a crash, a full disk,
    // a record lacking an array) never leaves a half-written inventory behind. Leaving
    // this function without Commit rolls every write back.
    cw::Store::Transaction transaction = store_.BeginTransaction();
    store_.SetInt(kSelectedMat, record.selectedMatSeries);
    const std::pair<std::string_view, const InventoryStruct::Entries*> categories[] = {
        {kDefaultPrefix, record.defaultInventory.get()},
        {kEpicPrefix, record.epicInventory.get()},
        {kGorgeousPrefix, record.gorgeousInventory.get()},
    };
    for (std::size_t i = 0; i < InventoryStruct::kSeriesCount; ++i) {
        for (const auto& [prefix, entries] : categories) {
            if (entries == nullptr) {
                Log().Error("SaveInventoryData: the record has no {} array; inventory not saved",
                            prefix);
                return;
            }
            store_.SetInt(InventoryKey(prefix, i), (*entries)[i]);
        }
    }
    store_.SetInt(InventoryKey(kDefaultPrefix, 0), kOwned);
    transaction.Commit();
}

std::int32_t Model::CalculateSuccessDegree(std::int32_t totalPoint,
                                           std::int32_t collectablePoint) const {
    // Single precision on purpose: 83 / 100 equals the threshold 0.83f and is not above
    // it. A collectable total of 0 gives +infinity (11) or, for 0 / 0, NaN (0).
    const float ratio = static_cast<float>(totalPoint) / static_cast<float>(collectablePoint);
    for (std::size_t i = lookUpTable.size() - 1; i >= 1; --i) {
        if (ratio > lookUpTable[i]) {
            return static_cast<std::int32_t>(i + 1);
        }
    }
    return 0;
}

std::int32_t Model::CalculateObtainedMoney() const {
    const float money = multipliers.incomeMultiplier *
                        static_cast<float>(inGameCollection.cubeCount) *
                        static_cast<float>(multipliers.successMultiplier);
    // A float beyond the 32-bit range has no integer to truncate to (2^31 is the first
    // float past the largest amount); it pays the largest amount, and nothing pays less
    // than 0.
    if (!(money > 0.0f)) {
        return 0;
    }
    if (money >= 2147483648.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(money);
}

void Model::AddMoney(std::int32_t pay) {
    constexpr std::int32_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (pay > 0 && gameStruct.money_amount > kLargest - pay) {
        Log().Warning("money {} + pay {} passes the largest amount {}; the money stays at {}",
                      gameStruct.money_amount, pay, kLargest, kLargest);
        gameStruct.money_amount = kLargest;
        return;
    }
    gameStruct.money_amount += pay;
}

void Model::AdvanceLevel() {
    constexpr std::int32_t kLast = std::numeric_limits<std::int32_t>::max();
    if (gameStruct.level >= kLast) {
        Log().Warning("level {} is the last level there is; the next level stays {}",
                      gameStruct.level, kLast);
        gameStruct.level = kLast;
        return;
    }
    gameStruct.level += 1;
}

void Model::MarkTutorialHandSeen() {
    if (tutorialHandSeen_) {
        return;
    }
    tutorialHandSeen_ = true;
    SetData(kTutorialHandSeen, 1);
}

void Model::OnSoundToggle(bool on) {
    settings.isSoundOn = on ? 1 : 0;
    SetData(kSound, settings.isSoundOn);
}

void Model::OnHapticToggle(bool on) {
    settings.isHapticOn = on ? 1 : 0;
    SetData(kHaptic, settings.isHapticOn);
}

void Model::OnObjectDeposited(qv::tarn::globalDefines::StackObject& /*stackObject*/) {
    ++inGameCollection.depositedCount;
}

void Model::OnStackSort(StackList& list) {
    inGameCollection.stackCount = static_cast<std::int32_t>(list.size());
}
