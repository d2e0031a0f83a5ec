// The material manager: which files a selection loads, what it paints and publishes, the
// delayed start-up load, and the cubes that follow a new series.
#include "ui/MaterialManager.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "defines/MaterialSeries.h"
#include "platform/render/MaterialFile.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/services/Resources.h"
#include "platform/store/Store.h"
#include "scenes/templates/CubeTemplate.h"
#include "stack/StackObject.h"
#include "support/TempDir.h"
#include "ui/ShopCell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using qv::tarn::globalDefines::kSeriesMaterialCount;
using qv::tarn::globalDefines::MaterialList;
using qv::tarn::globalDefines::MaterialTypes;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::SharedMaterialList;
using qv::tarn::globalDefines::StackObject;

// Frames of 0.01 s, so that the one-second delay ends on an exact frame.
constexpr cw::Ticks kStep = cw::kTicksPerSecond / 100;

// Keeps every list raised through onUserMaterialsLoad.
class Published {
public:
    // The handler is bound to this object's address, which is why copying is deleted: a copy would
    // never be subscribed itself.
    Published() { EventManager::onUserMaterialsLoad.Subscribe(this, &Published::On); }
    // The event is static and outlives each test, so a handler left subscribed would be called on
    // a destroyed object by the next test.
    ~Published() { EventManager::onUserMaterialsLoad.Unsubscribe(this, &Published::On); }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    // Holds the shared pointers as raised, in order, so a test can check both how many loads were
    // published and whether a list is the manager's own object.
    std::vector<SharedMaterialList> lists;

private:
    void On(const SharedMaterialList& list) { lists.push_back(list); }
};

// Members are built from top to bottom, so random exists before world takes it, and published is
// listening before the manager component is added. The constructor body then installs the services
// and the game, before any frame has run.
struct MaterialManagerTest : testing::Test {
    cw::Random random{1};
    cw::World world{random};
    cw::Resources assets{CUBEWAY_ASSET_DIR};
    cw::Store store = cw::Store::InMemory();
    // Not on a node: only its model is used here.
    GameManager game;
    Published published;
    cw::Node& managerNode = world.CreateNode("MaterialManager");
    MaterialManager& manager = managerNode.AddComponent<MaterialManager>();
    std::vector<cw::MeshRenderer*> shopCubes;

    MaterialManagerTest() {
        cw::Services services;
        services.resources = &assets;
        world.SetServices(services);
        game.model = std::make_unique<Model>(store);
        // Set only once the model exists, because the instance is how the stored selection is
        // reached without passing the game to the manager.
        GameManager::instance = &game;
        cw::Node& platform = world.CreateNode("ShopPlatform");
        // Child i is added to both vectors in the same step, so index i means the same cube, and
        // the same rank, in shopCubes and in the manager's own list.
        for (int i = 0; i < kSeriesMaterialCount; ++i) {
            auto& renderer =
                platform.CreateChild("cube " + std::to_string(i)).AddComponent<cw::MeshRenderer>();
            shopCubes.push_back(&renderer);
            manager.shopCubesMaterials.emplace_back(&renderer);
        }
    }
    // The game dies with the fixture, so the static pointer must not keep its address for the next
    // test.
    ~MaterialManagerTest() override { GameManager::instance = nullptr; }

    // Reads the whole inventory, changes one field and writes it back, so the other saved values
    // stay as they were.
    void StoreSelection(std::int32_t code) {
        Model::InventoryStruct inventory = game.model->GetInventoryData();
        inventory.selectedMatSeries = code;
        game.model->SaveInventoryData(inventory);
    }
    void Run(double seconds) {
        // Rounds rather than truncates, since a decimal fraction times 100 can land just below the
        // whole number: 0.29 * 100.0 is slightly under 29 and would lose a frame.
        for (long i = 0, n = std::lround(seconds * 100.0); i < n; ++i) {
            world.Frame(kStep);
        }
    }
    // The material file a list entry must have come from.
    std::shared_ptr<cw::Material> FileMaterial(const std::string& path) const {
        auto loaded = cw::LoadMaterial(assets, path);
        EXPECT_TRUE(loaded) << loaded.error;
        return loaded ? *loaded.value : nullptr;
    }
    // Checks that list holds the eleven files folder + "New Material " + first.. in order.
    void ExpectSeries(const SharedMaterialList& list, const std::string& folder,
                      std::int32_t first) const {
        // A failed ASSERT leaves only this helper, not the calling test, so the caller goes on to
        // its next line. Inside the helper these two checks guard the indexing below.
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), static_cast<std::size_t>(kSeriesMaterialCount));
        for (std::size_t r = 0; r < list->size(); ++r) {
            // Rank r maps to file number first + r: with first 111, rank 0 is "New Material 111"
            // and rank 10 is "New Material 121".
            const std::string path = folder + "New Material " + std::to_string(first + r);
            const auto expected = FileMaterial(path);
            ASSERT_TRUE((*list)[r]) << "rank " << r << " (" << path << ") is empty";
            // The expected material is loaded separately here, so the two are compared by name and
            // colour and not by pointer.
            EXPECT_EQ((*list)[r]->Name(), expected->Name()) << path;
            EXPECT_EQ((*list)[r]->GetColor(), expected->GetColor()) << path;
        }
    }
};

