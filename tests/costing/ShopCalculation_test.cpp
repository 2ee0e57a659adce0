// The production settings and the bill of materials of a product.

#include "costing/ShopCalculation.h"

#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDBQuery.h"
#include "platform/value/FieldText.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Moves.h"
#include "trade/core/TradeCoreHooks.h"

#include "support/OtherWorkstation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tests of the settings and of storing a bill of materials start from empty LabelCalculation
// and CommonSetting tables. Whatever a test finds there it has caused itself, either through
// ReadSettings creating rows or through the calls that write components.
class ShopCalculationTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The base SetUp has to run first, since the deletes go through what it prepares. With
        // CommonSetting empty, the first ReadSettings of a test meets the case of missing
        // settings.
        for (const char* t : {"LabelCalculation", "CommonSetting"}) exec(std::string("DELETE FROM ") + t);
    }
    // "component/section/kol" of the product's bill of materials.
    std::vector<std::string> composition(TShopCalculation& C, int IdLabel) {
        // The query object belongs to C and is only borrowed here, so its rows are copied into
        // strings before returning. Two calls can then be compared without depending on the state
        // of the query. A product without components gives an empty vector, because the loop body
        // is never entered.
        TcsQuery& q = C.GetComposition(IdLabel);
        std::vector<std::string> out;
        for (q.first(); !q.eof(); q.next())
            out.push_back(q["IdLabel"].asString() + "/" + q["IdSection"].asString() + "/" +
                          qx::db::formatNumber("0.###", q["Kol"].asFloat()));
        return out;
    }
};

TEST_F(ShopCalculationTest, MissingSettingsAreCreatedWithTheirDefaultsAndCaptions) {
    // The report variable is preset to -1 so that the 0 expected below must have been put there by
    // ReadSettings. Without the preset, asIntOr(0) would also give 0 for a variable nobody had
    // set.
    ReportVariables().Set("IdTypeOperCosting", Variant(-1));
    TShopCalculation c(*shop);
    c.ReadSettings(settings);
    EXPECT_FALSE(c.UseCalculation);
    EXPECT_FALSE(c.AutoMakeCosting);
    EXPECT_EQ(c.IdTypeOperCosting, 0);
    EXPECT_EQ(c.CategoriesList1, "");
    EXPECT_EQ(ReportVariables().Get("IdTypeOperCosting").asIntOr(0), 0);
    // Without the setting the goods windows' command is disabled.
    EXPECT_FALSE(ProductionSpecification().Enabled);
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"CategoriesList1", "Список категорий <Продукты производства>"},
        {"CategoriesList2", "Список категорий <Составляющие для производства>"},
        {"UseCalculation", "Разрешено вводить спецификацию на производство"},
        {"AutoMakeCosting", "Автоформирование статей затрат в справочнике прямых затрат"},
        {"IdTypeOperCosting", "Объект учета <Затраты>"},
        {"IdMovesOutFactory", "Вид движения <Списание в производство>"},
        {"IdMovesInFactory", "Виды движения <Приход из производства>"},
    };
    for (const auto& [key, caption] : captions) {
        // The row is looked up by section and key, and its third column holds the caption. The
        // ASSERT comes before Rows[0] is used, because indexing an empty result would be undefined
        // behaviour. The key is streamed into the messages to tell which pass of the loop failed.
        const TSelectedRows r = settingRow("ПРОИЗВОДСТВО", key);
        ASSERT_FALSE(r.Empty()) << key;
        EXPECT_EQ(Trim(r.Rows[0][2].asString()), caption) << key;
    }
    // Stored values are read back.
    ASSERT_TRUE(settings.WriteValue("ПРОИЗВОДСТВО", "IdTypeOperCosting", "50", ""));
    ASSERT_TRUE(settings.WriteValue("ПРОИЗВОДСТВО", "UseCalculation", "1", ""));
    // The same object reads a second time, so this also shows that a later read replaces the
    // fields, the report variable and the enabled state of the command left by the first read.
    c.ReadSettings(settings);
    EXPECT_EQ(c.IdTypeOperCosting, 50);
    EXPECT_TRUE(c.UseCalculation);
    EXPECT_TRUE(ProductionSpecification().Enabled);
    EXPECT_EQ(ReportVariables().Get("IdTypeOperCosting").asIntOr(0), 50);
}

