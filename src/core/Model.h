#pragma once

// The player's state: what persists between runs (level, money, upgrade levels, owned
// and selected cube materials, sound and haptics switches) and what one level collects,
// with the two formulas of the level end (success degree and money earned). Persistent
// values live in the key-value store under the keys of core/StoreKeys.h; every write is
// flushed at once.
#include "defines/StackList.h"
#include "platform/runtime/Subscriptions.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace cw {
class Store;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

class Model {
public:
    // Persistent progress.
    struct GameStruct {
        // Current level number, 1 or more.
        std::int32_t level = 0;
        std::int32_t money_amount = 0;
        // Loaded from the store; used by no rule.
        std::int32_t key_count = 0;
    };
    // Counters of the current level.
    struct InGameCollection {
        // The calculator's total (written by the game manager's Point).
        std::int32_t point = 0;
        // Cubes deposited (keeps counting across levels).
        std::int32_t depositedCount = 0;
        // Entries in the stack list after its last change.
        std::int32_t stackCount = 0;
        // Cubes collected in this level (written by the screens' counter).
        std::int32_t cubeCount = 0;
    };
    // Factors of the money formula.
    struct Multipliers {
        // The last success degree.
        std::int32_t successMultiplier = 1;
        // 1 + 0.1 x income level.
        float incomeMultiplier = 1.0f;
    };
    // Sound and haptics switches: 1 on, 0 off.
    struct Settings {
        std::int32_t isHapticOn = 0;
        std::int32_t isSoundOn = 0;
    };
    // Upgrade levels.
    struct PlayerInvestments {
        // Income-multiplier level, 0 to 9.
        std::int32_t incomeMultIndex = 0;
        // Free-cube level, 0 to 10.
        std::int32_t freeCubeIndex = 0;
    };
    // Cube materials owned and selected. A copy shares the three arrays with the
    // original: what the shop writes into its copy's arrays is the model's state too.
    struct InventoryStruct {
        // Series per category.
        static constexpr std::size_t kSeriesCount = 6;
        // One ShopItemType value per series of a category, indexed by series index.
        using Entries = std::array<std::int32_t, kSeriesCount>;

        // Selection code: category x 100 + series index x 11.
        std::int32_t selectedMatSeries = 0;
        std::shared_ptr<Entries> defaultInventory = std::make_shared<Entries>();
        std::shared_ptr<Entries> epicInventory = std::make_shared<Entries>();
        std::shared_ptr<Entries> gorgeousInventory = std::make_shared<Entries>();
    };

    // Highest stored income-multiplier and free-cube levels the upgrade tables can index.
    static constexpr std::int32_t kMaxIncomeMultIndex = 9;
    static constexpr std::int32_t kMaxFreeCubeIndex = 10;

    // Value shown by the run's first cube: 2, 4, 8 ... 2048 (set by the upgrades).
    std::int32_t firstCubeChoice = 2;
    GameStruct gameStruct;
    InGameCollection inGameCollection;
    Multipliers multipliers;
    Settings settings;
    PlayerInvestments playerInvestments;

    // Loads the state from store (creating missing keys with 0) and subscribes the
    // deposit and stack-change handlers to the event hub. store must outlive the model.
    explicit Model(cw::Store& store);
    // Unsubscribes the handlers and flushes the store.
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // The stored value under key; a missing key is created with 0 (and flushed).
    std::int32_t GetData(std::string_view key);
    // Stores value under key and flushes.
    void SetData(std::string_view key, std::int32_t value);

    // Re-reads the inventory from the store into the model; returns a copy that shares
    // the model's arrays. A stored selection that names no series the shop offers is
    // replaced (and stored) by the backup's selection when that one is offered, else by
    // the first Default series, with a warning naming the key.
    InventoryStruct GetInventoryData();
    // The inventory as the model holds it now (the store is not read).
    const InventoryStruct& Inventory() const { return inventoryStruct; }
    // Writes a whole inventory record in one transaction, then 3 under "def_inventory0".
    // A record lacking an array is refused (error logged) and nothing is written.
    void SaveInventoryData(const InventoryStruct& record);

    // Whether a selection code names a series the shop offers: category Default, Epic or
    // Gorgeous, series 0 to 5, and the code exactly category x 100 + series x 11 (the
    // material loader numbers its files from the code itself).
    static bool IsOfferedSelection(std::int32_t code);

    // How much of the level's collectible value reached the calculator: 0, or 2 to 11.
    std::int32_t CalculateSuccessDegree(std::int32_t totalPoint,
                                        std::int32_t collectablePoint) const;
    // incomeMultiplier x cubeCount x successMultiplier, truncated (0 to the largest
    // 32-bit amount: a product beyond it pays the largest amount).
    std::int32_t CalculateObtainedMoney() const;
    // money_amount += pay. Money already near the largest 32-bit amount stays at it, with a
    // warning, instead of wrapping round to a negative amount that would then be stored.
    void AddMoney(std::int32_t pay);
    // level += 1; the last 32-bit level stays the level, with a warning.
    void AdvanceLevel();

    // Whether level 1's swipe hand has been dismissed (a stored value other than 0 counts
    // as seen: a lost tutorial hint costs less than one shown again and again).
    bool TutorialHandSeen() const { return tutorialHandSeen_; }
    // Stores the hand as seen, once: a second call writes nothing.
    void MarkTutorialHandSeen();

    // Handlers of the settings events: store the new switch state.
    void OnSoundToggle(bool on);
    void OnHapticToggle(bool on);
    // Handler of onObjectDeposited: one more cube deposited.
    void OnObjectDeposited(qv::tarn::globalDefines::StackObject& stackObject);
    // Handler of onStackSortCompleted: remembers the list's length.
    void OnStackSort(StackList& list);

private:
    // Reads a stored upgrade level, clamped to 0..max (with a warning naming the key).
    std::int32_t GetIndex(std::string_view key, std::int32_t max);
    // The selection to use instead of an unusable stored one: the backup's when offered,
    // else the first Default series.
    std::int32_t RecoverSelection(std::int32_t stored);
    // Fills the three arrays from the store, in the order default, epic, gorgeous per
    // series index.
    void ReadInventoryArrays();

    cw::Store& store_;
    // Success-degree thresholds.
    std::array<float, 11> lookUpTable{0.02f, 0.05f, 0.09f, 0.15f, 0.23f, 0.32f,
                                      0.42f, 0.55f, 0.68f, 0.83f, 1.0f};
    InventoryStruct inventoryStruct;
    cw::Subscriptions subscriptions_;
    bool tutorialHandSeen_ = false;
};
