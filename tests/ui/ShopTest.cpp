// The shop played through its buttons: a game manager with a player model on a save
// file, and a game scene holding a canvas with three pages of six cells and a tab strip.
// Clicks go through the input and the canvas's event system; a stand-in for the screens
// pays the price of a purchase, as the screens do in the game.
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "defines/Globals.h"
#include "platform/input/Input.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "support/TempDir.h"
#include "support/UiDriver.h"
#include "ui/ButtonSpec.h"
#include "ui/ShopCell.h"
#include "ui/ShopManager.h"
#include "ui/TabManager.h"
#include "ui/TabTopButton.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qv::tarn::globalDefines::Globals;
using qv::tarn::globalDefines::MaterialTypes;
using qv::tarn::globalDefines::ShopItemType;

// Drives the shop through simulated clicks and compares what all eighteen cells show, what the
// model and save file hold, and which events were raised. ShopWorld owns a whole program: tests
// may seed its store first, then Boot builds the world and scene, and clicks run from the input
// through the shop to the global events. ShopListener hears those events and takes the money, so a
// purchase is charged only while it is subscribed. Each cell is flattened into a Look, which lets
// one vector comparison show both the expected change and that no other cell moved.
constexpr cw::Ticks kFrame = cw::kTicksPerSecond / 30;
// A page's index doubles as its category value: tests cast it straight to MaterialTypes, so 0, 1
// and 2 must stay Default, Epic and Gorgeous.
constexpr int kCategories = 3;
constexpr int kSeries = 6;

// The series names of the three pages, which the thumbnails' sprite names carry.
const std::array<std::array<const char*, kSeries>, kCategories> kSeriesNames{{
    {"Default", "Nature", "Pastel", "AshFall", "SqGame", "Wave"},
    {"Gold", "Neon", "Rose", "Wooden", "Gemstones", "Colorblind"},
    {"Hologram", "Water", "Stars", "PulseLight", "Ice", "Jelly"},
}};

// The name is what the looks are compared by; the 4 by 4 size plays no part in any check.
cw::SharedSprite MakeSprite(const std::string& name) {
    return std::make_shared<cw::Sprite>(name, 4, 4);
}

// Accepts a null sprite, so a cell whose button carries no image can still be turned into a Look
// and compared.
std::string NameOf(const cw::SharedSprite& sprite) {
    return sprite ? sprite->Name() : "";
}

// What a cell shows, and the state its button holds.
struct Look {
    ShopItemType type;
    std::string background;
    std::string button;
    std::string icon;
    std::string label;
    // The alpha of the button's background and icon.
    float buttonAlpha;
    // Compares every field, the float exactly. That works because LookOf reduces the alpha to 1.0
    // or 0.0 instead of passing on the colour's own value.
    bool operator==(const Look&) const = default;
};

// Lets GoogleTest print a mismatched cell in readable form. It has to stay in the same namespace
// as Look to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Look& look) {
    return out << "{type " << static_cast<int>(look.type) << ", background '" << look.background
               << "', button '" << look.button << "', icon '" << look.icon << "', label '"
               << look.label << "', alpha " << look.buttonAlpha << "}";
}

// A cell for sale at its category's price.
Look Priced(int category) {
    const auto price =
        static_cast<int>(Globals::GetCategoryPrize(static_cast<MaterialTypes>(category)));
    // The sprites are those at index 0 of the lists handed to the cells in BuildScene. The price
    // goes through int so that the label is plain digits: category 1 gives "750".
    return {ShopItemType::Purchasable,
            "background 0",
            "button 0",
            "icon 0",
            std::to_string(price),
            1.0f};
}
// Selected and owned cells both hide the button and differ in type and background. An owned cell
// shares its background with one for sale, so there the type, the button and the label tell the
// two apart.
const Look kSelected{ShopItemType::Selected, "background 2", "", "", "", 0.0f};
const Look kOwned{ShopItemType::Hold, "background 0", "", "", "", 0.0f};
const Look kFree{ShopItemType::Rewarded, "background 1", "button 1", "icon 1", "FREE", 1.0f};

