/*
 * Checks the laid-out matrix of a cube against figures worked out independently: GROUP BY queries
 * on the same sales, or small tables whose results can be checked by hand. A THierCube holds the
 * definitions and the built data; a CubeLayout over it places dimensions on rows, columns and
 * pages and answers for cells, lines and nodes. Definitions take effect when the cube is
 * activated, and edits to the summary settings of a layout are followed by Changed(). Several
 * layouts can stand over one cube, which the tests use to compare them.
 */
#include "analysis/olap/CubeLayout.h"
#include "analysis/olap/HierCube.h"
#include "CubeTestData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qx::olap;
using namespace cubetest;

namespace {

// Sum and count of the rows' sums, visible as two values per column.
void showSumAndCount(CubeLayout& l, const std::string& field) {
    TSummaryInfo* s = l.SummarySettings().FindFieldName(field);
    // A failed ASSERT leaves this helper but not the test that called it; the callers then notice
    // through their SlotCount checks or the cell values.
    ASSERT_NE(s, nullptr);
    // A value gets a column slot when both its function and its subfunction are visible. The sum
    // already is, so adding function 1, the count, makes two slots.
    s->Functions(1).Visible = true;
    s->Functions(1).SubFunctions(0).Visible = true;
    // The settings were edited behind the layout's back, so it has to be told before slots or
    // cells are read.
    l.Changed();
}

} // namespace

// Fixture with one active cube: groups and clients on rows, months on columns, and SUMMA as the
// total. Tests that change the cube do so on their own instance, since SetUp builds it anew for
// each test.
class CubeOverSales : public SalesDatabase {
protected:
    void SetUp() override {
        sales = query(kSales);
        cube.SetDataSet(sales.get());
        ASSERT_TRUE(cube.BuildDimensionMap());
        ASSERT_NE(cube.DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow), nullptr);
        ASSERT_NE(cube.DefineFieldAsDimension("CLIENT", TDimGroup::dgRow), nullptr);
        ASSERT_NE(cube.DefineFieldAsDimension("MONTHDOC", TDimGroup::dgCol), nullptr);
        ASSERT_NE(cube.DefineFieldAsSummary("SUMMA"), nullptr);
        // The key field is what BuildCellKeyDataset later returns as its single column.
        cube.DefineKeyFields({"ID"});
        cube.SetActive(true);
    }

    // Sum and count per combination of the grouped columns, by the members' captions.
    std::map<std::vector<std::string>, std::pair<Currency, int64_t>> groupBy(const std::vector<std::string>& columns) {
        std::string list;
        for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
        const std::string sql = "SELECT " + (list.empty() ? "" : list + ", ") + "SUM(Summa), COUNT(Summa) FROM (" +
                                kSales + ") s" + (list.empty() ? "" : " GROUP BY " + list);
        auto q = query(sql);
        std::map<std::vector<std::string>, std::pair<Currency, int64_t>> out;
        for (q->first(); !q->eof(); q->next()) {
            std::vector<std::string> key;
            // MemberText turns a field value into the text the cube uses as a caption, so keys
            // built here can be compared with MemberCaption.
            for (size_t i = 0; i < columns.size(); ++i) key.push_back(MemberText(q->field(static_cast<int>(i)).value()));
            // The two aggregates follow the grouped columns, so their positions are columns.size()
            // and the one after it.
            out[key] = {q->field(static_cast<int>(columns.size())).value().toMoney(),
                        q->field(static_cast<int>(columns.size()) + 1).asLargeInt()};
        }
        return out;
    }

    // Declared before the cube, which is given a plain pointer to it: members are destroyed in
    // reverse order, so the data set outlives the cube.
    std::unique_ptr<qx::db::ClientDataSet> sales;
    THierCube cube;
};