TEST_F(ShopCalculationTest, ASpecificationIsClearedAndWrittenInTheCallersTransaction) {
    TShopCalculation c(*shop);
    EXPECT_TRUE(composition(c, 7).empty());
    {
        // ClearComposition and AddComponent do not commit by themselves: the caller opens the
        // transaction and its commit makes the whole set permanent. The inner block ends the
        // transaction before composition reads the table again.
        OwnGlobalTransaction tx(shop->Connection());
        ASSERT_TRUE(c.ClearComposition(7));
        ASSERT_TRUE(c.AddComponent(7, 5, 0.5, 101));
        ASSERT_TRUE(c.AddComponent(7, 6, 2, 0));
        tx.commit();
    }
    // The first component keeps its section and fraction, 5/101/0.5. The second was added with
    // section 0, which is stored as 0 and not replaced at this stage.
    EXPECT_EQ(composition(c, 7), (std::vector<std::string>{"5/101/0.5", "6/0/2"}));
    EXPECT_TRUE(composition(c, 8).empty());
    // A save that is taken back leaves the old bill of materials.
    {
        // There is no commit in this block, so leaving it drops both the clearing and the new
        // component 9. If either call committed on its own, the old two rows would be missing
        // below.
        OwnGlobalTransaction tx(shop->Connection());
        ASSERT_TRUE(c.ClearComposition(7));
        ASSERT_TRUE(c.AddComponent(7, 9, 1, 0));
    }
    EXPECT_EQ(composition(c, 7), (std::vector<std::string>{"5/101/0.5", "6/0/2"}));
}

TEST_F(ShopCalculationTest, TheProgramKeepsOneServiceAndTheRepairIsInstalled) {
    // Service returns a reference to an object kept by the shop, so comparing addresses proves
    // that the second request did not construct another one with its own settings.
    TShopCalculation& one = shop->Service<TShopCalculation>();
    EXPECT_EQ(&one, &shop->Service<TShopCalculation>());
    // It has read its settings, creating them.
    EXPECT_FALSE(settingRow("ПРОИЗВОДСТВО", "IdMovesInFactory").Empty());
    EXPECT_TRUE(static_cast<bool>(TradeCoreServices().RecalcEmptyIdRow));
}

// The write-off to production. The warehouse 10 holds the sections S1 (101)
// and S2 (102); the costs object 50 holds the direct-costs article 501.
// Goods: A (5) and B (6) materials in stock in both sections, P (7) a
// product on the article 501 whose bill of materials describes 5 units:
// 2 of A written off from S1, 1 of B from the receipt's section. Kinds of
// movement: 3 a receipt from production, 5 the write-off from the warehouse.
// The receipt 1000 brings 10 of P into S2.
class MakeOutFactoryDocTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"LabelCalculation", "CommonSetting", "DocByBatch", "TempKart", "Doc", "Main", "Kart",
                              "LabelCena", "Label", "Moves", "CommonSpr", "Type_oper", "Shops"})
            exec(std::string("DELETE FROM ") + t);
        // The receipt is inserted directly with Status 1, and no Kart row is set up for product 7.
        // The only stock the tests follow is that of the materials, 100 of each. CalcKol 5 on the
        // product is the quantity its bill of materials is meant for.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name) VALUES (1, 'Розница')",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr, Status) "
            "VALUES (10, '10', 'Склад', 1, 1, 100, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (50, '50', 'Затраты', 0, 500, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (101, 100, '1', 'S1')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (102, 100, '2', 'S2')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (501, 500, '1', 'Хлебный цех')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (5, 'A', 'Мука', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (6, 'B', 'Соль', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdDirectCosting, CalcKol) VALUES (7, 'P', 'Хлеб', 0, 501, 5)",
            "INSERT INTO LabelCalculation (IdLabelParent, IdLabel, IdSection, Kol) VALUES (7, 5, 101, 2)",
            "INSERT INTO LabelCalculation (IdLabelParent, IdLabel, IdSection, Kol) VALUES (7, 6, 0, 1)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 5, 101, 0, 100)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (2, 6, 102, 0, 100)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (3, 'Выпуск продукции', '+', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) "
            "VALUES (5, 'Списание в производство', '-', 0, 10)",
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
            "IsInvoice, Type1, Summa) VALUES (1000, 'П-1', '05.03.2024', 10, 102, 50, 501, 3, '+', 1, 0, 0, 0)",
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (10001, 1000, 7, 10, 0, 0)",
        };
        for (const char* sql : setup) exec(sql);
        // The generators are moved past the ids inserted by hand (1000 in Main, 10001 in Doc, 1
        // and 2 in Kart), so rows created by the code under test cannot collide with them.
        gen.SetGenerator("MAIN", 2000);
        gen.SetGenerator("DOC", 20000);
        gen.SetGenerator("KART", 100);
        MainShop = shop.get();
        // The fields are set on the shop's shared service, which is the same object run() uses.
        // They are assigned after the service has been obtained, because obtaining it reads the
        // stored settings and would otherwise overwrite them.
        TShopCalculation& c = shop->Service<TShopCalculation>();
        c.IdTypeOperCosting = 50;
        c.IdMovesOutFactory = "5";
        c.IdMovesInFactory = "3";
    }
    void TearDown() override {
        // The global pointer is cleared before the base class takes its fixture down, so it does
        // not outlive the shop it points to.
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // The result is the number of write-offs formed for the receipt, and 0 when the run is refused
    // or has nothing to form.
    int run() { return shop->Service<TShopCalculation>().MakeOutFactoryDoc(1000); }
    // The write-offs of the receipt: "section article status kind: goods=kol ...".
    static std::vector<std::string> writeOffs() {
        std::vector<std::string> out;
        // IdSpr2 is printed before IdSpr1: in a write-off the section stands on the second side
        // and the article on the first, the reverse of the receipt. The types after the kind of
        // movement show the same swap, 50/10 against the receipt's 10 and 50. The ordering keeps
        // the result independent of the order in which the documents were created.
        for (const auto& h : SelectRows(MainConnectionName,
                                        "SELECT Id, IdSpr2, IdSpr1, Status, IdMoves, IdType1, IdType2, NDoc FROM Main "
                                        "WHERE IdParentDoc = 1000 ORDER BY IdSpr2, IdSpr1")
                                 .Rows) {
            std::string line = h[1].asString() + " " + h[2].asString() + " " + h[3].asString() + " " +
                               h[4].asString() + " " + h[5].asString() + "/" + h[6].asString() + " " +
                               Trim(h[7].asString()) + ":";
            for (const auto& r : SelectRows(MainConnectionName, "SELECT IdLabel, Kol FROM Doc WHERE IdDoc = :Id ORDER BY IdLabel",
                                            {{"Id", h[0]}})
                                     .Rows)
                line += " " + r[0].asString() + "=" + qx::db::formatNumber("0.###", r[1].asNumber());
            out.push_back(line);
        }
        return out;
    }
    // Ids tell a set that was kept from one that was deleted and formed again with equal contents,
    // which writeOffs cannot do.
    static std::vector<int> ids() {
        std::vector<int> out;
        for (const auto& r : SelectRows(MainConnectionName, "SELECT Id FROM Main WHERE IdParentDoc = 1000 ORDER BY Id").Rows)
            out.push_back(static_cast<int>(r[0].asInt64()));
        return out;
    }
    static double stock(int IdLabel, int IdSection) {
        return value("SELECT KolTek FROM Kart WHERE IdLabel = :L AND IdSection = :S",
                     {{"L", qx::db::Value(IdLabel)}, {"S", qx::db::Value(IdSection)}})
            .asNumber();
    }
};

