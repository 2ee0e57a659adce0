/*
 * Checks how a cube is written to a file or a byte string and read back. Each test builds a cube
 * over the sales query in one order: data set, dimension map, field definitions, activation, then
 * saving. Loading returns the title given on saving and leaves the cube active without a data set.
 * Input that cannot be read ends in a CubeError, and the cube that was asked to load it stays
 * usable.
 */
#include "analysis/olap/CubeFile.h"
#include "analysis/olap/CubeLayout.h"
#include "analysis/olap/HierCube.h"
#include "CubeTestData.h"
#include "HostileCubeFiles.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace qx::olap;
using namespace cubetest;

class CubeFiles : public SalesDatabase {};

TEST_F(CubeFiles, ASavedCubeLoadsIntoTheSameMatrixWithoutItsSource) {
    auto sales = query(kSales);
    auto labels = query("SELECT Id, IdParent, FullName FROM Label ORDER BY Id");
    THierCube cube;
    cube.SetDataSet(sales.get());
    cube.BuildDimensionMap();
    cube.DefineFieldAsDimensionLookup("IDLABEL", TDimGroup::dgRow, "ID", "IDPARENT", "FULLNAME", labels.get(), {});
    cube.DefineFieldAsDimension("CLIENT", TDimGroup::dgCol);
    cube.DefineFieldAsDimensionRange("KOL", TDimGroup::dgPage, TTransformMethod::tmEqualRange, 2);
    cube.DefineFieldAsDimension("MONTHDOC", TDimGroup::dgCol)->SortType = TDimSortType::dsNameDesc;
    cube.DefineFieldAsSummary("SUMMA");
    cube.DefineKeyFields({"ID"});
    // Activation builds the cube from the definitions above, so it comes after them; the layout
    // and the file are both taken from that built state.
    cube.SetActive(true);
    CubeLayout saved(cube);
    qx::test::TempDir dir;
    const auto file = dir.path() / "sales.cub";
    cube.SaveToFile(file, "Продажи за квартал");

    THierCube loaded;
    EXPECT_EQ(loaded.LoadFromFile(file), "Продажи за квартал");
    EXPECT_TRUE(loaded.Active());
    EXPECT_EQ(loaded.DataSet(), nullptr);
    CubeLayout again(loaded);
    EXPECT_EQ(matrixOf(again), matrixOf(saved));
    EXPECT_EQ(again.Pages().size(), 1u);
    EXPECT_EQ(loaded.KeyFields(), std::vector<std::string>{"ID"});
    // The loaded cube has no data set to ask, so the facts of a cell have to come out of the file
    // as well as the totals.
    EXPECT_EQ(again.BuildCellDataset(0, 0)->recordCount(), saved.BuildCellDataset(0, 0)->recordCount());
    EXPECT_EQ(loaded.DimensionMap().FindField("MONTHDOC")->SortType, TDimSortType::dsNameDesc);
}

TEST_F(CubeFiles, ADamagedOrForeignFileIsRefusedAndTheCubeKept) {
    auto sales = query(kSales);
    THierCube cube;
    cube.SetDataSet(sales.get());
    cube.BuildDimensionMap();
    cube.DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
    cube.DefineFieldAsSummary("SUMMA");
    cube.SetActive(true);
    const std::string bytes = cube.SaveToBytes("x");

    THierCube target;
    target.SetDataSet(sales.get());
    target.BuildDimensionMap();
    target.DefineFieldAsDimension("MONTHDOC", TDimGroup::dgRow);
    target.SetActive(true);
    std::string flipped = bytes;
    // XOR with a nonzero mask is sure to change the byte, and the length stays right, so this
    // damage shows in the content alone.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x5A);
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 7), bytes.substr(0, 10), flipped,
                                   std::string("PK\x03\x04 not a cube at all"), std::string()}) {
        try {
            target.LoadFromBytes(bad);
            ADD_FAILURE() << "loaded";
        } catch (const CubeError& e) {
            EXPECT_STREQ(e.what(), "Неверный формат файла куба");
        }
        // The saved cube has CLIENT as its first dimension and the target has MONTHDOC, so
        // MONTHDOC after a refusal shows that the definitions were not replaced halfway.
        EXPECT_EQ(target.Data()->Dimensions.at(0).Def.FieldName, "MONTHDOC");
    }
    EXPECT_THROW(THierCube().SaveToBytes("inactive"), CubeError);
}

// A few bytes that claim gigabytes are refused before anything is made for
// the claim: 31 bytes whose header says 4 GiB unpacked (once allocated and
// zeroed before inflating), and 40 that hold 3·10^9 facts of no column and
// no dimension (once laid out into 2.9 GB and std::bad_alloc). The reader
// answers with its own error inside a child whose memory is capped, and the
// cube goes on to load a good file; a few such facts still load.
TEST_F(CubeFiles, AFileClaimingMoreThanItHoldsIsRefusedWithinABudget) {
    auto sales = query(kSales);
    THierCube cube;
    cube.SetDataSet(sales.get());
    cube.BuildDimensionMap();
    cube.DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
    cube.DefineFieldAsSummary("SUMMA");
    cube.SetActive(true);
    const std::string good = cube.SaveToBytes("хороший");
    const std::string claim = cubeClaimingFourGiB();
    const std::string facts = cubeOfEmptyFacts(3'000'000'000u);
    const std::string attributes = cubeOfMemberAttributes(10'200'000u);
    EXPECT_EQ(claim.size(), 31u);
    EXPECT_LE(facts.size(), 48u);
    EXPECT_LE(attributes.size(), 100'000u);
    THierCube reference;
    reference.LoadFromBytes(good);
    const std::string rows = std::to_string(CubeLayout(reference).DataRowCount());
    for (const std::string* bad : {&claim, &facts, &attributes}) {
        // The child hands its findings back as one text and the assertions stay outside it. An
        // exception other than CubeError, such as std::bad_alloc, is not turned into text by the
        // catch below.
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            THierCube target;
            std::string said;
            try {
                target.LoadFromBytes(*bad);
                // Laying out is inside the try as well: a claim that got through loading would
                // still have to pay for its layout under the memory cap.
                CubeLayout layout(target);
                said = "loaded " + std::to_string(layout.DataRowCount());
            } catch (const CubeError& e) {
                said = e.what();
            }
            // The same target takes the good bytes after the refusal, so the text reads: error,
            // bar, title, row count.
            said += "|" + target.LoadFromBytes(good);
            return said + " " + std::to_string(CubeLayout(target).DataRowCount());
        });
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        EXPECT_EQ(o.text, "Неверный формат файла куба|хороший " + rows);
    }
    // The same two generators with small counts give files that load, so the refusals above depend
    // on the size claimed and not on the shape.
    THierCube fewAttributes;
    fewAttributes.LoadFromBytes(cubeOfMemberAttributes(3));
    THierCube few;
    few.LoadFromBytes(cubeOfEmptyFacts(5));
    EXPECT_EQ(few.Data()->FactCount, 5u);
}