// Stands in for the screens: pays a purchase's category price, and counts what the shop
// raised.
struct ShopListener {
    // Points at cells owned by the scene. The listener outlives a Restart but those cells do not,
    // so after one only the number of entries may be used, not the pointers.
    std::vector<ShopCell*> purchased;
    std::vector<ShopCell*> holdSelected;

    // Subscribes as soon as the ShopWorld exists, before any Boot, so an event raised during
    // start-up would be counted too.
    ShopListener() {
        EventManager::onShopItemPurchased.Subscribe(this, &ShopListener::OnPurchased);
        EventManager::onShopHoldItemSelected.Subscribe(this, &ShopListener::OnHoldSelected);
    }
    // The events are global and hold this object's address, so leaving without unsubscribing would
    // make the next test's events call a dead listener. Copying is deleted for the same reason: a
    // copy would never have been subscribed, yet would unsubscribe on its end.
    ~ShopListener() {
        EventManager::onShopItemPurchased.Unsubscribe(this, &ShopListener::OnPurchased);
        EventManager::onShopHoldItemSelected.Unsubscribe(this, &ShopListener::OnHoldSelected);
    }
    ShopListener(const ShopListener&) = delete;
    ShopListener& operator=(const ShopListener&) = delete;

    // Needs a booted world, since it reaches the money through the game manager's instance. The
    // price follows the category on the cell's button, not its position, which is why the
    // fresh-player test also checks matType. The balances expected by the tests allow for this one
    // deduction, so the shop must not charge as well.
    void OnPurchased(ShopCell& cell) {
        purchased.push_back(&cell);
        GameManager::instance->model->gameStruct.money_amount -=
            static_cast<std::int32_t>(Globals::GetCategoryPrize(cell.buttonSpec->matType));
    }
    void OnHoldSelected(ShopCell& cell) { holdSelected.push_back(&cell); }
};

// A program run on a save file, restartable on the same file.
class ShopWorld {
public:
    cwtest::TempDir dir;
    // Opened with the object rather than in Boot, so a test can write keys before the program
    // first reads them. It is declared after the directory that holds its file and is therefore
    // destroyed before it.
    std::unique_ptr<cw::Store> store = std::make_unique<cw::Store>(cw::Store::FileIn(dir.Path()));
    cw::Random random{1};
    cw::Input input;
    ShopListener heard;
    std::unique_ptr<cw::World> world;
    std::unique_ptr<cwtest::UiDriver> ui;

    // Filled by the game scene's build.
    std::array<std::array<ShopCell*, kSeries>, kCategories> cells{};
    // Owned by the scene and valid only while the world lives. Boot takes a non-null value as
    // proof that the scene was built.
    ShopManager* shop = nullptr;
    TabManager* tabs = nullptr;
    std::array<TabTopButton*, kCategories> tabButtons{};
    cw::SharedSprite tabOn = MakeSprite("tab on");
    cw::SharedSprite tabOff = MakeSprite("tab off");

    // Ends the world before any member is destroyed, so its nodes are torn down while the store,
    // the input and the listener still exist.
    ~ShopWorld() { world.reset(); }

    // Starts the program: the game manager builds the model and loads the game scene,
    // whose shop reads the inventory before its first frame.
    void Boot() {
        world = std::make_unique<cw::World>(random);
        cw::Services services;
        services.store = store.get();
        services.input = &input;
        world->SetServices(services);
        // The scene must be registered, and the services set, before the game manager is created
        // below, because that component loads this scene. The builder captures this object and
        // fills its cell, shop and tab pointers anew on each load.
        world->RegisterScene({GameManager::kGameSceneIndex, GameManager::kGameSceneName,
                              [this](cw::Scene& scene) { BuildScene(scene); }});
        ui = std::make_unique<cwtest::UiDriver>(*world, input, kFrame);
        world->CreateNode("game manager").AddComponent<GameManager>();
        // Gives the game manager frames in which to start and load the scene; the assertion after
        // the loop relies on the build having run.
        for (int i = 0; i < 3; ++i) {
            ui->Step();
        }
        ASSERT_NE(shop, nullptr) << "the game scene did not load";
    }
    // Quits and starts again on the same save file (reopened from disk).
    void Restart() {
        // The world goes first, while its store is still open. Clearing the shop pointer keeps
        // Boot's assertion from passing on a stale value, and dropping the old store before making
        // the new one means the file is never open twice, so what is read back came from disk.
        world.reset();
        shop = nullptr;
        store.reset();
        store = std::make_unique<cw::Store>(cw::Store::FileIn(dir.Path()));
        Boot();
    }

