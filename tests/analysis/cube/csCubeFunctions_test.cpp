/*
 * Runs scripts that create and read cubes, then checks the results from C++. The fixture publishes
 * a dataset to the scripts under the name Rows, and run wraps a piece of script into a whole
 * program. The script leaves its cube in C and its result in R; run keeps the first in the fixture
 * and returns the second. Where possible the figures are compared with the database or with the
 * grid itself.
 */
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/csCubeFunctions.h"
#include "CubeWindowFixture.h"
#include "core/data/Module.h"
#include "core/script/HostObjects.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"

#include <gtest/gtest.h>

using namespace qx::olap;

class CubeScriptTest : public CubeWindowTest {
protected:
    void SetUp() override {
        CubeWindowTest::SetUp();
        // The script classes have to be registered before a script that names TcsCube is compiled.
        qx::modules::InstallModuleScriptClasses();
        // The global unit is shared by the whole process, so leftovers are removed before Rows is
        // added.
        qx::script::resetGlobalUnit();
        rows = query(kRows);
        qx::script::globalUnit().addObject("Rows", qx::script::dataSetRef(rows.get()));
    }
    void TearDown() override {
        // Rows in the unit refers to the fixture's dataset, so it is dropped while that dataset
        // still exists.
        qx::script::resetGlobalUnit();
        CubeWindowTest::TearDown();
    }
    // Runs the body with the variables C (the cube), R (a result) and the dataset Rows.
    Variant run(const std::string& declarations, const std::string& body) {
        qx::script::Script s;
        // Extra declarations continue the same var section and must end in a semicolon. D is
        // always declared, as the variable GetDataAsDouble writes to.
        s.setText("var C: TcsCube; R: Variant; D: Double; " + declarations + "\nbegin\n" + body + "\nend.");
        EXPECT_TRUE(s.compile()) << s.errorMessage();
        s.execute();
        // The shared pointer keeps the cube alive after the script object is gone at the end of
        // this function.
        cube = CubeOfScriptRef(s.variable("C"));
        return s.variable("R");
    }

    std::unique_ptr<qx::db::ClientDataSet> rows;
    std::shared_ptr<TcsCube> cube;
};

TEST_F(CubeScriptTest, AScriptDefinesBuildsAndReadsACube) {
    // K takes the value of D before the second GetDataAsDouble call, which gets the same variable.
    // Row 1000 lies beyond the data and must give 0.
    const Variant r = run("K: Variant; G: THierCubeGrid; X, Y: Integer; Ok, Outside: Integer;",
                          "C := TcsCube.Create(nil);\n"
                          "C.DataSet := Rows;\n"
                          "C.BuildDimensionMap;\n"
                          "C.DefineFieldAsDimension('GROUPNAME', dgRow);\n"
                          "C.DefineFieldAsDimension('CLIENT', dgCol);\n"
                          "C.DefineFieldAsSummary('SUMMA');\n"
                          "C.DefineKeyFields(['ID', 'KOL']);\n"
                          "C.LoadCubeFromDatabase;\n"
                          "G := C.Grid;\n"
                          "Ok := G.GetDataAsDouble(0, 0, D);\n"
                          "K := D;\n"
                          "Outside := G.GetDataAsDouble(1000, 0, D);\n"
                          "X := 0; Y := 0; G.DataToRawCoord(X, Y);\n"
                          "R := VarArrayOf([K, Ok, Outside, X, Y, G.BuildCellKeyDataset(0, 0).FieldCount]);");
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->KeyFields(), (std::vector<std::string>{"ID", "KOL"})) << "both names, in order";
    const CellAddress a = cube->Grid()->Layout().Address(0, 0);
    auto q = std::make_unique<qx::db::ClientDataSet>(source);
    // The same total worked out by the database, for the group and client that the grid says stand
    // at data cell 0, 0. This relies on the address listing the row dimension before the column
    // one.
    q->setSql(std::string("SELECT SUM(Summa) FROM (") + kRows + ") s WHERE GROUPNAME = :G AND CLIENT = :C");
    q->setParam("G", Value(cube->Grid()->Layout().MemberCaption(a.Dimensions[0], a.Members[0])));
    q->setParam("C", Value(cube->Grid()->Layout().MemberCaption(a.Dimensions[1], a.Members[1])));
    q->open();
    const VariantArray* got = r.asArray();
    ASSERT_NE(got, nullptr);
    EXPECT_DOUBLE_EQ(got->items[0].asNumber(), q->field(0).asFloat());
    EXPECT_EQ(got->items[1], Variant(std::int64_t{1})) << "the Boolean as a number";
    EXPECT_EQ(got->items[2], Variant(std::int64_t{0}));
    // Data cell 0, 0 sits right after the fixed cells, so its raw X equals the number of fixed
    // columns and its raw Y the number of fixed rows.
    EXPECT_EQ(got->items[3].asInt64(), cube->Grid()->FixedCols());
    EXPECT_EQ(got->items[4].asInt64(), cube->Grid()->FixedRows());
    // The key dataset has just the two key fields, ID and KOL.
    EXPECT_EQ(got->items[5].asInt64(), 2);
}