TEST_F(CubeOverSales, EveryCellSubtotalAndTheGrandTotalEqualAGroupByOfTheQuery) {
    CubeLayout l(cube);
    showSumAndCount(l, "SUMMA");
    ASSERT_EQ(l.SlotCount(), 2);
    const std::vector<std::string> rowCols{"GROUPNAME", "CLIENT"}, colCols{"MONTHDOC"};
    std::map<std::vector<std::string>, std::map<std::vector<std::string>, std::pair<Currency, int64_t>>> expected;
    // A subtotal drops the inner dimensions of an axis first, so prefixes of each axis are enough:
    // 0 to 2 row columns by 0 to 1 month columns, six groupings in all. CLIENT without GROUPNAME
    // never occurs.
    for (size_t r = 0; r <= rowCols.size(); ++r)
        for (size_t c = 0; c <= colCols.size(); ++c) {
            std::vector<std::string> cols(rowCols.begin(), rowCols.begin() + static_cast<std::ptrdiff_t>(r));
            cols.insert(cols.end(), colCols.begin(), colCols.begin() + static_cast<std::ptrdiff_t>(c));
            expected[cols] = groupBy(cols);
        }
    // Counts the compared cells, so that loops running over an empty matrix cannot pass for
    // success.
    int checked = 0;
    for (int row = 0; row < l.DataRowCount(); ++row)
        for (int colLine = 0; colLine < l.LineCount(CubeAxis::Columns); ++colLine) {
            const CellAddress a = l.Address(row, colLine * 2);
            std::vector<std::string> cols, key;
            const std::vector<std::string> names{"GROUPNAME", "CLIENT", "MONTHDOC"};
            for (size_t i = 0; i < a.Members.size(); ++i)
                if (a.Members[i] >= 0) {
                    cols.push_back(names[i]);
                    key.push_back(l.MemberCaption(a.Dimensions[i], a.Members[i]));
                }
            const auto& byKey = expected.at(cols);
            auto it = byKey.find(key);
            ASSERT_NE(it, byKey.end()) << row << "/" << colLine;
            const Value sum = l.AggregateValue(row, colLine * 2), count = l.AggregateValue(row, colLine * 2 + 1);
            ASSERT_TRUE(sum.asMoney()) << "money sums stay exact";
            EXPECT_EQ(*sum.asMoney(), it->second.first) << row << "/" << colLine;
            EXPECT_EQ(count.asInt64(), it->second.second) << row << "/" << colLine;
            ++checked;
        }
    // 3 groups x 4 clients of each, their subtotals and the grand total, by 3 months and their total.
    EXPECT_GT(checked, 40);
    EXPECT_EQ(l.LineCaption(CubeAxis::Rows, l.DataRowCount() - 1), "Общий итог");
}

// Takes the first two rows and the last one, in the first and the last column, so both detailed
// cells and totals are covered.
TEST_F(CubeOverSales, ACellsFactsAreThatCellsRows) {
    CubeLayout l(cube);
    for (int row : {0, 1, l.DataRowCount() - 1})
        for (int col : {0, l.DataColCount() - 1}) {
            const CellAddress a = l.Address(row, col);
            std::string where;
            qx::db::Params params;
            const std::vector<std::string> names{"GROUPNAME", "CLIENT", "MONTHDOC"};
            for (size_t i = 0; i < a.Members.size(); ++i) {
                // A dimension that the cell totals over sets no condition; the grand total
                // therefore has no WHERE and must return all the facts.
                if (a.Members[i] < 0) continue;
                where += (where.empty() ? " WHERE " : " AND ") + names[i] + " = :P" + std::to_string(i);
                // The member's own value is bound, not its caption, so the comparison in SQL keeps
                // the type of the field.
                params.set("P" + std::to_string(i),
                           l.Data()->Dimensions[static_cast<size_t>(a.Dimensions[i])].Members[static_cast<size_t>(a.Members[i])].Value);
            }
            auto q = std::make_unique<qx::db::ClientDataSet>(source);
            q->setSql(std::string("SELECT Id FROM (") + kSales + ") s" + where + " ORDER BY Id");
            for (const auto& p : params.items()) q->setParam(p.name, p.value);
            q->open();
            std::vector<int64_t> ids;
            for (q->first(); !q->eof(); q->next()) ids.push_back(q->field(0).asLargeInt());
            auto cell = l.BuildCellDataset(row, col);
            std::vector<int64_t> cellIds;
            for (cell->first(); !cell->eof(); cell->next()) cellIds.push_back((*cell)["ID"].asLargeInt());
            // The query is ordered by Id but the order of the facts in a cell is not what is
            // tested, so they are sorted before comparing.
            std::sort(cellIds.begin(), cellIds.end());
            EXPECT_EQ(cellIds, ids) << row << "/" << col;
            auto keys = l.BuildCellKeyDataset(row, col);
            EXPECT_EQ(keys->fieldCount(), 1);
            EXPECT_EQ(keys->recordCount(), static_cast<int>(ids.size()));
        }
}