    Model& TheModel() const { return *GameManager::instance->model; }
    // Writes the model's field directly: nothing is stored by it and no event is raised. It needs
    // a booted world, and a test calls it just before the click whose affordability it sets.
    void SetMoney(std::int32_t money) const { TheModel().gameStruct.money_amount = money; }
    std::int32_t Money() const { return TheModel().gameStruct.money_amount; }
    ShopCell& Cell(int category, int series) const { return *cells[category][series]; }
    // Targets the button's node, not the cell's panel, since the button is the part that reacts.
    void ClickCell(int category, int series) {
        ui->Click(Cell(category, series).buttonSpec->GetNode());
    }

    Look LookOf(int category, int series) const {
        const ShopCell& cell = Cell(category, series);
        const cw::Node& button = cell.buttonSpec->GetNode();
        // The label is read as the button's second child, so BuildCell has to create the icon
        // first and the label second. The alpha counts as shown only if background and icon are
        // both opaque: 1 + 1 = 2 exceeds 1.5 and gives 1.0, while 1 + 0 or 0 + 0 gives 0.0.
        return {cell.buttonSpec->ButtonType(),
                NameOf(cell.panel->GetSprite()),
                NameOf(cell.buttonBack->GetSprite()),
                NameOf(cell.buttonIcon->GetSprite()),
                button.Child(1)->GetComponent<cw::Text>()->GetText(),
                cell.buttonBack->color.w + cell.buttonIcon->color.w > 1.5f ? 1.0f : 0.0f};
    }
    // Every cell's look, the Default page first.
    std::vector<Look> Looks() const {
        // Category is the outer loop and series the inner one; Expected and At depend on this same
        // order.
        std::vector<Look> looks;
        for (int c = 0; c < kCategories; ++c) {
            for (int i = 0; i < kSeries; ++i) {
                looks.push_back(LookOf(c, i));
            }
        }
        return looks;
    }
    // Every cell priced, but for the given ones.
    static std::vector<Look> Expected(const std::vector<std::pair<int, Look>>& except) {
        std::vector<Look> looks;
        for (int c = 0; c < kCategories; ++c) {
            for (int i = 0; i < kSeries; ++i) {
                looks.push_back(Priced(c));
            }
        }
        // Overwrites the priced default at each given index, so a test names just the cells that
        // differ. If an index appeared twice the later look would win.
        for (const auto& [at, look] : except) {
            looks[static_cast<std::size_t>(at)] = look;
        }
        return looks;
    }

private:
    void BuildScene(cw::Scene& scene) {
        cw::Node& canvas = scene.CreateNode("canvas");
        canvas.AddComponent<cw::Canvas>();
        canvas.AddComponent<cw::UiEventSystem>();

        cw::Node& shopNode = canvas.CreateChild("shop");
        shopNode.AddComponent<cw::RectTransform>().Stretch();
        shop = &shopNode.AddComponent<ShopManager>();
        // The position in each list is the link between a cell's state and its sprite: 0 for sale
        // and 1 free, with background 2 for the selected cell. Reordering a list would break the
        // looks defined at the top.
        const std::vector<cw::SharedSprite> backgrounds{
            MakeSprite("background 0"), MakeSprite("background 1"), MakeSprite("background 2")};
        const std::vector<cw::SharedSprite> buttons{MakeSprite("button 0"), MakeSprite("button 1")};
        const std::vector<cw::SharedSprite> icons{MakeSprite("icon 0"), MakeSprite("icon 1")};
        for (int c = 0; c < kCategories; ++c) {
            // Every cell of a page gets all six thumbnails and has to pick its own by series, and
            // the fresh-player test expects the cell's name text to equal that sprite's name.
            std::vector<cw::SharedSprite> thumbs;
            for (const char* name : kSeriesNames[static_cast<std::size_t>(c)]) {
                thumbs.push_back(MakeSprite(name));
            }
            for (int i = 0; i < kSeries; ++i) {
                ShopCell& cell = BuildCell(shopNode, c, i);
                cell.thumbImages = thumbs;
                cell.backGroundImages = backgrounds;
                cell.buttonImages = buttons;
                cell.buttonIcons = icons;
                cells[c][i] = &cell;
            }
        }
        // The list tells the shop a cell's category and its place in the list the series, so the
        // order here must be the series order. The cells are given no material type by this build;
        // the tests check the one they end up with.
        shop->defShopCells.assign(cells[0].begin(), cells[0].end());
        shop->epicShopCells.assign(cells[1].begin(), cells[1].end());
        shop->goerShopCells.assign(cells[2].begin(), cells[2].end());

        cw::Node& strip = canvas.CreateChild("tabs");
        strip.AddComponent<cw::RectTransform>().Stretch();
        tabs = &strip.AddComponent<TabManager>();
        tabs->selectedSprite = tabOn;
        tabs->unSelectedSprite = tabOff;
        for (int t = 0; t < kCategories; ++t) {
            cw::Node& tab = strip.CreateChild("tab " + std::to_string(t));
            // The tabs start at x = 60, 400 and 740 and are 300 wide, which leaves gaps of 40.
            // Their lower edge at 1780 clears the top row of cells, which ends at 100 + 270 * 5 +
            // 250 = 1700, so a click on a tab cannot land on a cell.
            Place(tab, {static_cast<float>(60 + 340 * t), 1780.0f}, {300.0f, 100.0f});
            // The image and the button go on before the TabTopButton, so both are present on the
            // node when that component is added.
            tab.AddComponent<cw::Image>(tabOff);
            tab.AddComponent<cw::Button>();
            tabButtons[t] = &tab.AddComponent<TabTopButton>();
            tabs->tabButtons.push_back(tabButtons[t]);
        }
    }

