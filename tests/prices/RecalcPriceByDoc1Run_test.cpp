// The recalculation by the column formulas over marked invoices on
// Firebird: all their rows listed, only marked rows written, nothing without
// a basic column, a price changed on another workstation kept.

#include "prices/RecalcPriceByDoc1.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "goods/GoodsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "prices/PriceByDoc.h"
#include "prices/RecalcPriceByDoc1Form.h"
#include "core/report/Preview.h"
#include "platform/ui/Containers.h"
#include "ui/grids/csPanelFewCode.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class RecalcPriceByDoc1RunTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql :
             {"UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (13, 'Опт', 1) MATCHING (Id)",
              "INSERT INTO Label (Id, Code, FullName, Nacenka1, Nacenka2) VALUES (631, 'C1', 'Сыр', 10, 30)",
              "INSERT INTO Label (Id, Code, FullName, Nacenka1, Nacenka2) VALUES (632, 'C2', 'Сок', 10, 30)",
              "INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (633, 'C3', 'Сырок', 8)",
              "INSERT INTO Label (Id, Code, FullName, IdPriceGroup) VALUES (634, 'C4', 'Сырник', 8)",
              "INSERT INTO Main (Id, DateDoc, Status) VALUES (6310, '01.03.2025', 0)",
              "INSERT INTO Main (Id, DateDoc, Status) VALUES (6311, '02.03.2025', 0)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (63101, 6310, 631, 1, 80)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (63111, 6311, 632, 2, 80)",
              // Earlier receipts of 631 by kind 631: the last one before 01.03 is 70.
              "UPDATE OR INSERT INTO Moves (Id, Name, TypeMove) VALUES (631, 'Приход', '+') MATCHING (Id)",
              "INSERT INTO Main (Id, DateDoc, Status, IdMoves) VALUES (6301, '15.02.2025', 1, 631)",
              "INSERT INTO Main (Id, DateDoc, Status, IdMoves) VALUES (6302, '01.03.2025', 1, 631)",
              "INSERT INTO Main (Id, DateDoc, Status, IdMoves) VALUES (6303, '10.02.2025', 1, 631)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (63011, 6301, 631, 1, 70)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (63021, 6302, 631, 1, 75)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (63031, 6303, 631, 1, 60)",
              // Stock of 631 in a store: 3 at a cost of 210.
              "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (65, 'S65', 'Склад', 1)",
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (650, 65, '650', 'Склад')",
              "INSERT INTO Main (Id, DateDoc, Status, IdSpr1) VALUES (6304, '01.01.2025', 1, 650)",
              "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, SummaSeb) VALUES (63041, 6304, 631, 3, 70, 210)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = run1Temp.path().string() + "/";
        app().reset();
        setting("ПРАЙС", "NPrice", skInteger, "2");
        for (const char* s : {"ПРАЙС_1", "ПРАЙС_2"}) setting(s, "Round", skInteger, "2");
        setting("ПРАЙС_1", "Formula", skFormula, "LABELCENA.LASTCENA_P*1.5");
        setting("ПРАЙС_2", "Formula", skFormula, "CENAPRICE1+1");
        // The business object keeps a group's price setting once read: the
        // test without a basic column says so before it is read.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        setting("ПРАЙС", "NPriceBasic", skInteger, test.find("WithoutABasicColumn") == 0 ? "0" : "1");
        shop->PriceSetting(13);
        for (const char* sql : {"DELETE FROM LabelCena WHERE IdShop = 13", "UPDATE Label SET IdPriceGroup = 0 WHERE Id = 631",
                                // 631: 150 lies outside 88..104 -> marked; 632: 100 inside.
                                "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, CenaPrice1, CenaPrice2) "
                                "VALUES (631, 13, 80, 150, 0)",
                                "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, CenaPrice1, CenaPrice2) "
                                "VALUES (632, 13, 80, 100, 0)"})
            exec(sql);
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    std::string run1Prices() {
        std::string s;
        for (int id : {631, 632})
            s += (s.empty() ? "" : " ") +
                 value("SELECT CAST(CenaPrice1 AS NUMERIC(9,2)) || '/' || CAST(CenaPrice2 AS NUMERIC(9,2)) FROM "
                       "LabelCena WHERE IdShop = 13 AND IdLabel = " + std::to_string(id))
                     .asString();
        return s;
    }
    void runCommand1(const char* DocList, const char* Lists = "") {
        Moves kind;
        kind.ShopListInRecalcPrice = Lists;
        kind.Id = 1;
        kind.IdShop = 13;
        kind.UseRecalcPrice = true;
        qx::modules::ReestrCommandContext context{.Shop = *shop, .Kind = kind, .IdDoc = 6310, .DocList = DocList};
        for (const qx::modules::ReestrCommand& c : PricesReestrCommands())
            if (c.Name == "itemRecalcPrice1") {
                ASSERT_TRUE(c.Visible(context));
                c.Run(context);
            }
    }
    Moves run1Kind;
    qx::test::TempDir run1Temp;
};