TEST_F(CubeOverSales, GroupsCloseAndOpenWithoutReadingTheSourceAgain) {
    CubeLayout l(cube);
    const int open = l.DataRowCount();
    // The first group: its clients, then its subtotal.
    const AxisLine first = l.Line(CubeAxis::Rows, 0);
    // Node 0 is the root of an axis, so a parent above 0 proves that the first line is a client
    // inside a group and not a group itself.
    const int group = l.NodeParent(CubeAxis::Rows, first.Node);
    ASSERT_GT(group, 0);
    const int clients = static_cast<int>(l.NodeChildren(CubeAxis::Rows, group).size());
    l.SetNodeOpen(CubeAxis::Rows, group, false);
    // The open group takes one line per client and one for its subtotal; closed, it takes one line
    // in all. With four clients five lines become one, so the count falls by the number of
    // clients.
    EXPECT_EQ(l.DataRowCount(), open - clients);
    EXPECT_EQ(l.Line(CubeAxis::Rows, 0).Node, group);
    // The remaining line stands for the group's node itself and is not marked as a total line,
    // although its values are the group's totals.
    EXPECT_FALSE(l.Line(CubeAxis::Rows, 0).Total);
    EXPECT_EQ(l.LineMembers(CubeAxis::Rows, 0)[1], -1) << "a closed group totals its clients";
    l.SetAllOpen(CubeAxis::Rows, false);
    EXPECT_EQ(l.DataRowCount(), 5) << "the four groups of the items and the grand total";
    l.SetAllOpen(CubeAxis::Rows, true);
    EXPECT_EQ(l.DataRowCount(), open);

    // Moving the clients to the columns lays the same facts out anew.
    sales->close();
    const int clientDim = l.Data()->DimensionIndex("CLIENT");
    l.MoveDimension(clientDim, TDimGroup::dgCol, 0);
    EXPECT_EQ(l.Columns().front(), clientDim);
    EXPECT_EQ(l.Rows().size(), 1u);
    // The last row and column hold the grand total, which cannot depend on where dimensions are
    // placed. The second layout starts from the cube's own placement, with the clients still on
    // rows.
    EXPECT_EQ(l.CellValue(l.DataRowCount() - 1, l.DataColCount() - 1),
              [&] {
                  CubeLayout whole(cube);
                  return whole.CellValue(whole.DataRowCount() - 1, whole.DataColCount() - 1);
              }());
}

TEST_F(CubeOverSales, APageFilterLeavesTheHiddenMembersFactsOut) {
    CubeLayout l(cube);
    const int month = l.Data()->DimensionIndex("MONTHDOC");
    l.MoveDimension(month, TDimGroup::dgPage);
    // With no dimension left on the columns there is one column line, the total, which is why
    // column 0 is read below.
    ASSERT_EQ(l.LineCount(CubeAxis::Columns), 1);
    const auto& members = l.Data()->Dimensions[static_cast<size_t>(month)].Members;
    for (size_t m = 0; m < members.size(); ++m)
        if (members[m].Caption != "2") l.SetMemberShown(month, static_cast<int>(m), false);
    EXPECT_TRUE(l.Filtered(month));
    auto q = query(std::string("SELECT SUM(Summa) FROM (") + kSales + ") s WHERE MONTHDOC = 2");
    EXPECT_EQ(*l.AggregateValue(l.DataRowCount() - 1, 0).asMoney(), q->field(0).value().toMoney());
}