// A selection and the files it must load.
struct Selection {
    MaterialTypes category;
    std::int32_t series;
    // The rows follow one pattern: a hundred per category plus eleven per series, so Gorgeous
    // series 5 is 200 + 55 = 255.
    std::int32_t code;
    const char* folder;
    // Number of the file at rank 0. Default series start one above their code (11 gives 12), while
    // Epic and Gorgeous series start at the code itself (111 gives 111).
    std::int32_t first;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the code in failure
// messages instead of the raw bytes of the row.
void PrintTo(const Selection& s, std::ostream* os) {
    *os << "code " << s.code;
}

const Selection kSelections[] = {
    {MaterialTypes::Default, 0, 0, "Cubes/Default/Default/", 1},
    {MaterialTypes::Default, 1, 11, "Cubes/Default/Nature/", 12},
    {MaterialTypes::Default, 5, 55, "Cubes/Default/Wave/", 56},
    {MaterialTypes::Epic, 0, 100, "Cubes/Epic/Gold/", 100},
    {MaterialTypes::Epic, 1, 111, "Cubes/Epic/Neon/", 111},
    {MaterialTypes::Gorgeous, 5, 255, "Cubes/Gorgeous/Jelly/", 255},
};

struct SelectionTest : MaterialManagerTest, testing::WithParamInterface<Selection> {};

TEST_P(SelectionTest, TheStoredCodeLoadsItsSeriesFolderAndNumbers) {
    const Selection& s = GetParam();
    StoreSelection(s.code);
    // Called directly with no frame run, so the delayed start-up load cannot add a second list to
    // the count below.
    manager.ChangeMaterialsToSelected();
    EXPECT_EQ(manager.materialType, s.category);
    EXPECT_EQ(manager.subType, s.series);
    ExpectSeries(manager.selectedMaterials, s.folder, s.first);
    ASSERT_EQ(published.lists.size(), 1u);
    // The list raised is the manager's own, shared rather than copied.
    EXPECT_EQ(published.lists[0], manager.selectedMaterials);
    EXPECT_EQ(manager.GetMaterials(), manager.selectedMaterials);
}

// Nothing is stored here, so the category and series can come only from the cell.
TEST_P(SelectionTest, AShopCellLoadsTheSameSeriesAsItsCode) {
    const Selection& s = GetParam();
    ShopCell cell;
    cell.materialType = s.category;
    cell.subMaterialType = s.series;
    manager.ChangeMaterialsToSelected(cell);
    EXPECT_EQ(manager.materialType, s.category);
    EXPECT_EQ(manager.subType, s.series);
    ExpectSeries(manager.selectedMaterials, s.folder, s.first);
    EXPECT_EQ(published.lists.size(), 1u);
}

// Test name suffixes must be unique and made of letters and digits, so two rows must not share a
// code.
INSTANTIATE_TEST_SUITE_P(Codes, SelectionTest, testing::ValuesIn(kSelections),
                         [](const auto& row) { return "code" + std::to_string(row.param.code); });

TEST_F(MaterialManagerTest, TheShopPlatformShowsRanksInOrderAndAnOldListStaysAsItWas) {
    StoreSelection(111);
    manager.ChangeMaterialsToSelected();
    // Holding the pointer keeps the old list alive after the manager moves on, so its address
    // cannot be reused and the inequality check below is meaningful.
    const SharedMaterialList neon = manager.selectedMaterials;
    for (std::size_t i = 0; i < shopCubes.size(); ++i) {
        EXPECT_EQ(shopCubes[i]->GetMaterial(), (*neon)[i]) << "display cube " << i;
    }
    // A copy of the entries, because comparing the old list with itself would not show that it had
    // been refilled in place.
    const std::vector<std::shared_ptr<cw::Material>> neonEntries = *neon;

    ShopCell cell;
    cell.materialType = MaterialTypes::Gorgeous;
    cell.subMaterialType = 1;
    manager.ChangeMaterialsToSelected(cell);
    EXPECT_NE(manager.selectedMaterials, neon);
    EXPECT_EQ(*neon, neonEntries); // the list the cubes were given is untouched
    ExpectSeries(manager.selectedMaterials, "Cubes/Gorgeous/Water/", 211);
    for (std::size_t i = 0; i < shopCubes.size(); ++i) {
        EXPECT_EQ(shopCubes[i]->GetMaterial(), (*manager.selectedMaterials)[i]) << i;
    }
}

TEST_F(MaterialManagerTest, TheShopEventsLoadTheCellsSeriesOnlyWhileActive) {
    ShopCell cell;
    cell.materialType = MaterialTypes::Epic;
    cell.subMaterialType = 5;
    EventManager::ShopItemPurchased(cell);
    ExpectSeries(manager.selectedMaterials, "Cubes/Epic/Colorblind/", 155);
    cell.subMaterialType = 2;
    EventManager::ShopHoldItemSelected(cell);
    ExpectSeries(manager.selectedMaterials, "Cubes/Epic/Rose/", 122);
    EXPECT_EQ(published.lists.size(), 2u);

    // The cell still names the series already loaded, so a reaction would not show in the
    // materials; the number of published lists is what reveals it.
    managerNode.SetActive(false);
    EventManager::ShopItemPurchased(cell);
    EventManager::ShopHoldItemSelected(cell);
    EXPECT_EQ(published.lists.size(), 2u);
}

TEST_F(MaterialManagerTest, ACellOfACategoryOutsideTheThreeLoadsAndRaisesNothing) {
    // A valid load comes first, so that the display cubes have a material that can be seen to
    // survive the refused one.
    StoreSelection(0);
    manager.ChangeMaterialsToSelected();
    const auto painted = shopCubes[0]->GetMaterial();
    ASSERT_TRUE(painted);

    ShopCell cell;
    cell.materialType = static_cast<MaterialTypes>(-1);
    manager.ChangeMaterialsToSelected(cell);

    EXPECT_EQ(published.lists.size(), 1u);
    // The manager's list is replaced by an empty one, not a null pointer, while the cubes keep
    // their paint.
    EXPECT_TRUE(manager.selectedMaterials->empty());
    EXPECT_EQ(shopCubes[0]->GetMaterial(), painted);
}

TEST_F(MaterialManagerTest, AStoredCodeNamingNoOfferedSeriesLoadsTheFirstDefaultSeries) {
    // Without a backup the save's unusable selection gives way to Default series 0, so
    // every rank has its material (the series' own folders are not there).
    for (const std::int32_t code : {66, 77, 12, 300}) {
        SCOPED_TRACE(code);
        // All four codes share one fixture, so lists from the previous round must go before
        // counting.
        published.lists.clear();
        StoreSelection(code);
        cw::LogCapture log;
        manager.ChangeMaterialsToSelected();
        EXPECT_EQ(manager.materialType, MaterialTypes::Default);
        EXPECT_EQ(manager.subType, 0);
        ExpectSeries(manager.selectedMaterials, "Cubes/Default/Default/", 1);
        ASSERT_EQ(published.lists.size(), 1u);
        EXPECT_EQ(published.lists[0], manager.selectedMaterials);
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "\"selected_mat_index\""), 1);
        // The fallback is chosen before any file is tried, so no missing-file warning may appear.
        EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "not loaded"), 0);
    }
}