TEST_F(RecalcPriceByDoc1RunTest, MarkedInvoicesAreListedAndOnlyMarkedRowsWritten) {
    TRecalcPriceByDoc1Run r(*shop, 13, run1Kind);
    ASSERT_TRUE(r.Load("6310,6311"));
    ASSERT_EQ(r.Lines.size(), 2u);
    EXPECT_EQ(r.Calc.NPriceBasic, 1);
    EXPECT_TRUE(r.Lines[0].Out.Marked);
    EXPECT_FALSE(r.Lines[1].Out.Marked);
    EXPECT_EQ(r.Lines[0].Out.NewPrices[1], Currency::fromDouble(121));  // this run's column 1 in column 2
    ASSERT_TRUE(r.Write());
    EXPECT_EQ(r.Written, 2);
    EXPECT_EQ(run1Prices(), "120.00/121.00 100.00/0.00");
}

TEST_F(RecalcPriceByDoc1RunTest, ThePreviousReceiptPriceIsSearchedBeforeTheEarliestDocument) {
    setting("ПРАЙС", "LISTIDMOVESIN", skTableSet, ",631,");
    TRecalcPriceByDoc1Run r(*shop, 13, run1Kind);
    ASSERT_TRUE(r.Load("6311,6310"));
    ASSERT_EQ(r.Lines.size(), 2u);
    EXPECT_DOUBLE_EQ(r.Lines[0].CenaPP, 70);
    EXPECT_DOUBLE_EQ(r.Lines[0].CenaPPDelta, 14.29);
    EXPECT_DOUBLE_EQ(r.Lines[1].CenaPP, 0);  // no earlier receipt of 632
}

TEST_F(RecalcPriceByDoc1RunTest, AChangeOfAColumnReachesEveryRowOfThePriceGroup) {
    exec("UPDATE Label SET IdPriceGroup = 8 WHERE Id = 631");
    for (int id : {633, 634})
        exec("INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2) VALUES (" + std::to_string(id) +
             ", 13, 150, 0)");
    shop->UsePriceGroups = true;
    TRecalcPriceByDoc1Run r(*shop, 13, run1Kind);
    ASSERT_TRUE(r.Load("6310,6311"));
    std::string listed;
    for (const TRecalcByDoc1Line& l : r.Lines)
        listed += l.Code + ":" + FloatToSqlStr(l.Kol) + ":" + FloatToSqlStr(l.Out.NewPrices[0].toDouble()) + " ";
    EXPECT_EQ(listed, "C1:1:120 C2:2:120 C3:0:120 C4:0:120 ");
    r.Lines[1].Out.Marked = false;
    r.SetNewPrice(0, 2, Currency::fromDouble(200));
    shop->UsePriceGroups = false;
    EXPECT_TRUE(r.Lines[2].Out.Marked && r.Lines[3].Out.Marked);
    EXPECT_FALSE(r.Lines[1].Out.Marked);  // not of the group
    ASSERT_TRUE(r.Write());
    EXPECT_EQ(value("SELECT LIST(CAST(CenaPrice2 AS NUMERIC(9,2)), ' ') FROM (SELECT CenaPrice2 FROM LabelCena "
                    "WHERE IdShop = 13 AND IdLabel IN (631, 633, 634) ORDER BY IdLabel)")
                  .asString(),
              "200.00 200.00 200.00");
}

TEST_F(RecalcPriceByDoc1RunTest, TheCostWithTheStockBeforeToday) {
    shop->ShowSebInCtrlP = true;
    TRecalcPriceByDoc1Run r(*shop, 13, run1Kind);
    ASSERT_TRUE(r.Load("6310"));
    shop->ShowSebInCtrlP = false;
    ASSERT_TRUE(r.WithStock);
    const TRecalcByDoc1Line& l = r.Lines.at(0);
    // (1 x 80 + 210) / (1 + 3); column 1 at 120 is 50 % over LP.
    EXPECT_DOUBLE_EQ(l.KolCalc, 3);
    EXPECT_EQ(l.CenaSeb, Currency::fromDouble(72.5));
    EXPECT_NEAR(l.NacSeb, 65.517, 0.001);
    EXPECT_EQ(l.PriceSeb, Currency::fromDouble(108.75));
    // A new first-column price from the twin card: its markup over the cost follows.
    r.SetNewPrice(0, 1, Currency::fromDouble(145));
    EXPECT_NEAR(l.NacSeb, 100, 0.001);
}

