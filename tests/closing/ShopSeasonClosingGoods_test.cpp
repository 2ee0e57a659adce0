// The goods balances of a closing on a real enterprise database: the lines
// per section, the group totals, the checks of unknown goods and missing
// kinds of movement, the balances by batch, the open FIFO remainders, and
// the steps in the run and from a script.

#include "closing/SeasonClosingFixture.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "ui/base/ProgressFormU.h"

namespace {

// Runs the goods steps of a season closing against rows written to the database and compares the
// resulting lists with figures worked out by hand. SetUp empties the goods tables and adds a shop,
// two categories and five items; the tests add documents with move and row, or take the ready set
// from month, and then get a configured closing from goods. The steps leave their results in the
// closing's GoodRestList, GroupRestList, BatchRestList, FifoRestList and ErrorList, which the
// tests read back. The tables are shared between the tests, so they are emptied both before and
// after each one.
class ShopSeasonClosingGoodsTest : public SeasonClosingFixture {
protected:
    static void clean() {
        // Rows that refer to others go first: Doc before Main, LabelByBatch before Label, Label
        // before LabelCategory. A test that fills a further table has to add it here, or its rows
        // stay for the next test.
        for (const char* t : {"CalcSum0", "DocByBatch", "Doc", "Main", "Kart", "LabelCena", "LabelByBatch", "Label",
                              "LabelCategory", "Shops"})
            exec(std::string("DELETE FROM ") + t);
    }
    void SetUp() override {
        clean();
        // The base SetUp has to come before the UPDATE below, which changes an existing Type_oper
        // row and would silently do nothing without it.
        SeasonClosingFixture::SetUp();
        // The warehouse belongs to group 1 and is valued at its prices.
        exec("UPDATE Type_oper SET IdShop = 1, IdShopCena = 1 WHERE Id = 20");
        exec("INSERT INTO Shops (Id, Name) VALUES (1, 'Магазин')");
        exec("INSERT INTO LabelCategory (Id, Name, IsService) VALUES (1, 'Товары', 0)");
        exec("INSERT INTO LabelCategory (Id, Name, IsService) VALUES (2, 'Услуги', 1)");
        for (int id : {1, 2, 3, 5}) label(id, 1);
        // Item 4 is the only one in the service category, which is why its lines show quantity 0
        // whatever its documents say.
        label(4, 2);
    }
    void TearDown() override {
        clean();
        SeasonClosingFixture::TearDown();
    }
    static void label(int Id, int Category) {
        exec("INSERT INTO Label (Id, Code, FullName, IdCategory, NDS, Status) VALUES (:Id, :Id, 'Товар', :C, 20, 0)",
             {{"Id", qx::db::Value(Id)}, {"C", qx::db::Value(Category)}});
    }
    // A posted document into (In) or out of the warehouse's section 201.
    static void move(int Id, const char* Date, bool In, int Status = 1) {
        // Direction is given by which side holds object 20 with section 201; object 21 with
        // section 0 is the other side. The last argument differs too, 15 for incoming and 16 for
        // outgoing. With Status 0 the document is a draft, which the balances leave out.
        if (In) document(Id, Date, Status, 20, 201, 21, 0, 15);
        else document(Id, Date, Status, 21, 0, 20, 201, 16);
    }
    // Kol is also written to Summa, so the cost in SummaSeb can be told from the sum. In month,
    // item 1 would come to 50 + 4 - 6 = 48 if Summa were added up, while the expected 41 needs
    // SummaSeb.
    static void row(int Id, int IdDoc, int IdLabel, double Kol, double Seb, double Nds = 0) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, SummaSeb, SummaNDS) VALUES (:Id, :D, :L, :K, :K, :S, :N)",
             {{"Id", qx::db::Value(Id)},
              {"D", qx::db::Value(IdDoc)},
              {"L", qx::db::Value(IdLabel)},
              {"K", qx::db::Value(Kol)},
              {"S", qx::db::Value(Seb)},
              {"N", qx::db::Value(Nds)}});
    }
    // A closing on 01.04.2024 whose warehouse has both kinds of its balances.
    std::unique_ptr<TShopSeasonClosing> goods(bool Test, const char* Kinds = "15,16") {
        auto c = closing(Test);
        // The kinds go into Entries before TakeSettingsFromWindow is called. Tests that need other
        // settings change the closing's own fields after goods returns.
        c->Entries.ListIdMovesRest = Kinds;
        c->TakeSettingsFromWindow();
        c->NewSeasonDate = date(2024, 4, 1);
        return c;
    }
    // The usual month: opening stock 10 at 5, 4 received for 24, 6 issued
    // for 33; equal in and out; a service; a document of the new period.
    void month() {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0, KolTek) VALUES (1, 1, 201, 1, 10, 8)");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (1, 1, 5)");
        move(1, "05.03.2024", true);
        row(1, 1, 1, 4, 24, 4);
        row(2, 1, 2, 3, 9);
        row(3, 1, 4, 5, 50);
        move(2, "06.03.2024", false);
        row(4, 2, 1, 6, 33, 1);
        row(5, 2, 2, 3, 9);
        move(3, "02.04.2024", true);
        row(6, 3, 1, 100, 100);
        move(4, "07.03.2024", true, 0);
        row(7, 4, 3, 1, 1);
    }
};

