// Reading a cube material from its JSON asset, and the errors authored files get.
#include "platform/render/MaterialFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

namespace {

// Writes small JSON files into a temporary asset root and reads them back through
// cw::LoadMaterial, whose result holds either a material or an error text. Well-formed files are
// checked field by field on the loaded material. Faulty ones come from a table, and each must be
// refused with an error that names both the file and the fault. Every test gets its own fixture
// object, and a file has to be written before it is loaded.
struct MaterialFileTest : testing::Test {
    cwtest::TempDir dir;
    // Built from dir, so it must stay declared after it: members are initialised in declaration
    // order.
    cw::Resources resources{dir.Path()};

    // Writes Cubes/Test/<name>.json below the asset root.
    void Write(const std::string& name, const std::string& text) const {
        // An ofstream creates no folders, and a failed open would go unnoticed here, showing up
        // only later as a load error.
        std::filesystem::create_directories(dir.Path() / "Cubes" / "Test");
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // test loads it.
        std::ofstream(dir.Path() / "Cubes" / "Test" / (name + ".json")) << text;
    }
};

TEST_F(MaterialFileTest, ReadsEveryFieldIntoTheMaterial) {
    // The name inside differs from the file's name, and the three colours differ from one another,
    // so a value taken from the wrong place fails the test.
    Write("New Material 7", R"({
        "name": "Neon 2",
        "baseColor": [0.25, 1.0, 0.5],
        "labelColor": [0.05, 0.1, 0.0, 0.75],
        "edgeColor": [0.4, 0.9, 0.3, 1.0],
        "gloss": 0.6,
        "emission": 0.8
    })");
    const auto loaded = cw::LoadMaterial(resources, "Cubes/Test/New Material 7");
    ASSERT_TRUE(loaded) << loaded.error;
    // The first star gives the pointer held by the result, the second the material itself; loaded
    // must outlive m.
    const cw::Material& m = **loaded.value;
    EXPECT_EQ(m.Name(), "Neon 2");
    // Three components: alpha is 1.
    EXPECT_EQ(m.GetColor(cw::Material::kBaseColor), (cw::Vec4{0.25f, 1.0f, 0.5f, 1.0f}));
    EXPECT_EQ(m.GetColor(cw::kLabelColor), (cw::Vec4{0.05f, 0.1f, 0.0f, 0.75f}));
    EXPECT_EQ(m.GetColor(cw::kEdgeColor), (cw::Vec4{0.4f, 0.9f, 0.3f, 1.0f}));
    // 0.6 has no exact binary form, so the comparison allows a few units in the last place.
    EXPECT_FLOAT_EQ(m.Gloss(), 0.6f);
    EXPECT_FLOAT_EQ(m.Emission(), 0.8f);
}

TEST_F(MaterialFileTest, TheEdgeColourMayBeLeftOut) {
    // Whole numbers are accepted as well as decimals, and 0 and 1 themselves are within the range.
    Write("plain", R"({"name": "p", "baseColor": [0, 0, 0], "labelColor": [1, 1, 1],
                       "gloss": 0, "emission": 1})");
    const auto loaded = cw::LoadMaterial(resources, "Cubes/Test/plain");
    ASSERT_TRUE(loaded) << loaded.error;
    // An omitted edge colour stays absent on the material, so callers can ask for it with
    // HasColor.
    EXPECT_FALSE((*loaded.value)->HasColor(cw::kEdgeColor));
    EXPECT_EQ((*loaded.value)->GetColor(), (cw::Vec4{0.0f, 0.0f, 0.0f, 1.0f}));
}

// A faulty file and the words its error must contain besides the file's name.
struct BadFile {
    // Becomes the end of the test's name, so it must be unique in the table and use only letters,
    // digits or underscores.
    const char* label;
    const char* text;
    // Searched for as an exact substring, so rewording a loader message means changing its row
    // too.
    const char* mentions;
};

// GoogleTest finds this through the argument's namespace and prints the label instead of the
// struct's raw bytes.
void PrintTo(const BadFile& bad, std::ostream* os) {
    *os << bad.label;
}