TEST_F(RecalcPriceByDoc1RunTest, WithoutABasicColumnNothingIsMarkedSoNothingWritten) {
    TRecalcPriceByDoc1Run none(*shop, 13, run1Kind);
    ASSERT_TRUE(none.Load("6310,6311"));
    ASSERT_EQ(none.Calc.NPriceBasic, 0);
    ASSERT_TRUE(none.Write());
    EXPECT_EQ(none.Written, 0);
    EXPECT_EQ(run1Prices(), "150.00/0.00 100.00/0.00");
}

TEST_F(RecalcPriceByDoc1RunTest, APriceChangedElsewhereIsKeptAndNamed) {
    TRecalcPriceByDoc1Run r(*shop, 13, run1Kind);
    ASSERT_TRUE(r.Load("6310"));
    {
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "UPDATE LabelCena SET CenaPrice1 = 77 WHERE IdLabel = 631 AND IdShop = 13");
        tx.commit();
    }
    ASSERT_TRUE(r.Write());
    EXPECT_EQ(r.Kept, std::vector<std::string>{"C1 Сыр"});
    EXPECT_EQ(run1Prices(), "77.00/121.00 100.00/0.00");
}

TEST_F(RecalcPriceByDoc1RunTest, TheRegisterCommandShowsTheRowsAndOkWritesTheMarked) {
    // Only column 2 is shown; both are calculated and written.
    setting("ПРАЙС", "LOOK_PRICE_COLUMN", skString, " 2 ");
    bool shown = false;
    app().responder().whenShown("frmRecalcPriceByDoc2").action([&shown](Form& w) {
        shown = true;
        auto& f = dynamic_cast<TfrmRecalcPriceByDoc2&>(w);
        std::string fields;
        for (int c = 0; c < f.grdRows->ColumnCount(); ++c) fields += f.grdRows->column(c)->fieldName() + " ";
        EXPECT_EQ(fields.find("CENAPRICE1"), std::string::npos) << fields;
        EXPECT_NE(fields.find("OLDCENAPRICE2 CENAPRICE2"), std::string::npos) << fields;
        qx::db::LocalTable& t = *f.tblRows;
        std::string rows;
        for (t.first(); !t.eof(); t.next())
            rows += Trim(t["Code"].asString()) + (Trim(t["Ins"].asString()).empty() ? "" : "*") + ":" +
                    t["OldCenaPrice1"].asString() + ">" + t["CenaPrice1"].asString() + " ";
        EXPECT_EQ(rows, "C1*:150>120 C2:100>120 ");
        // Enter on the second row: the twin card, 130 typed for column 1;
        // column 2 (CENAPRICE1+1) follows it.
        t.first();
        t.next();
        app().responder().whenShown("frmPriceEdit2").action([](Form& c) {
            auto& card = dynamic_cast<TfrmPriceEdit2&>(c);
            ASSERT_EQ(card.Edits.size(), 2u);
            EXPECT_EQ(card.activeControl(), card.Edits[0]);
            EXPECT_EQ(card.lblRange->caption(), "Диапазон наценки: 10% - 30%");
            card.pressKey(vk::End);
            for (int i = 0; i < 10; ++i) card.pressKey(vk::Back);
            card.typeText("130");
            card.BtnOk1->click();
        });
        f.itemEdit->click();
        EXPECT_EQ(Trim(t["Code"].asString()) + Trim(t["Ins"].asString()) + ":" + t["CenaPrice1"].asString(), "C2*:130");
        EXPECT_EQ(f.pcShops->GetIdList(), ",13,");
        f.BtnOk1->click();
    });
    runCommand1("6310,6311");
    EXPECT_TRUE(shown);
    EXPECT_EQ(run1Prices(), "120.00/121.00 130.00/131.00");
}