    // Places an element by its bottom-left corner.
    static cw::RectTransform& Place(cw::Node& node, cw::Vec2 corner, cw::Vec2 size) {
        auto& rect = node.AddComponent<cw::RectTransform>();
        // With anchor and pivot both at zero, the position runs from the parent's bottom-left
        // corner to the element's own. Nested elements are therefore placed relative to the cell
        // or button that holds them.
        rect.SetAnchor(cw::Vec2{0.0f});
        rect.pivot = cw::Vec2{0.0f};
        rect.anchoredPosition = corner;
        rect.sizeDelta = size;
        return rect;
    }

    // Pages side by side, series from the bottom up; the button sits at the cell's foot.
    static ShopCell& BuildCell(cw::Node& shopNode, int category, int series) {
        cw::Node& node =
            shopNode.CreateChild("cell " + std::to_string(category) + "." + std::to_string(series));
        // Columns are 360 apart for cells 340 wide and rows 270 apart for cells 250 high, so no
        // two cells overlap and a click meets one cell. Cell 1.2 has its corner at (370, 640),
        // which puts the centre of its button at (540, 690).
        Place(node,
              {static_cast<float>(10 + 360 * category), static_cast<float>(100 + 270 * series)},
              {340.0f, 250.0f});
        auto& cell = node.AddComponent<ShopCell>();
        cell.panel = &node.AddComponent<cw::Image>();

        cw::Node& thumb = node.CreateChild("thumbnail");
        Place(thumb, {120.0f, 130.0f}, {100.0f, 100.0f});
        cell.thumbNail = &thumb.AddComponent<cw::Image>();
        cw::Node& name = node.CreateChild("name");
        Place(name, {20.0f, 100.0f}, {300.0f, 30.0f});
        cell.text = &name.AddComponent<cw::Text>();

        cw::Node& button = node.CreateChild("button");
        Place(button, {70.0f, 10.0f}, {200.0f, 80.0f});
        cell.buttonBack = &button.AddComponent<cw::Image>();
        button.AddComponent<cw::Button>();
        cell.buttonSpec = &button.AddComponent<ButtonSpec>();
        // Keep the icon ahead of the label: LookOf finds the label by its child index.
        cw::Node& icon = button.CreateChild("icon");
        Place(icon, {10.0f, 10.0f}, {60.0f, 60.0f});
        cell.buttonIcon = &icon.AddComponent<cw::Image>();
        cw::Node& label = button.CreateChild("label");
        Place(label, {80.0f, 10.0f}, {110.0f, 60.0f});
        label.AddComponent<cw::Text>();
        return cell;
    }
};