TEST_F(MaterialManagerTest, AMissingFileLeavesAnEmptyEntryAndTheOthersLoad) {
    cwtest::TempDir dir;
    const std::filesystem::path folder = dir.Path() / "Cubes" / "Default" / "Default";
    std::filesystem::create_directories(folder);
    for (const auto& file : std::filesystem::directory_iterator(
             std::filesystem::path(CUBEWAY_ASSET_DIR) / "Cubes" / "Default" / "Default")) {
        if (file.path().filename() != "New Material 5.json") {
            std::filesystem::copy_file(file.path(), folder / file.path().filename());
        }
    }
    cw::Resources partial(dir.Path());
    // Swapped after the manager was created, so the test also relies on the load looking up the
    // resources when it runs.
    world.GetServices().resources = &partial;

    cw::LogCapture log;
    // No selection was stored, so this loads Default series 0, the folder copied above.
    manager.ChangeMaterialsToSelected();
    const MaterialList& list = *manager.selectedMaterials;
    ASSERT_EQ(list.size(), 11u);
    for (std::size_t r = 0; r < list.size(); ++r) {
        // Files of this series count from 1, so the missing number 5 is rank 4. The slot stays in
        // place as null, and later ranks do not shift down.
        EXPECT_EQ(list[r] == nullptr, r == 4) << "rank " << r;
    }
    EXPECT_EQ(shopCubes[4]->GetMaterial(), nullptr);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Warning, "Cubes/Default/Default/New Material 5"),
              1);
    EXPECT_EQ(published.lists.size(), 1u);
}