// Item 1 ends at 10 + 4 - 6 = 8 pieces, worth 10 * 5 + 24 - 33 = 41. The 100 pieces of document 3
// stay out because 02.04.2024 is past the new start of 01.04.2024.
TEST_F(ShopSeasonClosingGoodsTest, ASectionGetsAQuantityAndValuePerItemAndItsGroupTheTotals) {
    month();
    auto c = goods(false);
    // The additional cost field is totalled under its own key, incoming less outgoing: item 1 has
    // 4 - 1 = 3 in 1_1_SEB1. Items 2 and 4 have zero there and get no such key.
    c->SebFieldsIn = c->SebFieldsOut = {"SUMMANDS"};
    // Both passes use the same closing object, so totals kept from the first pass would show up as
    // 16,82 instead of 8,41.
    for (int pass = 0; pass < 2; ++pass) {
        std::string error;
        ASSERT_TRUE(c->CalcGoodQuantity(error)) << error;
        ASSERT_EQ(c->GoodRestList.size(), 1u);
        EXPECT_EQ(c->GoodRestList[0].Text, "201");
        // Moved in equal parts: a line of zeros; a service: no quantity, its
        // value; no stock and no movement (and a draft's row): no line.
        EXPECT_EQ(c->GoodRestList[0].Lines, (Lines{"1=8,41.00,20.00", "2=0,0.00,20.00", "4=0,50.00,20.00"}));
        // A second run gives the same totals.
        EXPECT_EQ(c->GroupRestList.GetTextStr(), "1_1=8,41\r\n1_1_SEB1=3\r\n1_2=0,0\r\n1_4=0,50\r\n") << pass;
        EXPECT_EQ(c->GroupQuantityList.GetString("1_1"), "8");
    }
}

// The goods step counts every goods item of every section on the run's
// progress window, repainting every 10000 positions.
TEST_F(ShopSeasonClosingGoodsTest, TheGoodsStepCountsEveryItemOfEverySection) {
    month();
    auto c = goods(false);
    std::string error;
    ASSERT_TRUE(c->CalcGoodQuantity(error)) << error;
    // All five items count, the service and those that get no line included. The sections are
    // counted by query because the base fixture decides how many there are.
    const int items = static_cast<int>(count("SELECT COUNT(*) FROM Label"));
    const int sections = static_cast<int>(
        count("SELECT COUNT(*) FROM Type_oper t JOIN CommonSpr s ON s.Id_Type = t.Type_spr WHERE t.Has_row = 1 AND "
              "t.Status >= 0 AND t.Type_spr > 0 AND s.Id > 0"));
    // Without this check, an empty database would let the comparisons below pass as 0 = 0.
    ASSERT_GT(items * sections, 0);
    EXPECT_EQ(c->Progress().MaxValue(), items * sections);
    EXPECT_EQ(c->Progress().Position(), items * sections);
    EXPECT_EQ(c->Progress().StepPositionRefresh(), 10000);
}