// Index of a cell in Looks().
int At(int category, int series) {
    // Follows the push order of Looks: cell 1.2 is 1 * 6 + 2 = 8, and the last cell, 2.5, is 17.
    return category * kSeries + series;
}

// Gives each TEST_F a new ShopWorld whose members it can name directly. It does not boot by
// itself, because some tests must seed the store first. Tests that loop over cases create a
// ShopWorld per case instead, so no case inherits another's save.
struct ShopTest : testing::Test, ShopWorld {};

TEST_F(ShopTest, AFreshPlayerSeesDefaultSeriesZeroSelectedAndEveryOtherCellAtItsPrice) {
    Boot();
    EXPECT_EQ(Looks(), Expected({{At(0, 0), kSelected}}));
    for (int c = 0; c < kCategories; ++c) {
        for (int i = 0; i < kSeries; ++i) {
            SCOPED_TRACE(testing::Message() << "cell " << c << "." << i);
            const ShopCell& cell = Cell(c, i);
            EXPECT_EQ(cell.text->GetText(), kSeriesNames[c][i]);
            EXPECT_EQ(cell.thumbNail->GetSprite(), cell.thumbImages[i]);
            EXPECT_EQ(cell.materialType, static_cast<MaterialTypes>(c));
            EXPECT_EQ(cell.subMaterialType, i);
            EXPECT_EQ(cell.buttonSpec->matType, static_cast<MaterialTypes>(c));
        }
    }
    // The shop's arrays are the model's own.
    const Model::InventoryStruct& model = TheModel().Inventory();
    // These compare the pointers, not the contents: the shop has to share the model's arrays, or a
    // purchase written to one would be missed by the other.
    EXPECT_EQ(shop->inventoryStruct.defaultInventory, model.defaultInventory);
    EXPECT_EQ(shop->inventoryStruct.epicInventory, model.epicInventory);
    EXPECT_EQ(shop->inventoryStruct.gorgeousInventory, model.gorgeousInventory);
    // The inventory records series 0 as owned although its cell shows as selected. Which owned
    // series is selected is kept apart, in selectedMatSeries.
    EXPECT_EQ((*model.defaultInventory)[0], static_cast<int>(ShopItemType::Hold));
    EXPECT_EQ(shop->inventoryStruct.selectedMatSeries, 0);
    EXPECT_TRUE(heard.purchased.empty());
    EXPECT_TRUE(heard.holdSelected.empty());
}

// In the sampled codes the category counts hundreds and the series elevens: Epic 2 is 100 + 22 =
// 122 and Gorgeous 5 is 200 + 55 = 255. Each row is checked in both directions, because stored
// selections are decoded again at start-up.
TEST_F(ShopTest, SelectionCodesEncodeAndDecodeCategoryAndSeries) {
    struct Case {
        MaterialTypes category;
        std::int32_t series;
        std::int32_t code;
    };
    for (const Case& c :
         {Case{MaterialTypes::Default, 0, 0}, Case{MaterialTypes::Default, 3, 33},
          Case{MaterialTypes::Epic, 2, 122}, Case{MaterialTypes::Gorgeous, 5, 255}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ShopManager::SelectionCode(c.category, c.series), c.code);
        EXPECT_EQ(ShopManager::CategoryOf(c.code), c.category);
        EXPECT_EQ(ShopManager::SeriesOf(c.code), c.series);
    }
}

