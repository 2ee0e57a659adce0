/*
 * Tests the cube as an object on a report page: its settings go through the report's text and
 * back, its dataset is found by the name of another page object, and it is driven through
 * properties and named methods. The data comes from a page object that hands out one static
 * dataset pointer, set in SetUp and cleared in TearDown, so objects created while a template is
 * read see the same rows as those placed by hand. Cube() gives the cube inside the report object,
 * which is then mapped and loaded directly.
 */
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frDesCube.h"
#include "CubeWindowFixture.h"
#include "analysis/olap/HostileCubeFiles.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"
#include "core/report/Report.h"
#include "core/report/ReportDataset.h"
#include "core/report/ReportDesignerModel.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::olap;

namespace {

// A data object of a report page over a dataset of the test.
class RowsObject : public qx::report::TfrNonVisualControl, public qx::report::TfrDataComponent {
public:
    // Not owned: it points at the fixture's rows and is null between tests, so a RowsObject has
    // data only while a test runs.
    static inline qx::db::DataSet* Rows = nullptr;
    std::string ClassName() const override { return "TCubeTestRows"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return std::make_unique<RowsObject>(); }
    qx::db::DataSet* ComponentDataSet() const override { return Rows; }
};

} // namespace

class CubeReportObjectTest : public CubeWindowTest {
protected:
    void SetUp() override {
        CubeWindowTest::SetUp();
        RegisterCubeReportObject();
        // The name has to equal what ClassName() of RowsObject returns, so that a page object
        // written to a template can be made again when it is read.
        qx::report::ObjectRegistry::Instance().Register("TCubeTestRows", [] { return std::make_unique<RowsObject>(); });
        rows = query(kRows);
        RowsObject::Rows = rows.get();
    }
    // The static pointer outlives the fixture, so it is cleared here, before rows is destroyed
    // with the fixture and would leave it dangling.
    void TearDown() override {
        RowsObject::Rows = nullptr;
        CubeWindowTest::TearDown();
    }
    std::unique_ptr<qx::db::ClientDataSet> rows;
};

TEST_F(CubeReportObjectTest, ATemplateKeepsTheCubesSettingsAndSchemasAndBindsADatasetPlacedAfterIt) {
    // The map ends in CR and LF and is later compared whole, so the template has to carry line
    // breaks and quotes through unchanged.
    const std::string map = "<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems><RowItem FieldName=\"CLIENT\" "
                            "TotalAppearance=\"1\"/></RowItems><TotalItems><TotalItem FieldName=\"SUMMA\" "
                            "TypeNode=\"3\"/></TotalItems></csCubeDimentionMap>\r\n";
    std::string text;
    {
        qx::report::TfrReport r;
        qx::report::TfrPage& page = r.AddPage();
        // The cube is added ahead of Query1, so when the template is read its record comes before
        // any object of that name exists. The name has to be kept and resolved once the page is
        // complete.
        auto* cube = page.Add<TfrDesCube>("csCube1");
        page.Add<RowsObject>("Query1");
        EXPECT_TRUE(cube->SetProperty("DataSet", Variant("Query1")));
        EXPECT_EQ(cube->DataSetName(), "Query1");
        cube->SetProperty("GridWordWrap", Variant(false));
        // The number 1 stands for lvException, which is what the loaded cube is asked for below.
        cube->SetProperty("LookupHasntTheValue", Variant(1));
        cube->SetProperty("CubeDescription", Variant("Продажи"));
        cube->SetProperty("Map", Variant(map));
        // The assignment builds nothing here, and the property reads False after loading too, so
        // the saved template does not bring an active cube with it.
        cube->SetProperty("Active", Variant(true));
        EXPECT_FALSE(cube->Cube().Active()) << "not in a template being made";
        Variant name;
        // The return value says that the property is known; its value comes back through the
        // second argument, and an empty string is a valid one.
        EXPECT_TRUE(cube->GetProperty("FileName", name));
        EXPECT_EQ(name, Variant(std::string()));
        // Only this text leaves the block. The first report and its cube are destroyed, so the
        // settings checked below can come from nowhere but the template.
        text = r.SaveToString();
    }
    qx::report::TfrReport loaded;
    loaded.LoadFromString(text);
    auto* cube = dynamic_cast<TfrDesCube*>(loaded.FindObject("csCube1"));
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->DataSetName(), "Query1") << "bound after the whole page was read";
    EXPECT_EQ(cube->Cube().DataSet(), rows.get());
    EXPECT_FALSE(cube->Cube().Grid()->Visual.WordWrap);
    EXPECT_EQ(cube->Cube().LookupHasntTheValue, TLookupHasntTheValue::lvException);
    EXPECT_EQ(cube->Cube().CubeDescription, "Продажи");
    EXPECT_EQ(cube->Cube().Map(), map);
    Variant active;
    cube->GetProperty("Active", active);
    EXPECT_FALSE(active.asBoolOr(true));

    // Built by the report's method: the map applied, the cube over the dataset.
    std::vector<Variant> args;
    Variant result;
    // The method's own answer comes back in result, apart from the return value of CallMethod, so
    // both are checked.
    ASSERT_TRUE(cube->CallMethod("LOADFROMDATABASE", args, result));
    EXPECT_TRUE(result.asBoolOr(false));
    EXPECT_EQ(cube->Cube().Grid()->Layout().Rows().size(), 1u);
    auto sum = query("SELECT SUM(Summa) FROM Doc");
    const auto& l = cube->Cube().Grid()->Layout();
    // With no column dimension and one total there is a single data column, index 0, and the last
    // row holds the grand total over the clients.
    EXPECT_EQ(*l.AggregateValue(l.DataRowCount() - 1, 0).asMoney(), sum->field(0).value().toMoney());
}