TEST_F(MakeOutFactoryDocTest, TheMaterialsOfTheProductsAreWrittenOffBySectionAndArticle) {
    // The register's command, offered in the registers of receipts from
    // production only.
    const qx::modules::ReestrCommand* command = nullptr;
    for (const qx::modules::ReestrCommand* c : qx::modules::ModuleReestrCommands())
        if (c->Name == "itemMakeFactoryDoc") command = c;
    // The search leaves a null pointer when no command has that name, so the test must stop here
    // before dereferencing it.
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Caption, "Сформировать документ \"Списание в производство\"");
    Moves receipt, writeOff;
    shop->ReadMoves(3, receipt);
    shop->ReadMoves(5, writeOff);
    EXPECT_FALSE(command->Visible(qx::modules::ReestrCommandContext{*shop, writeOff, 1000}));
    qx::modules::ReestrCommandContext context{*shop, receipt, 1000};
    ASSERT_TRUE(command->Visible(context));
    command->Run(context);
    // The receipt of 10 is two times the 5 units described, so A gives 2 * 10 / 5 = 4 from its own
    // section 101. B gives 1 * 10 / 5 = 2, and its section 0 is replaced by the receipt's section
    // 102. Different sections make two documents, both on article 501 and carrying the receipt's
    // number.
    const std::vector<std::string> expected = {"101 501 1 5 50/10 П-1: 5=4", "102 501 1 5 50/10 П-1: 6=2"};
    EXPECT_EQ(writeOffs(), expected);
    EXPECT_EQ(boxes, std::vector<std::string>{"Сформировано документов: 2"});
    EXPECT_DOUBLE_EQ(stock(5, 101), 96);
    EXPECT_DOUBLE_EQ(stock(6, 102), 98);
    // A second run replaces the first set: the stock comes back before it
    // goes again.
    const std::vector<int> first = ids();
    boxes.clear();
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(writeOffs(), expected);
    // None of the earlier ids may come back, so the set was really formed anew. Stock of 96 and 98
    // afterwards, rather than 92 and 96, shows that the first write-off was returned.
    for (int id : ids()) EXPECT_EQ(std::count(first.begin(), first.end(), id), 0) << id;
    EXPECT_DOUBLE_EQ(stock(5, 101), 96);
    EXPECT_DOUBLE_EQ(stock(6, 102), 98);
    // A write-off closed in between blocks the run.
    exec("UPDATE Main SET Status = 2 WHERE IdParentDoc = 1000 AND IdSpr2 = 101");
    const std::vector<int> second = ids();
    boxes.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Есть закрытые документы 'Списание в производство'"});
    EXPECT_EQ(ids(), second);
}