TEST_F(CubeOverSales, TheStateTextKeepsPlacementFiltersAndClosedGroups) {
    CubeLayout l(cube);
    showSumAndCount(l, "SUMMA");
    const int month = l.Data()->DimensionIndex("MONTHDOC");
    l.MoveDimension(month, TDimGroup::dgPage);
    l.SetMemberShown(month, 0, false);
    // The first child of the root is the first group. It is closed after the month has moved, so
    // the state is saved with all three changes in force.
    l.SetNodeOpen(CubeAxis::Rows, l.NodeChildren(CubeAxis::Rows, 0).at(0), false);
    const std::string state = l.SaveState();
    CubeLayout other(cube);
    other.LoadState(state);
    // The second layout starts from the cube's defaults, so it can only match by taking placement,
    // filter, closed group and visible functions from the text.
    EXPECT_EQ(matrixOf(other), matrixOf(l));
    EXPECT_EQ(other.Pages(), l.Pages());
    EXPECT_EQ(other.SlotCount(), 2);
    EXPECT_THROW(other.LoadState("not a state"), CubeError);
}

TEST_F(CubeOverSales, ACalculatedTotalWorksOutItsFormulaPerCell) {
    // The formula below names the total by its display name and not by SUMMA. The name is set in
    // the dimension map before rebuilding and again in the settings of the layout.
    cube.DimensionMap().FindField("SUMMA")->DisplayName = "Продажи";
    cube.SetActive(true);
    CubeLayout l(cube);
    l.SummarySettings().FindFieldName("SUMMA")->DisplayName = "Продажи";
    // The formula divides sum by count although the count has no visible column: two slots are
    // expected, the sum and the calculated total.
    l.SummarySettings().AddSummary("Средняя", "\"Продажи\".\"Сумма\" / \"Продажи\".\"Количество\"");
    l.Changed();
    ASSERT_EQ(l.SlotCount(), 2);
    for (int row = 0; row < l.DataRowCount(); ++row) {
        // The last column line is the total over the months; its two slots are the sum and, right
        // after it, the calculated value. The number of facts in the cell serves as the
        // independent count.
        const double sum = l.AggregateValue(row, l.DataColCount() - 2).asNumber();
        const auto facts = l.CellFacts(row, l.DataColCount() - 2).size();
        EXPECT_NEAR(l.CellValue(row, l.DataColCount() - 1).asNumber(), sum / static_cast<double>(facts), 1e-9);
    }
    EXPECT_THROW(l.SummarySettings().Items(1).Functions(1), CubeError) << "a calculated total has one function";
}

TEST_F(CubeOverSales, ACancelledBuildKeepsThePreviousCube) {
    CubeLayout l(cube);
    const auto before = matrixOf(l);
    std::vector<size_t> seen;
    cube.OnProgress = [&](size_t done, size_t total) {
        seen.push_back(done);
        EXPECT_EQ(total, 200u);
        // Returning false asks the build to stop. The single 0 expected in seen shows that the
        // first report comes before any progress and that none follows the refusal.
        return false;
    };
    // The added dimension would change the cube if the build went through, so an unchanged matrix
    // shows that the old data was kept whole and that the layout over it still works.
    cube.DefineFieldAsDimension("IDLABEL", TDimGroup::dgCol);
    EXPECT_THROW(cube.SetActive(true), CubeBuildCancelled);
    EXPECT_EQ(seen, std::vector<size_t>{0});
    EXPECT_TRUE(cube.Active());
    EXPECT_EQ(matrixOf(l), before);
}