// Items 1 and 5 both have a positive quantity, so a test run meets the missing kind more than once
// but must list it once. Kind 15 alone is enough while no balance is negative. In a test run the
// step returns true and still fills error.
TEST_F(ShopSeasonClosingGoodsTest, AMissingKindOfMovementStopsARealRunAndIsListedOnceInATest) {
    month();
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0) VALUES (2, 5, 201, 1, 2)");
    const std::string positive = "Для объекта учета ТМЦ SKL Склады не указан вид движения <Остатки на начало периода>";
    struct Case {
        bool test;
        const char* kinds;
        bool ok;
    } cases[] = {{false, "16", false}, {true, "16", true}, {false, "15", true}};
    for (const Case& k : cases) {
        auto c = goods(k.test, k.kinds);
        std::string error;
        EXPECT_EQ(c->CalcGoodQuantity(error), k.ok) << k.test << k.kinds;
        if (std::string(k.kinds) == "16") {
            EXPECT_EQ(error, positive);
            EXPECT_EQ(std::count(c->ErrorList.begin(), c->ErrorList.end(), positive), k.test ? 1 : 0);
            // The test run keeps the lines.
            if (k.test) {
                EXPECT_EQ(c->GoodRestList[0].Lines.size(), 4u);
            }
        }
    }
    // A red balance needs its own kind.
    exec("UPDATE Kart SET Kol0 = -2 WHERE Id = 2");
    auto c = goods(false, "15");
    std::string error;
    EXPECT_FALSE(c->CalcGoodQuantity(error));
    EXPECT_EQ(error, "Для объекта учета ТМЦ SKL Склады не указан вид движения <Остатки на начало периода> для "
                     "<красных> остатков");
}

TEST_F(ShopSeasonClosingGoodsTest, GoodsIdsThatNameNoItemAreReportedAlsoAboveTheLargest) {
    month();
    // Id 3 lies below the largest item id, 5, while 7 and 9 lie above it, so both a gap and an
    // overrun are covered. One id each comes from an incoming document, a card and an outgoing
    // document.
    row(8, 1, 3, 1, 1);
    exec("DELETE FROM Label WHERE Id = 3");
    row(9, 2, 9, 1, 1);
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0) VALUES (2, 7, 201, 1, 1)");
    auto t = goods(true);
    std::string error;
    EXPECT_TRUE(t->CalcGoodQuantity(error));
    EXPECT_EQ(t->ErrorList, (Lines{"В приходных документах обнаружен несуществующий IdLabel=3",
                                   "В картотеке обнаружен несуществующий IdLabel=7",
                                   "В расходных документах обнаружен несуществующий IdLabel=9"}));
    // The unknown rows are not counted.
    EXPECT_EQ(t->GoodRestList[0].Lines[0], "1=8,41.00,20.00");
    // A real run returns the first finding through error and leaves ErrorList empty.
    auto r = goods(false);
    EXPECT_FALSE(r->CalcGoodQuantity(error));
    EXPECT_EQ(error, "В приходных документах обнаружен несуществующий IdLabel=3");
    EXPECT_TRUE(r->ErrorList.empty());
}

TEST_F(ShopSeasonClosingGoodsTest, AStatementThatCannotBePreparedNamesItselfAndItsText) {
    auto c = goods(true);
    // The field name goes into the SQL text as it is, so an unknown column makes the statement
    // fail. This ends the step even in a test run, unlike an unknown item.
    c->FieldSummaSebOut = "NOSUCHFIELD";
    std::string error;
    EXPECT_FALSE(c->CalcGoodQuantity(error));
    // rfind with position 0 only matches at the start, so this checks the prefix of the message.
    EXPECT_EQ(error.rfind("Ошибка при подготовке запроса \"Расход\". Текст запроса: SELECT Doc.IdLabel", 0), 0u)
        << error;
    EXPECT_NE(error.find("SUM(Doc.NOSUCHFIELD)"), std::string::npos);
    EXPECT_NE(error.find("\rТекст ошибки: "), std::string::npos);
    EXPECT_EQ(c->ErrorList, Lines{error});
}