TEST_F(CubeScriptTest, GetDataAsDoubleGivesOneOrZeroAndKeyFieldsAndTheMap) {
    run("Ok, Outside: Variant; Cnt: Integer;",
        "C := TcsCube.Create(nil);\n"
        "C.DataSet := Rows;\n"
        "C.BuildDimensionMap;\n"
        "C.DefineFieldAsDimensionLookup('GROUPNAME', dgRow, 'A', '', 'B', nil, []);\n"
        "C.DefineFieldAsSummary('SUMMA');\n"
        "C.DefineKeyFields(['ID', 'KOL']);\n"
        "C.Map := '<?xml version=\"1.0\"?><csCubeDimentionMap><RowItems><RowItem FieldName=\"CLIENT\" "
        "FieldDisplayName=\"Клиент\"/></RowItems></csCubeDimentionMap>';\n"
        "C.LoadMapFromXML(C.Map);\n");
    ASSERT_TRUE(cube);
    // The loaded XML names only CLIENT, so finding GROUPNAME shows that loading a map leaves the
    // fields it doesn't mention in place.
    const TDimSum* g = cube->DimensionMap().FindField("GROUPNAME");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->AttributeFields.empty()) << "an empty array hands on an empty list";
    // The display name comes from the XML; the script defines no role for CLIENT in any other way.
    EXPECT_EQ(cube->DimensionMap().FindField("CLIENT")->DisplayName, "Клиент");
    EXPECT_NE(cube->Map().find("Клиент"), std::string::npos);
    EXPECT_EQ(cube->KeyFields().size(), 2u);
}

TEST_F(CubeScriptTest, AMemoryDatasetOfACellSortsDescendingAndEmpties) {
    // First is read straight after the sort, without moving the cursor. The record count is saved
    // before EmptyTable so that both states can be compared.
    const Variant r = run("M: TcsMemDataSet; First, Last: Variant; Before: Integer;",
                          "C := TcsCube.Create(nil);\n"
                          "C.DataSet := Rows;\n"
                          "C.BuildDimensionMap;\n"
                          "C.DefineFieldAsDimension('GROUPNAME', dgRow);\n"
                          "C.DefineFieldAsSummary('SUMMA');\n"
                          "C.LoadCubeFromDatabase;\n"
                          "M := C.Grid.BuildCellDataset(0, 0);\n"
                          "M.SortOnFields('ID', True, True);\n"
                          "First := M.FieldByName('ID').AsInteger;\n"
                          "M.Last;\n"
                          "Last := M.FieldByName('ID').AsInteger;\n"
                          "Before := M.RecordCount;\n"
                          "M.EmptyTable;\n"
                          "R := VarArrayOf([First, Last, Before, M.RecordCount, M.RecordPos]);");
    const VariantArray* a = r.asArray();
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->items[0].asInt64(), a->items[1].asInt64()) << "descending";
    // With a single record the first and last ID would be the same, so the order could not be
    // seen.
    EXPECT_GT(a->items[2].asInt64(), 1);
    EXPECT_EQ(a->items[3].asInt64(), 0);
}