TEST_F(CubeOverSales, ALookupWithParentsBuildsLevelsAndAMissingValueIsSkippedOrRaises) {
    // Item 31 is left out of the lookup while the sales still refer to it; by default such facts
    // are skipped, so the total further down is compared with a query that excludes them.
    auto labels = query("SELECT Id, IdParent, FullName FROM Label WHERE Id <> 31 ORDER BY Id");
    THierCube c;
    c.SetDataSet(sales.get());
    c.BuildDimensionMap();
    c.DefineFieldAsDimensionLookup("IDLABEL", TDimGroup::dgRow, "ID", "IDPARENT", "FULLNAME", labels.get(), {});
    c.DefineFieldAsSummary("SUMMA");
    c.SetActive(true);
    const CubeDimension& dim = c.Data()->Dimensions[0];
    EXPECT_EQ(dim.Levels, 3) << "group, subgroup, item";
    CubeLayout l(c);
    ASSERT_EQ(l.Levels(CubeAxis::Rows).size(), 3u);
    std::vector<std::string> groups;
    for (int n : l.NodeChildren(CubeAxis::Rows, 0)) groups.push_back(l.MemberCaption(0, l.NodeMember(CubeAxis::Rows, n)));
    EXPECT_EQ(groups, (std::vector<std::string>{"Молочные", "Хлебные"})) << "Овощи hold only the missing item";
    auto q = query("SELECT SUM(Summa) FROM Doc WHERE IdLabel <> 31");
    EXPECT_EQ(*l.AggregateValue(l.DataRowCount() - 1, 0).asMoney(), q->field(0).value().toMoney());
    auto dairy = query("SELECT SUM(Summa) FROM Doc WHERE IdLabel IN (11, 12, 13)");
    const int dairyNode = l.NodeChildren(CubeAxis::Rows, 0)[0];
    // Closing the first group puts its own total on row 0, where it is compared with the sum of
    // its items 11, 12 and 13.
    l.SetNodeOpen(CubeAxis::Rows, dairyNode, false);
    EXPECT_EQ(*l.AggregateValue(0, 0).asMoney(), dairy->field(0).value().toMoney());

    // The same cube is built again with the other setting, and now the missing value raises an
    // error that quotes it.
    c.LookupHasntTheValue = TLookupHasntTheValue::lvException;
    try {
        c.SetActive(true);
        ADD_FAILURE() << "built";
    } catch (const CubeError& e) {
        EXPECT_NE(std::string(e.what()).find("\"31\""), std::string::npos) << e.what();
    }
}

TEST(CubeRanges, EqualDensityAndEqualRangeOfOneToTen) {
    std::vector<std::vector<Value>> rows;
    // V and W carry the same numbers: V is cut into intervals and W is summed and counted.
    for (int i = 1; i <= 10; ++i) rows.push_back({Value(i), Value("n" + std::to_string(i)), Value(i)});
    // One entry per field: the totals come from a copy of the values.
    auto t = memoryTable({{"V", FieldType::Integer}, {"NAME", FieldType::String, 10}, {"W", FieldType::Integer}}, rows);
    // Equal density splits ten values into 3, 3 and 4. Equal range cuts the span from 1 to 10 into
    // steps of (10 - 1) / 3 = 3, with bounds 1, 4, 7 and 10. A value on an inner bound belongs to
    // the interval that starts there, so 4 counts in "4 - 7", and 10 stays in the last one; the
    // counts are 3, 3 and 4 again.
    for (auto [method, captions] :
         {std::pair{TTransformMethod::tmEqualDensity, std::vector<std::string>{"1 - 3", "4 - 6", "7 - 10"}},
          std::pair{TTransformMethod::tmEqualRange, std::vector<std::string>{"1 - 4", "4 - 7", "7 - 10"}}}) {
        THierCube c;
        c.SetDataSet(t.get());
        c.BuildDimensionMap();
        c.DefineFieldAsDimensionRange("V", TDimGroup::dgRow, method, 3);
        c.DefineFieldAsSummary("W");
        c.SetActive(true);
        CubeLayout l(c);
        l.SummarySettings().Items(0).Functions(1).Visible = true;
        l.SummarySettings().Items(0).Functions(1).SubFunctions(0).Visible = true;
        l.Changed();
        std::vector<std::string> got;
        std::vector<int64_t> counts;
        // The last row is the grand total and is not an interval, so it is left out.
        for (int r = 0; r + 1 < l.DataRowCount(); ++r) {
            got.push_back(l.LineCaption(CubeAxis::Rows, r));
            counts.push_back(l.AggregateValue(r, 1).asInt64());
        }
        EXPECT_EQ(got, captions);
        EXPECT_EQ(counts, (std::vector<int64_t>{3, 3, 4}));
    }
    THierCube c;
    c.SetDataSet(t.get());
    c.BuildDimensionMap();
    try {
        // A text field is refused when the range is defined, without waiting for activation.
        c.DefineFieldAsDimensionRange("NAME", TDimGroup::dgRow, TTransformMethod::tmEqualRange, 3);
        ADD_FAILURE() << "defined";
    } catch (const CubeError& e) {
        EXPECT_STREQ(e.what(), "Поле NAME не числовое: интервалы не строятся");
    }
}