TEST_F(ShopSeasonClosingGoodsTest, BatchBalancesAreKeptForTheBatchObjectsOnly) {
    month();
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (1, 1)");
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (2, 1)");
    exec("INSERT INTO LabelByBatch (Id, IdLabel) VALUES (3, 4)");
    auto batch = [&](int Id, int IdDoc, int IdBatch, double Kol, double Seb) {
        exec("INSERT INTO DocByBatch (Id, IdDoc, IdLabelByBatch, IdLabel, Kol, SummaSeb, IdSection) VALUES (:Id, :D, "
             ":B, 1, :K, :S, 201)",
             {{"Id", qx::db::Value(Id)},
              {"D", qx::db::Value(IdDoc)},
              {"B", qx::db::Value(IdBatch)},
              {"K", qx::db::Value(Kol)},
              {"S", qx::db::Value(Seb)}});
    };
    batch(1, 1, 1, 4, 24);
    batch(2, 2, 1, 1, 6);
    batch(3, 1, 3, 2, 20);
    batch(4, 2, 2, 2, 10);
    auto c = goods(false);
    std::string error;
    ASSERT_TRUE(c->CalcGoodQuantity(error)) << error;
    // Without batch objects the step only empties its list.
    c->BatchRestList.push_back({"x", {}});
    EXPECT_TRUE(c->CalcGoodQuantityByBatch(error));
    EXPECT_TRUE(c->BatchRestList.empty());
    EXPECT_EQ(c->GoodRestList.size(), 1u);
    c->ListTypeOperBatch = "20";
    c->BatchSebFieldsIn = c->BatchSebFieldsOut = {"SUMMASEB"};
    ASSERT_TRUE(c->CalcGoodQuantityByBatch(error)) << error;
    ASSERT_EQ(c->BatchRestList.size(), 1u);
    EXPECT_EQ(c->BatchRestList[0].Text, "201");
    // A line reads batch=item,quantity: batch 1 has 4 - 1 = 3, batch 2 was only issued and has -2,
    // and batch 3 is of a service and has 0.
    EXPECT_EQ(c->BatchRestList[0].Lines, (Lines{"1=1,3,20.00", "2=1,-2,20.00", "3=4,0,20.00"}));
    // The second number in these keys is the batch, not the item: batch 1 gives 24 - 6 = 18 and
    // batch 2, also of item 1, gives 0 - 10 = -10.
    EXPECT_EQ(c->GroupRestList.GetString("1_1_SEBBATCH1"), "18");
    EXPECT_EQ(c->GroupRestList.GetString("1_2_SEBBATCH1"), "-10");
    // A batch id that names no batch is reported.
    batch(5, 1, 8, 1, 1);
    c->IsCheckOnly = true;
    EXPECT_TRUE(c->CalcGoodQuantityByBatch(error));
    EXPECT_TRUE(has(c->ErrorList, "В приходных документах обнаружен несуществующий IdLabelByBatch=8"));
}