TEST(ShopBuying, ABoughtSeriesIsPaidOnceSelectedStoredAndSurvivesARestart) {
    struct Case {
        int category;
        int series;
        std::int32_t money;
        std::int32_t code;
        const char* key;
    };
    // One row per category, each with its own key prefix. The balances left are 500 - 500 = 0,
    // 2000 - 750 = 1250 and 1000 - 1000 = 0.
    const Case cases[] = {
        {0, 3, 500, 33, "def_inventory3"}, // exactly the price is enough
        {1, 2, 2000, 122, "epic_inventory2"},
        {2, 5, 1000, 255, "gorge_inventory5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ShopWorld run;
        run.Boot();
        run.SetMoney(c.money);
        run.ClickCell(c.category, c.series);

        ASSERT_EQ(run.heard.purchased.size(), 1u);
        EXPECT_EQ(run.heard.purchased[0], &run.Cell(c.category, c.series));
        EXPECT_TRUE(run.heard.holdSelected.empty());
        const auto price = static_cast<std::int32_t>(
            Globals::GetCategoryPrize(static_cast<MaterialTypes>(c.category)));
        EXPECT_EQ(run.Money(), c.money - price);
        // Buying also selects, so two cells change: the new one becomes selected and the first
        // Default cell falls back to owned.
        const std::vector<Look> after =
            ShopWorld::Expected({{At(0, 0), kOwned}, {At(c.category, c.series), kSelected}});
        EXPECT_EQ(run.Looks(), after);

        EXPECT_EQ(run.store->GetInt("selected_mat_index"), c.code);
        EXPECT_EQ(run.store->GetInt(c.key), static_cast<int>(ShopItemType::Hold));
        // The purchase must already be flushed when the click is done, without waiting for the
        // program to quit.
        EXPECT_FALSE(run.store->HasPendingWrites());
        const Model::InventoryStruct& model = run.TheModel().Inventory();
        const Model::InventoryStruct::Entries* entries[] = {
            model.defaultInventory.get(), model.epicInventory.get(), model.gorgeousInventory.get()};
        EXPECT_EQ((*entries[c.category])[c.series], static_cast<int>(ShopItemType::Hold));

        run.Restart();
        EXPECT_EQ(run.Looks(), after);
        EXPECT_EQ(run.shop->inventoryStruct.selectedMatSeries, c.code);
        EXPECT_EQ(run.heard.purchased.size(), 1u); // nothing raised at start-up
    }
}

TEST(ShopBuying, ChoosingAnOwnedSeriesCostsNothingAndRaisesOnlyTheHoldSelection) {
    // With enough money the button's action is invoked twice; the second finds the cell
    // already selected.
    for (const std::int32_t money : {0, 5000}) {
        SCOPED_TRACE(money);
        ShopWorld run;
        // Seeded before Boot, since the inventory is read while the game scene loads.
        run.store->SetInt("gorge_inventory5", static_cast<int>(ShopItemType::Hold));
        run.Boot();
        EXPECT_EQ(run.LookOf(2, 5), kOwned);
        run.SetMoney(money);

        run.ClickCell(2, 5);
        ASSERT_EQ(run.heard.holdSelected.size(), 1u);
        EXPECT_EQ(run.heard.holdSelected[0], &run.Cell(2, 5));
        EXPECT_TRUE(run.heard.purchased.empty());
        EXPECT_EQ(run.Money(), money);
        EXPECT_EQ(run.Looks(), ShopWorld::Expected({{At(0, 0), kOwned}, {At(2, 5), kSelected}}));
        EXPECT_EQ(run.store->GetInt("selected_mat_index"), 255);

        // And back to the first series, owned from the start.
        run.ClickCell(0, 0);
        EXPECT_EQ(run.heard.holdSelected.size(), 2u);
        EXPECT_TRUE(run.heard.purchased.empty());
        EXPECT_EQ(run.Money(), money);
        EXPECT_EQ(run.Looks(), ShopWorld::Expected({{At(0, 0), kSelected}, {At(2, 5), kOwned}}));
        EXPECT_EQ(run.store->GetInt("selected_mat_index"), 0);
        EXPECT_EQ(run.store->GetInt("gorge_inventory5"), static_cast<int>(ShopItemType::Hold));
    }
}

TEST(ShopBuying, ClicksThatAreNotAcceptedChangeNothing) {
    struct Case {
        const char* name;
        int category;
        int series;
        std::int32_t money;
    };
    // The first three rows sit one below the prices of 500, 750 and 1000, fixing the lower side of
    // the comparison. The last row has ample money, so there it is the cell's state that refuses.
    const Case cases[] = {
        {"one short of a Default price", 0, 1, 499},
        {"one short of an Epic price", 1, 0, 749},
        {"one short of a Gorgeous price", 2, 4, 999},
        {"no money for a Gorgeous price", 2, 0, 0},
        {"the selected cell", 0, 0, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopWorld run;
        run.Boot();
        run.SetMoney(c.money);
        const std::vector<Look> before = run.Looks();

        run.ClickCell(c.category, c.series);
        EXPECT_EQ(run.Looks(), before);
        EXPECT_TRUE(run.heard.purchased.empty());
        EXPECT_TRUE(run.heard.holdSelected.empty());
        EXPECT_EQ(run.Money(), c.money);
        // The fallback of -1 tells a missing key from a stored 0: start-up itself must have
        // written the selection.
        EXPECT_EQ(run.store->GetInt("selected_mat_index", -1), 0);
        EXPECT_EQ(run.shop->inventoryStruct.selectedMatSeries, 0);
    }
}

TEST_F(ShopTest, AFreeSeriesTakenWithEnoughMoneyChangesOnlyItsOwnLook) {
    store->SetInt("epic_inventory1", static_cast<int>(ShopItemType::Rewarded));
    Boot();
    EXPECT_EQ(LookOf(1, 1), kFree);

    // A free cell still asks for its category's price to be in hand: 749 leaves it as it was, 750
    // lets it be taken.
    SetMoney(749);
    ClickCell(1, 1);
    EXPECT_EQ(LookOf(1, 1), kFree);

    SetMoney(750);
    ClickCell(1, 1);
    // Nothing is raised, charged or stored; the old selection keeps its look.
    EXPECT_EQ(Looks(), Expected({{At(0, 0), kSelected}, {At(1, 1), kSelected}}));
    EXPECT_TRUE(heard.purchased.empty());
    EXPECT_TRUE(heard.holdSelected.empty());
    EXPECT_EQ(Money(), 750);
    EXPECT_EQ(store->GetInt("selected_mat_index"), 0);
    EXPECT_EQ(store->GetInt("epic_inventory1"), static_cast<int>(ShopItemType::Rewarded));
}

TEST_F(ShopTest, TheClickedTabIsHighlightedAndTheOthersDimmed) {
    Boot();
    auto sprites = [this] {
        std::vector<std::string> names;
        for (const TabTopButton* tab : tabButtons) {
            names.push_back(NameOf(tab->buttonImage->GetSprite()));
        }
        return names;
    };
    // The toggle flag is separate from the highlight: it flips on each click of its own tab and
    // ignores clicks on the others.
    auto toggles = [this] {
        std::vector<bool> flags;
        for (const TabTopButton* tab : tabButtons) {
            flags.push_back(tab->ToggleProperty());
        }
        return flags;
    };
    ui->Click(tabButtons[1]->GetNode());
    EXPECT_EQ(sprites(), (std::vector<std::string>{"tab off", "tab on", "tab off"}));
    ui->Click(tabButtons[2]->GetNode());
    EXPECT_EQ(sprites(), (std::vector<std::string>{"tab off", "tab off", "tab on"}));
    ui->Click(tabButtons[2]->GetNode());
    EXPECT_EQ(sprites(), (std::vector<std::string>{"tab off", "tab off", "tab on"}));
    // Tab 1 was clicked once and tab 2 twice, so tab 2 is back at false while still highlighted.
    EXPECT_EQ(toggles(), (std::vector<bool>{false, true, false}));

    // Hidden and shown again, the strip reacts once per click.
    tabs->GetNode().SetActive(false);
    tabs->GetNode().SetActive(true);
    // Showing the strip again must not add a second handler. A click handled twice would flip tab
    // 0's flag back to false and fail the last check.
    EXPECT_EQ(tabButtons[0]->buttonAction.Count(), 1u);
    ui->Click(tabButtons[0]->GetNode());
    EXPECT_EQ(sprites(), (std::vector<std::string>{"tab on", "tab off", "tab off"}));
    EXPECT_EQ(toggles(), (std::vector<bool>{true, true, false}));
}

TEST_F(ShopTest, AShopHiddenAndShownAgainHandlesEachClickOnce) {
    Boot();
    shop->GetNode().SetActive(false);
    // Counts the shop's own handlers only; the test's listener stays subscribed throughout. Hiding
    // has to remove them, or showing the shop again would leave two.
    EXPECT_EQ(EventManager::onShopItemPurchased.CountOf(shop), 0u);
    shop->GetNode().SetActive(true);
    EXPECT_EQ(EventManager::onShopItemPurchased.CountOf(shop), 1u);
    EXPECT_EQ(EventManager::onShopHoldItemSelected.CountOf(shop), 1u);

    SetMoney(1000);
    ClickCell(2, 0);
    EXPECT_EQ(heard.purchased.size(), 1u);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Looks(), Expected({{At(0, 0), kOwned}, {At(2, 0), kSelected}}));
    EXPECT_EQ(store->GetInt("selected_mat_index"), 200);
}

TEST(ShopSave, ACorruptStoredInventoryIsReportedAndTheShopStillSells) {
    struct Case {
        const char* key;
        std::int32_t value;
        // The cell whose stored state is bad (none for a bad selection).
        int category;
        int series;
    };
    // The first two rows hold values that are no valid cell state. The others are selections
    // outside the offer: 77 would be series 7 and 166 Epic series 6, where series end at 5, 300
    // would be a fourth category, and -50 is negative.
    const Case cases[] = {
        {"epic_inventory3", 7, 1, 3},        {"gorge_inventory0", -2, 2, 0},
        {"selected_mat_index", 77, -1, -1},  {"selected_mat_index", -50, -1, -1},
        {"selected_mat_index", 166, -1, -1}, {"selected_mat_index", 300, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " = " << c.value);
        ShopWorld run;
        run.store->SetInt(c.key, c.value);
        // Begins capturing after the seeding and before Boot, so the start-up warnings are caught.
        // The key is searched for with its quotes, which keeps a longer key from matching.
        cw::LogCapture log;
        run.Boot();
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, std::string("\"") + c.key + "\""), 1);
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "ShopManager"), 0);

        if (c.category >= 0) {
            // The cell keeps its identity and ignores clicks.
            const ShopCell& bad = run.Cell(c.category, c.series);
            EXPECT_EQ(bad.materialType, static_cast<MaterialTypes>(c.category));
            EXPECT_EQ(bad.subMaterialType, c.series);
            run.SetMoney(5000);
            run.ClickCell(c.category, c.series);
            EXPECT_TRUE(run.heard.purchased.empty());
            EXPECT_EQ(run.store->GetInt("selected_mat_index"), 0);
        } else {
            // A selection naming no offered series gives way to the first Default series
            // (the save has no backup here), which the shop shows selected.
            EXPECT_EQ(run.Looks(), ShopWorld::Expected({{At(0, 0), kSelected}}));
            EXPECT_EQ(run.store->GetInt("selected_mat_index"), 0);
        }

        // Runs for both kinds of damage: one bad entry must not stop another cell from being
        // bought, selected and stored.
        run.SetMoney(5000);
        run.ClickCell(1, 0);
        EXPECT_EQ(run.heard.purchased.size(), 1u);
        EXPECT_EQ(run.LookOf(1, 0), kSelected);
        EXPECT_EQ(run.store->GetInt("selected_mat_index"), 100);
        EXPECT_EQ(run.store->GetInt("epic_inventory0"), static_cast<int>(ShopItemType::Hold));
    }
}

} // namespace