// The matrix
//      x  y  z
//   a  1  3  3
//   b  4  2  6
TEST(CubeSubFunctions, DerivedValuesOfATwoByThreeMatrix) {
    auto t = memoryTable({{"R", FieldType::String, 5}, {"C", FieldType::String, 5}, {"V", FieldType::Float}},
                         {{Value("a"), Value("x"), Value(1.0)}, {Value("a"), Value("y"), Value(3.0)},
                          {Value("a"), Value("z"), Value(3.0)}, {Value("b"), Value("x"), Value(4.0)},
                          {Value("b"), Value("y"), Value(2.0)}, {Value("b"), Value("z"), Value(6.0)}});
    THierCube c;
    c.SetDataSet(t.get());
    c.BuildDimensionMap();
    c.DefineFieldAsDimension("R", TDimGroup::dgRow);
    c.DefineFieldAsDimension("C", TDimGroup::dgCol);
    c.DefineFieldAsSummary("V");
    c.SetActive(true);
    CubeLayout l(c);
    TFunctionInfo& sum = l.SummarySettings().Items(0).Functions(0);
    for (int k = 0; k <= 10; ++k) sum.SubFunctions(k).Visible = true;
    // The layout asks for a calculator by subfunction index: 9 gets one and serves as sstCustom1,
    // while 10, sstCustom2, gets an empty answer and so has no values.
    l.OnGetSubFunctionCalculator = [](int index) -> SubFunctionCalculator {
        if (index != 9) return {};
        return [](const SubFunctionArgs& a) { return a.Value(a.Row, a.Col - 1); };  // the cell to the left
    };
    l.Changed();
    ASSERT_EQ(l.SlotCount(), 11);
    auto at = [&](int row, int col, TSubFunction k) {
        // Each column line is a block of eleven slots, and the number of the subfunction is its
        // place in the block: column y with slot 3 is data column 1 * 11 + 3 = 14.
        const Value v = l.CellValue(row, col * 11 + static_cast<int>(k));
        return v.isEmpty() ? std::optional<double>() : std::optional<double>(v.asNumber());
    };
    using S = TSubFunction;
    // Rows a, b, total; columns x, y, z, total.
    EXPECT_EQ(at(0, 1, S::sstValue), 3.0);
    // Row a holds 1, 3, 3 and the largest value ranks first. The two threes share rank 1, and the
    // 1 comes third, not second, because ties use up places.
    EXPECT_EQ(at(0, 1, S::sstRankByRow), 1.0) << "ties share a rank";
    EXPECT_EQ(at(0, 2, S::sstRankByRow), 1.0);
    EXPECT_EQ(at(0, 0, S::sstRankByRow), 3.0);
    EXPECT_EQ(at(1, 1, S::sstRankByCol), 2.0);
    // By row the divisor is the row's total, 3 of 1 + 3 + 3 = 7; by column it is the column's, 3
    // of 3 + 2 = 5, or 60 percent.
    EXPECT_NEAR(*at(0, 1, S::sstPercentByRow), 300.0 / 7, 1e-9);
    EXPECT_EQ(at(0, 1, S::sstPercentByCol), 60.0);
    // Comparing by row means with the row above in the same column: b less a in y is 2 - 3 = -1.
    // Comparing by column means with the column to the left: y less x in a is 3 - 1 = 2. The first
    // row and the first column have nothing before them and stay empty.
    EXPECT_EQ(at(1, 1, S::sstCompareWithPrevByRow), -1.0);
    EXPECT_EQ(at(0, 1, S::sstCompareWithPrevByRow), std::nullopt);
    EXPECT_EQ(at(0, 1, S::sstCompareWithPrevByCol), 2.0);
    EXPECT_EQ(at(0, 0, S::sstCompareWithPrevByCol), std::nullopt);
    // The running sum by row goes along the row, 1 + 3 + 3 = 7 in a, and by column down the
    // column, 1 + 4 = 5 in x. This is the other way round from the comparisons above, where by row
    // steps between rows.
    EXPECT_EQ(at(0, 2, S::sstCumulativeSumByRow), 7.0);
    EXPECT_EQ(at(1, 1, S::sstCumulativeSumByRow), 6.0);
    EXPECT_EQ(at(1, 0, S::sstCumulativeSumByCol), 5.0);
    EXPECT_EQ(at(2, 3, S::sstPercentByCol), 100.0) << "the grand total of its column";
    EXPECT_EQ(at(1, 2, S::sstCustom1), 2.0);
    // In the first column the calculator asks for column -1, and the answer is an empty value, not
    // an error.
    EXPECT_EQ(at(1, 0, S::sstCustom1), std::nullopt);
    EXPECT_EQ(at(1, 0, S::sstCustom2), std::nullopt) << "no calculator, no value";
}