// The two issues dated 01.04.2024, the new start itself, add up to 1.5 + 0.25 = 1.75 in one line;
// the 2 pieces issued on 20.03.2024 are left out. The line also carries the price and the id of
// the incoming row. The price is CenaIn, 5.25, and not 25 / 5 = 5 from that row.
TEST_F(ShopSeasonClosingGoodsTest, OpenFifoRemaindersAreThoseIssuedFromTheNewStartOn) {
    move(10, "10.03.2024", true);
    row(100, 10, 1, 5, 25);
    move(11, "01.04.2024", false);
    move(12, "20.03.2024", false);
    auto fifo = [&](int Id, int IdDocOut, const char* DateOut, double Kol) {
        exec("INSERT INTO CalcSum0 (Id, IdShop, IdLabel, IdDocIn, IdRowIn, CenaIn, DateDocIn, IdDocOut, DateDocOut, "
             "Kol) VALUES (:Id, 1, 1, 10, 100, 5.25, '10.03.2024', :O, :DO, :K)",
             {{"Id", qx::db::Value(Id)},
              {"O", qx::db::Value(IdDocOut)},
              {"DO", qx::db::Value(std::string(DateOut))},
              {"K", qx::db::Value(Kol)}});
    };
    fifo(1, 11, "01.04.2024", 1.5);
    fifo(2, 11, "01.04.2024", 0.25);
    fifo(3, 12, "20.03.2024", 2);
    auto c = goods(false);
    std::string error;
    // While SaveCalcSum0 is off the step succeeds and reads nothing into the list, although
    // matching rows exist.
    EXPECT_TRUE(c->CalcGoodQuantityByFifo(error));
    EXPECT_TRUE(c->FifoRestList.empty());
    c->SaveCalcSum0 = true;
    EXPECT_TRUE(c->CalcGoodQuantityByFifo(error));
    EXPECT_EQ(c->FifoRestList, (std::map<std::string, Lines>{{"1_1", {"1.75,5.25,100"}}}));
    EXPECT_TRUE(has(c->Progress().Lines(), "Чтение данных по себестоимости. Магазин"));
}

TEST_F(ShopSeasonClosingGoodsTest, TheRunComputesTheGoodsBalancesAndScriptsCallTheSteps) {
    month();
    // Removes the draft with its row, so that only posted documents remain for the run.
    exec("DELETE FROM Doc WHERE IdDoc = 4");
    exec("DELETE FROM Main WHERE Id = 4");
    row(8, 1, 9, 1, 1);
    // A test run lists what the goods step found and goes on.
    auto t = goods(true);
    // RunClosing returns false for a test run as well; the findings come in the memo, without the
    // step's error prefix.
    EXPECT_FALSE(t->RunClosing(date(2024, 4, 1)));
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_TRUE(has(memos[0].lines, "В приходных документах обнаружен несуществующий IdLabel=9"));
    EXPECT_FALSE(has(memos[0].lines, "Расчет остатков ТМЦ. Ошибка"));
    // A real run stops at it.
    fakeWorks();
    auto r = goods(false);
    EXPECT_FALSE(r->RunClosing(date(2024, 4, 1)));
    EXPECT_TRUE(has(boxes, "Расчет остатков ТМЦ. Ошибка: В приходных документах обнаружен несуществующий IdLabel=9"));
    // The stored start date has not moved, so the stopped run did not carry the closing through.
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));

    // The row with unknown item 9 has to go, or the script's goods step would stop at it and not
    // at the missing kind.
    exec("DELETE FROM Doc WHERE Id = 8");
    // The script creates its closing with nil, so the shop is supplied through this global. It is
    // a bare pointer to an object the fixture holds, and is cleared once the script has run.
    MainShop = shop.get();
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setText("var C: TShopSeasonClosing; E, T: String; B, W: Boolean;\n"
              "begin\n"
              "  C := TShopSeasonClosing.Create(nil);\n"
              "  C.ReadSetting;\n"
              "  C.NewSeasonDate := EncodeDate(2024, 4, 1);\n"
              "  B := C.CalcGoodQuantity(E);\n"
              "  W := C.CalcGoodQuantityByBatch(T);\n"
              "  T := C.ErrorListText;\n"
              "  C.Free;\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    MainShop = nullptr;
    // The stored settings name no kinds of movement: the first positive item stops it.
    EXPECT_FALSE(s.variable("B").toBool());
    EXPECT_EQ(s.variable("E").toString(),
              "Для объекта учета ТМЦ SKL Склады не указан вид движения <Остатки на начало периода>");
    // The batch step succeeds on its own although the goods step before it failed.
    EXPECT_TRUE(s.variable("W").toBool());
}

} // namespace
