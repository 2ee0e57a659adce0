// The budget reference set: its definitions, tables, indexes and trigger,
// made once however often the installer runs.

#include "bookkeeping/BudgetSpr.h"

#include "documents/DocumentsFixture.h"
#include "references/ReferenceSets.h"
#include "references/ReferenceSetChecks.h"
#include "references/ShopAnyTableSprInfo.h"

#include <gtest/gtest.h>

namespace {

class BudgetSprTest : public DocumentsFixture {
protected:
    static int64_t count(const std::string& sql) { return value(sql).asInt64(); }
    // What the installer made, as counts of the catalogue and definitions.
    static std::vector<int64_t> made() {
        return {count("select count(*) from rdb$relations where rdb$relation_name starting with 'BUD_'"),
                count("select count(*) from rdb$indices where rdb$index_name in ('BUD_OPER_IDMAIN', 'BUD_OPER_IDBUDGET')"),
                count("select count(*) from rdb$triggers where rdb$trigger_name = 'MAIN_AU_BUDOPER'"),
                count("select count(*) from DefineSprInAnyTable where TableName starting with 'BUD_'"),
                count("select count(*) from DefineSprFields f join DefineSprInAnyTable t on t.Id = f.IdTypeSpr "
                      "where f.TableName = 'ANYTABLE' and t.TableName starting with 'BUD_'")};
    }
};

TEST_F(BudgetSprTest, TheReferenceSetItemInstallsOnceAndTheSecondRunMakesNothing) {
    InstallBudgetReferenceSet();
    ASSERT_TRUE(ReferenceSetItemRegistered("itemSystemSprBudget"));
    const TReferenceSetInstaller* item = nullptr;
    for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor("ANYTABLE", *shop))
        if (i->ItemName == "itemSystemSprBudget") item = i;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption, "Формирование записей для бюджетирования");
    item->Install(*shop);

    const std::vector<int64_t> first = made();
    EXPECT_EQ(first, (std::vector<int64_t>{7, 2, 1, 7, 34}));
    EXPECT_EQ(value("select ISSTATUSASDOCUMENT from DefineSprInAnyTable where TableName = 'BUD_BUDGET'").asInt64(), 1);
    EXPECT_EQ(value("select AliasName from DefineSprInAnyTable where TableName = 'BUD_OPER'").asString(), "BUDOPER");
    // A reference names its target's definition.
    EXPECT_EQ(value("select f.FieldSpr from DefineSprFields f join DefineSprInAnyTable t on t.Id = f.IdTypeSpr "
                    "where t.TableName = 'BUD_OPER' and f.FieldName = 'IDBUDGET'")
                  .asString(),
              "3," + std::to_string(value("select Id from DefineSprInAnyTable where TableName = 'BUD_BUDGET'").asInt64()));
    for (const char* column : {"IDMAIN", "DATEDOC", "IDBUDGET", "IDARTICLE", "IDDEVISION", "IDDEVISIONOWNER",
                               "DESCRIPTION", "SUMMA", "STATUS"})
        EXPECT_EQ(count(std::string("select count(*) from rdb$relation_fields where rdb$relation_name = 'BUD_OPER' "
                                    "and rdb$field_name = '") + column + "'"),
                  1)
            << column;

    TShopAnyTableSprInfo::ResetCounters();
    EXPECT_TRUE(CreateBudgetSpr(*shop).empty());
    EXPECT_EQ(made(), first);
    EXPECT_EQ(TShopAnyTableSprInfo::InsertedTables + TShopAnyTableSprInfo::UpdatedTables +
                  TShopAnyTableSprInfo::InsertedFields + TShopAnyTableSprInfo::UpdatedFields,
              0);
}

TEST_F(BudgetSprTest, ChangingADocumentsDateMovesItsBudgetRows) {
    ASSERT_TRUE(CreateBudgetSpr(*shop).empty());
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Status, IdMoves, CountRow) "
         "VALUES (7101, '10.03.2024', '1', 3, 4, 1000, 0, 0, 0)");
    exec("INSERT INTO BUD_OPER (Id, IdMain, DateDoc, Summa) VALUES (7101, 7101, '10.03.2024', 600)");
    exec("INSERT INTO BUD_OPER (Id, IdMain, DateDoc, Summa) VALUES (7102, 7101, '10.03.2024', 400)");
    exec("INSERT INTO BUD_OPER (Id, IdMain, DateDoc, Summa) VALUES (7103, 7999, '10.03.2024', 1)");
    exec("UPDATE Main SET DateDoc = '15.04.2024' WHERE Id = 7101");
    EXPECT_EQ(count("select count(*) from BUD_OPER where IdMain = 7101 and DateDoc = '15.04.2024'"), 2);
    EXPECT_EQ(count("select count(*) from BUD_OPER where Id = 7103 and DateDoc = '10.03.2024'"), 1);
    // Another column leaves the rows alone.
    exec("UPDATE BUD_OPER SET DateDoc = '01.01.2024' WHERE Id = 7101");
    exec("UPDATE Main SET Summa = 900 WHERE Id = 7101");
    EXPECT_EQ(count("select count(*) from BUD_OPER where Id = 7101 and DateDoc = '01.01.2024'"), 1);
}

} // namespace

namespace {

TEST_F(BudgetSprTest, TheSetInstallsOnceAsEveryReferenceSetDoes) {
    ASSERT_TRUE(CreateBudgetSpr(*shop).empty());
    const TReferenceSet* s = FindReferenceSet("BUDGETSPR");
    ASSERT_NE(s, nullptr);
    reference_set_checks::expectInstallsOnce(*shop, *s);
}

} // namespace