TEST(CubeSubFunctions, APercentOfAZeroTotalLeavesTheCellEmpty) {
    auto t = memoryTable({{"R", FieldType::String, 5}, {"V", FieldType::Float}},
                         {{Value("a"), Value(2.0)}, {Value("b"), Value(-2.0)}});
    THierCube c;
    c.SetDataSet(t.get());
    c.BuildDimensionMap();
    c.DefineFieldAsDimension("R", TDimGroup::dgRow);
    c.DefineFieldAsSummary("V");
    c.SetActive(true);
    CubeLayout l(c);
    // The two rows add up to 2 - 2 = 0, so a share of the total would divide by zero. Slot 1 is
    // this percentage, after the plain sum in slot 0.
    l.SummarySettings().Items(0).Functions(0).SubFunctions(4).Visible = true;
    l.Changed();
    EXPECT_TRUE(l.CellValue(0, 1).isEmpty());
}

TEST(CubeMembers, OrderBySourceNameAndComparer) {
    auto t = memoryTable({{"N", FieldType::String, 10}, {"V", FieldType::Integer}},
                         {{Value("b"), Value(1)}, {Value("c"), Value(1)}, {Value("a"), Value(1)}});
    THierCube c;
    c.SetDataSet(t.get());
    c.BuildDimensionMap();
    TDimSum* dim = c.DefineFieldAsDimension("N", TDimGroup::dgRow);
    c.DefineFieldAsSummary("V");
    c.SetActive(true);
    CubeLayout l(c);
    auto captions = [&] {
        std::vector<std::string> out;
        for (int r = 0; r < l.DataRowCount(); ++r) out.push_back(l.LineCaption(CubeAxis::Rows, r));
        return out;
    };
    // Without a sort type the members keep the order in which the source first gives them.
    EXPECT_EQ(captions(), (std::vector<std::string>{"b", "c", "a", "Общий итог"}));
    for (auto [sort, ta, expected] :
         {std::tuple{TDimSortType::dsNameAsc, TTotalAppearance::taFirst, std::vector<std::string>{"Общий итог", "a", "b", "c"}},
          std::tuple{TDimSortType::dsNameDesc, TTotalAppearance::taInvisible, std::vector<std::string>{"c", "b", "a"}},
          std::tuple{TDimSortType::dsCustom, TTotalAppearance::taLast, std::vector<std::string>{"c", "a", "b", "Общий итог"}}}) {
        dim->SortType = sort;
        dim->TotalAppearance = ta;
        // The weights put c before a before b, an order that no sort by name gives. The comparer
        // is set in the first two passes as well, where the order by name shows that it is not
        // consulted.
        l.OnCompareDimensionMembers = [](const CubeDimension& d, int a, int b) {
            auto weight = [&](int m) { return d.Members[static_cast<size_t>(m)].Caption == "c" ? 0 : d.Members[static_cast<size_t>(m)].Caption == "a" ? 1 : 2; };
            return weight(a) - weight(b);
        };
        // Sort order and place of the total are taken up from the dimension map by this call
        // alone; the cube is not activated again, and the layout made before the loop shows the
        // change.
        c.DimensionMapChanged();
        EXPECT_EQ(captions(), expected);
    }
}