TEST_F(CubeReportObjectTest, TheDesignerNamesItCsCubeAndAnOldRecordIsSaidAndLeft) {
    qx::report::TfrReport r;
    qx::report::TfrPage& page = r.AddPage();
    page.Type = qx::report::PageType::Dialog;
    qx::report::ReportDesignerModel model(r);
    // The model is given the class name TfrDesCube, yet the object's name is made from csCube and
    // a number.
    qx::report::TfrView* placed = model.AddObject("TfrDesCube", 8, 8, 0, 0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Name, "csCube1");
    placed->SetProperty("CubeDescription", Variant("Продажи"));
    placed->SetProperty("GridWordWrap", Variant(false));
    std::string text = r.SaveToString();
    const std::string current = "version=\"5\"";
    // A real position is needed for the replacement: given npos, replace throws std::out_of_range,
    // and the text would not be shown.
    ASSERT_NE(text.find(current), std::string::npos) << text;
    // A record of the old layout keeps the object's defaults.
    text.replace(text.find(current), current.size(), "version=\"3\"");
    boxes.clear();
    qx::report::TfrReport old;
    old.LoadFromString(text);
    auto* cube = dynamic_cast<TfrDesCube*>(old.FindObject("csCube1"));
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Отчет создан в старой версии"), std::string::npos) << boxes[0];
    // The template was saved with the opposite values, Продажи and False, so finding the defaults
    // proves that the old record was passed over and not partly read.
    EXPECT_EQ(cube->Cube().CubeDescription, "");
    EXPECT_TRUE(cube->Cube().Grid()->Visual.WordWrap);
}

TEST_F(CubeReportObjectTest, TheEditFactTableHandlerMayCancelTheRecordsWindow) {
    qx::report::TfrReport r;
    qx::report::TfrPage& page = r.AddPage();
    page.Add<RowsObject>("Query1");
    auto* object = page.Add<TfrDesCube>("csCube1");
    object->SetDataSetName("Query1");
    TcsCube& cube = object->Cube();
    cube.BuildDimensionMap();
    cube.DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
    cube.DefineFieldAsSummary("SUMMA");
    cube.DefineKeyFields({"ID"});
    ASSERT_TRUE(cube.LoadCubeFromDatabase());
    // Both start at values the checks reject, so a handler that is not called cannot pass.
    int asked = 0, key = -1;
    // cancel comes by reference; setting it to true keeps the records window from opening, which
    // the empty responder log confirms.
    cube.Grid()->OnEditFactTable = [&](THierCubeGrid&, int k, bool& cancel) {
        ++asked;
        key = k;
        cancel = true;
    };
    cube.Grid()->EditFactTable(0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_GT(key, 0) << "the key of the cell's first record";
    EXPECT_EQ(qx::ui::app().responder().log().size(), 0u) << "no window";
}

// A report's cube told to load a file of a few bytes that claims gigabytes
// (4 GiB unpacked; 3·10^9 facts of nothing) shows the load's error box and
// answers False within a capped child, and loads the next, good file.
TEST_F(CubeReportObjectTest, LoadingAHostileFileShowsTheErrorAndTheNextFileLoads) {
    qx::report::TfrReport r;
    qx::report::TfrPage& page = r.AddPage();
    page.Add<RowsObject>("Query1");
    auto* object = page.Add<TfrDesCube>("csCube1");
    object->SetDataSetName("Query1");
    TcsCube& cube = object->Cube();
    cube.BuildDimensionMap();
    cube.DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
    cube.DefineFieldAsSummary("SUMMA");
    ASSERT_TRUE(cube.LoadCubeFromDatabase());
    qx::test::TempDir dir;
    const std::string good = (dir.path() / "good.cub").string();
    ASSERT_TRUE(cube.SaveCubeToFile(good));
    // The count of 3,000,000,000 fits an unsigned 32-bit number, which ends at 4,294,967,295, but
    // not a signed one, which ends at 2,147,483,647.
    for (const std::string& bytes : {cubetest::cubeClaimingFourGiB(), cubetest::cubeOfEmptyFacts(3'000'000'000u)}) {
        // The unnamed stream below is destroyed at its semicolon, which flushes and closes the
        // file before the load reads it.
        const std::string bad = (dir.path() / "bad.cub").string();
        { std::ofstream(bad, std::ios::binary) << bytes; }
        // The findings come back as one text joined by semicolons: the answer and box for the bad
        // file, the answer for the good file, and the row count after it.
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            std::vector<Variant> args{Variant(bad)};
            Variant result;
            object->CallMethod("LoadFromFile", args, result);
            // Taken before the second load, so the box belongs to the bad file.
            std::string out = result.asString() + ";" + (boxes.empty() ? std::string() : boxes.back());
            args = {Variant(good)};
            object->CallMethod("LoadFromFile", args, result);
            return out + ";" + result.asString() + ";" + std::to_string(cube.Grid()->Layout().DataRowCount());
        });
        // The text means something only if the run ended by itself without throwing, so that is
        // settled first.
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        // The row count is compared with the cube that wrote good.cub, so after the failure the
        // good file has to bring back as many rows and not just answer True.
        EXPECT_EQ(o.text, "False;Ошибка: Ошибка при попытке загрузить файл " + bad + ";True;" +
                              std::to_string(cube.Grid()->Layout().DataRowCount()));
    }
}