TEST_F(MaterialManagerTest, FewerDisplayCubesAreReportedOnceAndTheRestPainted) {
    // Only the manager's list is cut to nine; all eleven renderers still exist, so the unpainted
    // ones can be inspected.
    manager.shopCubesMaterials.resize(9);
    cw::LogCapture log;
    manager.ChangeMaterialsToSelected();
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(shopCubes[i]->GetMaterial(), (*manager.selectedMaterials)[i]) << i;
    }
    EXPECT_EQ(shopCubes[9]->GetMaterial(), nullptr);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "shopCubesMaterials"), 1);
    EXPECT_EQ(log.CountContaining(cw::LogLevel::Error, "entries 9, 10"), 1);
    ASSERT_EQ(published.lists.size(), 1u);
    // The shortage affects the display only: cubes in play still receive all eleven ranks.
    EXPECT_EQ(published.lists[0]->size(), 11u);
}

TEST_F(MaterialManagerTest, TheStoredSeriesLoadsOneSecondAfterStartInUnscaledTime) {
    StoreSelection(111);
    // The game never scales time; a frozen game clock shows the delay counts real time.
    world.GetTime().SetTimeScale(0.0);
    Run(0.99);
    EXPECT_TRUE(published.lists.empty());
    // Brings the total to 101 frames, one past the one-second mark.
    Run(0.02);
    ASSERT_EQ(published.lists.size(), 1u);
    ExpectSeries(published.lists[0], "Cubes/Epic/Neon/", 111);
    // Two more seconds show that the delayed load runs once and does not repeat.
    Run(2.0);
    EXPECT_EQ(published.lists.size(), 1u);
}

TEST_F(MaterialManagerTest, ActiveCubesTakeTheNewSeriesAndItsLabelColour) {
    cw::Node& node = world.Instantiate(cubeway::scenes::templates::CubeTemplate::Make());
    StackObject& cube = *node.GetComponent<StackObject>();
    cube.ObjectHierarcy(ObjHierarcy::OBJ_3);
    cw::MeshRenderer& body = *cube.cubeMesh->GetNode().GetComponent<cw::MeshRenderer>();

    StoreSelection(22); // Pastel: pale cubes with dark value labels
    manager.ChangeMaterialsToSelected();
    // By the Default pattern code 22 starts at file 23, so rank 3 is "New Material 26". The
    // reference points into the manager's current list, so no further load may happen while it is
    // used.
    const auto& rank3 = (*manager.selectedMaterials)[3];
    ASSERT_TRUE(rank3);
    const cw::Vec4 dark = rank3->GetColor(cw::kLabelColor);
    // If the label colour were white, the return to white checked at the end would prove nothing.
    ASSERT_NE(dark, cw::Vec4{1.0f});
    // The test never hands the materials to the cube itself; loading through the manager is enough
    // to repaint it.
    EXPECT_EQ(body.GetMaterial(), rank3);
    for (const auto& label : cube.cubeText) {
        EXPECT_EQ(label->Color(), dark);
    }

    // Materials without a label colour (the template's own) give the labels back their white.
    cube.NewMaterialLoad(cubeway::scenes::templates::CubeAssets::DefaultMaterials());
    for (const auto& label : cube.cubeText) {
        EXPECT_EQ(label->Color(), cw::Vec4{1.0f});
    }
}

} // namespace