TEST_F(CubeOverSales, ACompositeDimensionAndACustomFunction) {
    auto labels = query("SELECT Id, FullName FROM Label");
    THierCube c;
    c.SetDataSet(sales.get());
    c.BuildDimensionMap();
    // A composite dimension makes one member of each pair of client and item that occurs, with the
    // caption "client, item". Parts are added one by one, and a part naming an unknown field gives
    // a null pointer and adds nothing the row count below would show.
    TDimSum* both = c.DefineCompositeDimension("Клиент и товар", TDimGroup::dgRow);
    ASSERT_NE(c.DefineCompositeMember(both, "CLIENT"), nullptr);
    ASSERT_NE(c.DefineCompositeMemberLookup(both, "IDLABEL", labels.get(), "ID", "FULLNAME"), nullptr);
    EXPECT_EQ(c.DefineCompositeMember(both, "NO_SUCH_FIELD"), nullptr);
    c.DefineFieldAsSummary("SUMMA");
    c.SetActive(true);
    CubeLayout l(c);
    TFunctionDef& custom = l.FunctionDefs().Add();
    EXPECT_EQ(custom.FunctionType, TFunction::stCustom1);
    // Returns ten times the number of values, so a cell can be checked against COUNT(*) of its
    // pair.
    custom.Calculate = [](std::span<const double> values) -> std::optional<double> { return static_cast<double>(values.size()) * 10; };
    TSummaryInfo& s = l.SummarySettings().Items(0);
    // The built-in functions take positions 0 to 10, so the first custom one is at 11; like them
    // it needs its function and subfunction visible.
    s.Functions(11).Visible = true;
    s.Functions(11).SubFunctions(0).Visible = true;
    l.Changed();
    ASSERT_EQ(l.SlotCount(), 2);
    auto q = query(std::string("SELECT CLIENT, l.FullName, COUNT(*) FROM (") + kSales +
                   ") s JOIN Label l ON l.Id = s.IdLabel GROUP BY 1, 2");
    // One row for each pair found by the query, and one for the grand total.
    EXPECT_EQ(l.DataRowCount(), q->recordCount() + 1);
    for (int r = 0; r + 1 < l.DataRowCount(); ++r) {
        const std::string caption = l.LineCaption(CubeAxis::Rows, r);
        bool found = false;
        for (q->first(); !q->eof(); q->next())
            if (q->field(0).asString() + ", " + q->field(1).asString() == caption) {
                found = true;
                EXPECT_EQ(l.CellValue(r, 1).asNumber(), 10.0 * static_cast<double>(q->field(2).asLargeInt())) << caption;
            }
        EXPECT_TRUE(found) << caption;
    }
    // Four more fill the five custom slots, so the next call has to throw.
    for (int i = 0; i < 4; ++i) l.FunctionDefs().Add();
    EXPECT_THROW(l.FunctionDefs().Add(), CubeError) << "five custom slots";
}
