/*
 * Checks the list of names offered to someone writing report expressions, and the checking of such
 * expressions before a report runs. Both work from the same report: its datasets, its dictionary
 * of variables and the registered function descriptions. An expression is refused with a position
 * and a message, while the tree keeps names that the report uses but nothing provides and marks
 * them as missing.
 */
#include "core/report/ReportDataTree.h"

#include "core/data/ReportFunctionDescriptions.h"
#include "core/report/Report.h"
#include "platform/db/ClientDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::report;

class ReportDataTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rows.addFieldDef("NAME", qx::db::FieldType::String, 30);
        rows.addFieldDef("SUMMA", qx::db::FieldType::Currency);
        rows.createDataSet();
        report.AddDataset(&ds);
        // The first entry has no value and serves as the category of the second, which is why
        // "Всего" is expected at level 2 of the tree.
        report.Dictionary = {{" Итоги", ""}, {"Всего", "1 + 2"}};
        // The part before the slash is the call's form and the part after it the explanation; the
        // tree joins them with a dash.
        frAddFunctionDesc("DATATREEPAD", "Строковые", "DATATREEPAD(<Строка>)/Дополняет строку.");
    }
    qx::db::ClientDataSet rows;
    TfrDBDataSet ds{"Q", &rows};
    TfrReport report;
};

namespace {

// Gives the first node with that caption, or null. The pointer leads into the vector passed in, so
// the tree must outlive it.
const DataTreeNode* nodeNamed(const std::vector<DataTreeNode>& tree, const std::string& caption) {
    auto it = std::find_if(tree.begin(), tree.end(), [&](const DataTreeNode& n) { return n.Caption == caption; });
    return it == tree.end() ? nullptr : &*it;
}

} // namespace

TEST_F(ReportDataTreeTest, AnUnknownNameOrFunctionIsRefusedAtItsPosition) {
    struct Case {
        const char* text;
        bool ok;
        int position;
        const char* message;
    };
    // Positions count characters from 1, and 0 goes with a good expression. "Q.SUMMA + " takes 10
    // characters, so the unknown name after it is at 11.
    const Case cases[] = {
        {"Q.\"NAME\"", true, 0, ""},
        {"SUM(Q.SUMMA) * 2 + [Всего]", true, 0, ""},
        {"[DATE]", true, 0, ""},
        {"DATATREEPAD(Q.NAME)", true, 0, ""},
        {"Q.SUMMA + Цена", false, 11, "Переменная \"Цена\" не определена"},
        {"Q.SUMMA + Q.GONE", false, 11, "Переменная \"Q.GONE\" не определена"},
        {"1 + NOSUCH(Q.NAME)", false, 5, "Функция <NOSUCH> не определена"},
    };
    for (const Case& c : cases) {
        const ExpressionCheck r = CheckExpression(report, c.text);
        EXPECT_EQ(r.Ok, c.ok) << c.text;
        EXPECT_EQ(r.Position, c.position) << c.text;
        EXPECT_EQ(r.Message, c.message) << c.text;
    }
    // A syntax error is refused as well, with the compiler's reason.
    EXPECT_FALSE(CheckExpression(report, "1 + (2").Ok);
    // In a memo's text the position counts from the start of the text.
    const ExpressionCheck memo = CheckMemoText(report, "Итого: [Q.\"SUMMA\"] и [Цена]");
    EXPECT_FALSE(memo.Ok);
    // Counted in characters, not UTF-8 bytes: "Итого: " takes 7, the bracketed field 11 more up to
    // 18, then " и " up to 21 and the bracket at 22, so the name begins at 23.
    EXPECT_EQ(memo.Position, 23);
    EXPECT_TRUE(CheckMemoText(report, "Итого: [Q.\"SUMMA\"]").Ok);
}

TEST_F(ReportDataTreeTest, TheTreeListsDataVariablesSystemNamesAndFunctionsAndMarksWhatIsGone) {
    TfrPage& p = report.AddPage();
    auto* band = p.Add<TfrBandView>("MasterData1");
    band->Type = BandType::MasterData;
    band->DataSetName = "Q";
    // The band and the dataset know no field GONE and no function LOSTFUNC; they get into the tree
    // because this memo uses them.
    p.Add<TfrMemoView>("Memo1")->Memo = {"[Q.\"NAME\"] [Q.\"GONE\"] [LOSTFUNC(1)]"};
    const auto tree = BuildDataTree(report);
    ASSERT_FALSE(tree.empty());
    EXPECT_EQ(tree.front().Caption, kDataTreeData);
    const DataTreeNode* name = nodeNamed(tree, "NAME");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->Text, "[Q.\"NAME\"]");
    EXPECT_EQ(name->Size, 30);
    EXPECT_FALSE(name->Missing);
    const DataTreeNode* gone = nodeNamed(tree, "GONE");
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->Missing);
    EXPECT_EQ(gone->Dataset, "Q");
    const DataTreeNode* lost = nodeNamed(tree, "LOSTFUNC");
    ASSERT_TRUE(lost);
    EXPECT_TRUE(lost->Missing);
    // Variables under their category, the system names, functions with their descriptions.
    const DataTreeNode* total = nodeNamed(tree, "Всего");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->Level, 2);
    EXPECT_EQ(nodeNamed(tree, "PAGE#")->Text, "[PAGE#]");
    const DataTreeNode* pad = nodeNamed(tree, "DATATREEPAD");
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->Description, "DATATREEPAD(<Строка>) - Дополняет строку.");
    EXPECT_FALSE(pad->Missing);
}