TEST_F(RecalcPriceByDoc1RunTest, WithoutTheFormTheMarkedRowsAreWrittenAtOnce) {
    setting("ПРАЙС", "CTRL+P_SHOWRECALCFORM", skBool, "Нет");
    bool shown = false;
    app().responder().whenShown("frmRecalcPriceByDoc2").action([&shown](Form&) { shown = true; });
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (14, 'Выезд', 1) MATCHING (Id)");
    exec("DELETE FROM LabelCena WHERE IdShop = 14");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2) VALUES (631, 14, 1, 1)");
    runCommand1("6310,6311", "13; 14");
    EXPECT_FALSE(shown);
    EXPECT_EQ(run1Prices(), "120.00/121.00 100.00/0.00");
    // The kind's second price list gets the same prices.
    EXPECT_EQ(value("SELECT CAST(CenaPrice1 AS NUMERIC(9,2)) || '/' || CAST(CenaPrice2 AS NUMERIC(9,2)) FROM "
                    "LabelCena WHERE IdShop = 14 AND IdLabel = 631")
                  .asString(),
              "120.00/121.00");
}


TEST_F(RecalcPriceByDoc1RunTest, TheFormShowsExtraFieldsAndWritesOnlyThePriceListsChosen) {
    setting("ПРАЙС", "FieldListForPlatLimit1", skString, "FullName;Bad Name");
    setting("ПРАЙС", "CTRL+P_SHOWMAXDISCOUNT", skBool, "Да");
    setting("ПРАЙС", "CTRL+P_SHOWRECALCFORM", skBool, "Да");
    exec("UPDATE Label SET MaxDiscount = 7.5 WHERE Id = 631");
    exec("UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (14, 'Выезд', 1) MATCHING (Id)");
    exec("DELETE FROM LabelCena WHERE IdShop = 14");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2) VALUES (631, 14, 1, 1)");
    int report = 0;
    qx::report::ListReportPreview() = [&report](int Id, const std::map<std::string, std::string>&, qx::db::DataSet*) {
        report = Id;
        return true;
    };
    app().responder().whenShown("frmRecalcPriceByDoc2").action([](Form& w) {
        auto& f = dynamic_cast<TfrmRecalcPriceByDoc2&>(w);
        qx::db::LocalTable& t = *f.tblRows;
        ASSERT_TRUE(t.locate("Code", qx::db::Value("C1")));
        EXPECT_EQ(Trim(t["X_FULLNAME"].asString()), "Сыр");
        EXPECT_DOUBLE_EQ(t["MaxDiscount"].asFloat(), 7.5);
        ASSERT_TRUE(f.grdRows->ColumnByField("MAXDISCOUNT"));
        EXPECT_EQ(f.grdRows->ColumnByField("MAXDISCOUNT")->caption(), "Макс. скидка");
        EXPECT_EQ(f.grdRows->ColumnByField("X_FULLNAME")->caption(), "FullName");
        ASSERT_TRUE(f.grdRows->ColumnByField("LASTCURRENCYNAME"));
        EXPECT_EQ(f.grdRows->ColumnByField("LASTCURRENCYNAME")->caption(), "Валюта последнего прихода");
        ASSERT_TRUE(f.grdRows->ColumnByField("ED"));
        // The keys of the check in the status bar.
        std::vector<std::string> hints;
        for (const StatusPanel& p : dynamic_cast<StatusBar*>(f.findComponent("StatusBar"))->panels())
            hints.push_back(p.text);
        EXPECT_EQ(hints, (std::vector<std::string>{"Enter - исправить цену", "Ctrl+Enter - записать цены в прайс",
                                                   "Esc - выход"}));
        // Both of the kind's price lists offered and chosen; only the first is kept.
        EXPECT_EQ(f.pcShops->GetIdList(), ",13,14,");
        f.pcShops->SetIdList("13");
        f.nbPreview->click();
        f.pressKey(vk::Return, shift::Ctrl);
    });
    runCommand1("6310,6311", "13; 14");
    EXPECT_EQ(report, 37);
    EXPECT_EQ(run1Prices(), "120.00/121.00 100.00/0.00");
    EXPECT_EQ(value("SELECT CAST(CenaPrice1 AS NUMERIC(9,2)) || '' FROM LabelCena WHERE IdShop = 14 AND IdLabel = 631").asString(),
              "1.00");
    qx::report::ListReportPreview() = nullptr;
    setting("ПРАЙС", "FieldListForPlatLimit1", skString, "");
    setting("ПРАЙС", "CTRL+P_SHOWMAXDISCOUNT", skBool, "Нет");
}

} // namespace