// Each row breaks one thing and keeps the rest valid, so no other fault can hide the expected
// message. Components count from 0: in [0, 0, 0, 255] the refused one is component 3, the alpha.
// The edge colour is optional, so a misspelling of it shows up only as an unknown field.
const BadFile kBadFiles[] = {
    {"NotJson", R"({"name": "n", )", "invalid JSON"},
    {"NotAnObject", R"([1, 2, 3])", "expected a JSON object"},
    {"NameMissing", R"({"baseColor": [0.5, 0.5, 0.5], "labelColor": [0, 0, 0], "gloss": 0.5,
                        "emission": 0})",
     R"(field "name": missing)"},
    {"NameNotAString", R"({"name": 3, "baseColor": [0.5, 0.5, 0.5], "labelColor": [0, 0, 0],
                           "gloss": 0.5, "emission": 0})",
     R"(field "name": expected a string)"},
    {"BaseColorMissing", R"({"name": "n", "labelColor": [0, 0, 0], "gloss": 0.5, "emission": 0})",
     R"(field "baseColor": missing)"},
    {"BaseColorTwoComponents", R"({"name": "n", "baseColor": [0.5, 0.5], "labelColor": [0, 0, 0],
                                   "gloss": 0.5, "emission": 0})",
     R"(field "baseColor": expected an array of 3 or 4 numbers, found 2 elements)"},
    {"BaseColorAString", R"({"name": "n", "baseColor": "#ff0000", "labelColor": [0, 0, 0],
                             "gloss": 0.5, "emission": 0})",
     R"(field "baseColor": expected an array of 3 or 4 numbers, found string)"},
    {"ComponentNotANumber", R"({"name": "n", "baseColor": [0.5, "x", 0.5],
                                "labelColor": [0, 0, 0], "gloss": 0.5, "emission": 0})",
     R"(field "baseColor": component 1 is string, not a number)"},
    {"ComponentAboveOne", R"({"name": "n", "baseColor": [0.5, 0.5, 1.2],
                              "labelColor": [0, 0, 0], "gloss": 0.5, "emission": 0})",
     R"(field "baseColor": component 2 is 1.2, outside 0 to 1)"},
    {"LabelComponentBelowZero", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5],
                                    "labelColor": [0, -0.1, 0], "gloss": 0.5, "emission": 0})",
     R"(field "labelColor": component 1 is -0.1, outside 0 to 1)"},
    {"AlphaAboveOne", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5],
                          "labelColor": [0, 0, 0, 255], "gloss": 0.5, "emission": 0})",
     R"(field "labelColor": component 3 is 255, outside 0 to 1)"},
    {"EdgeColorFiveComponents", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5],
                                    "labelColor": [0, 0, 0], "edgeColor": [0, 0, 0, 1, 1],
                                    "gloss": 0.5, "emission": 0})",
     R"(field "edgeColor": expected an array of 3 or 4 numbers, found 5 elements)"},
    {"LabelColorMissing", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5], "gloss": 0.5,
                              "emission": 0})",
     R"(field "labelColor": missing)"},
    {"GlossMissing", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5], "labelColor": [0, 0, 0],
                         "emission": 0})",
     R"(field "gloss": missing)"},
    {"GlossAString", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5], "labelColor": [0, 0, 0],
                         "gloss": "shiny", "emission": 0})",
     R"(field "gloss": expected a number, found string)"},
    {"EmissionAboveOne", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5],
                             "labelColor": [0, 0, 0], "gloss": 0.5, "emission": 2})",
     R"(field "emission": 2 is outside 0 to 1)"},
    {"MisspelledField", R"({"name": "n", "baseColor": [0.5, 0.5, 0.5], "labelColor": [0, 0, 0],
                            "gloss": 0.5, "emission": 0, "edgeColour": [0, 0, 0]})",
     R"(field "edgeColour": unknown field)"},
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second copy of that base.
struct BadMaterialFile : MaterialFileTest, testing::WithParamInterface<BadFile> {};

TEST_P(BadMaterialFile, IsRefusedWithTheFileAndTheField) {
    Write("New Material 3", GetParam().text);
    const auto loaded = cw::LoadMaterial(resources, "Cubes/Test/New Material 3");
    ASSERT_FALSE(loaded);
    // Built from the same root as the resources, so the error must contain the full path,
    // extension included, not just the asset name.
    const std::string file = (dir.Path() / "Cubes" / "Test" / "New Material 3.json").string();
    EXPECT_NE(loaded.error.find(file), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find(GetParam().mentions), std::string::npos) << loaded.error;
}

INSTANTIATE_TEST_SUITE_P(Fields, BadMaterialFile, testing::ValuesIn(kBadFiles),
                         [](const auto& row) { return std::string(row.param.label); });

TEST_F(MaterialFileTest, AMissingFileNamesTheFileLookedFor) {
    // Nothing is written first, so even the Cubes folder is absent from the root.
    const auto loaded = cw::LoadMaterial(resources, "Cubes/Test/New Material 99");
    ASSERT_FALSE(loaded);
    EXPECT_NE(loaded.error.find("New Material 99.json"), std::string::npos) << loaded.error;
    EXPECT_NE(loaded.error.find("no such file"), std::string::npos) << loaded.error;
}

} // namespace