TEST_F(MakeOutFactoryDocTest, AFailedPostingLeavesTheEarlierSetAsItWas) {
    ASSERT_EQ(run(), 2);
    const std::vector<int> first = ids();
    exec("CREATE EXCEPTION WriteOffFails 'refused'");
    // The trigger refuses only the change of Status from 0 to 1 for section 102. The documents can
    // therefore be written, and the failure comes at posting, after the run has begun to replace
    // the earlier set.
    exec("CREATE TRIGGER WriteOffFails FOR Main BEFORE UPDATE AS BEGIN "
         "IF (NEW.Status = 1 AND OLD.Status = 0 AND NEW.IdSpr2 = 102) THEN EXCEPTION WriteOffFails; END");
    boxes.clear();
    EXPECT_EQ(run(), 0);
    // The trigger goes before the exception it refers to, and both go before the first ASSERT,
    // which would leave the function and keep them in the database for later tests.
    exec("DROP TRIGGER WriteOffFails");
    exec("DROP EXCEPTION WriteOffFails");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Ошибка при проведении документа"), std::string::npos) << boxes[0];
    // Equal ids mean that the earlier documents were restored by undoing the transaction, not
    // formed a second time.
    EXPECT_EQ(ids(), first);
    EXPECT_EQ(writeOffs(), (std::vector<std::string>{"101 501 1 5 50/10 П-1: 5=4", "102 501 1 5 50/10 П-1: 6=2"}));
    EXPECT_DOUBLE_EQ(stock(5, 101), 96);
    EXPECT_DOUBLE_EQ(stock(6, 102), 98);
}

// Another workstation forms the same receipt's write-offs while this one
// is between reading the set to take back and writing its own: it waits
// for the receipt and is told to try again, and the materials leave stock
// once.
TEST_F(MakeOutFactoryDocTest, TwoWorkstationsFormingOneReceiptAtOnceWriteItsMaterialsOffOnce) {
    qx::test::OtherWorkstation other(shop->Connection());
    // This service is built on the other workstation's shop, and the values set in SetUp live only
    // in the first service's memory, so they have to be assigned again.
    TShopCalculation there(other.shop);
    there.IdTypeOperCosting = 50;
    there.IdMovesOutFactory = "5";
    there.IdMovesInFactory = "3";
    TShopCalculation& here = shop->Service<TShopCalculation>();
    // The start value -1 cannot be mistaken for the expected 0, so a probe that was never called
    // fails the test.
    int formedThere = -1;
    // The probe runs inside MakeOutFactoryDoc of this workstation, so the other one's whole
    // attempt takes place between two steps of the outer run. This gives a fixed interleaving
    // without threads.
    here.StepProbe = [&](std::string_view Step) {
        if (Step == "earlier read") formedThere = there.MakeOutFactoryDoc(1000);
    };
    EXPECT_EQ(run(), 2);
    // The lambda refers to local variables of this test, while the service lives on with the
    // fixture's shop, so the probe must not remain set.
    here.StepProbe = nullptr;
    EXPECT_EQ(formedThere, 0);
    EXPECT_EQ(there.ErrorText, "Данные обрабатываются на другой рабочей станции. Повторите попытку позже");
    EXPECT_EQ(writeOffs(), (std::vector<std::string>{"101 501 1 5 50/10 П-1: 5=4", "102 501 1 5 50/10 П-1: 6=2"}));
    EXPECT_DOUBLE_EQ(stock(5, 101), 96);
    EXPECT_DOUBLE_EQ(stock(6, 102), 98);
}

TEST_F(MakeOutFactoryDocTest, RowsWithoutAnArticleAreNotWrittenOffAndTheUserIsWarned) {
    exec("UPDATE Label SET IdDirectCosting = 0 WHERE Id = 7");
    // The product is the receipt's only row, so without an article nothing is left to form and the
    // result is 0.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ids().empty());
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Внимание !!! Для ТМЦ у которых не указана статья прямых затрат, материалы списаны не будут"});
    // Without write-off kinds nothing is done.
    shop->Service<TShopCalculation>().IdMovesOutFactory = "";
    boxes.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Не настроен список видов движения <Списание в производство> "
                                              "(Общие параметры системы => ПРОИЗВОДСТВО)"});
}

} // namespace
