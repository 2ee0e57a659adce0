// The bill of materials of a product as the price list opens it: the
// component card, bulk entry through the goods-selection card, the close
// question and the save as one unit.

#include "costing/forms/LabelCalculation.h"

#include "core/data/Module.h"
#include "costing/ShopCalculation.h"
#include "costing/forms/LabelCalculationRowKart.h"
#include "documents/forms/DocLargeKart.h"
#include "goods/ShopLabel.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/FieldText.h"
#include "platform/value/Keys.h"
#include "support/TempDir.h"
#include "trade/TradeCoreInstalled.h"
#include "ui/base/EditCtrl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using qx::db::Value;
using namespace qx::ui;

// The product P (7) of category 1; components A (5, 10 pieces a pack) and
// B (6) of category 2; the costs object 50 with the articles 501 and 502.
class LabelCalculationTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        TradeCoreFixture::SetUp();
        app().reset();
        for (const char* t : {"LabelCalculation", "CommonSetting", "LabelCena", "Label", "LabelCategory", "CommonSpr",
                              "Type_oper"})
            exec(std::string("DELETE FROM ") + t);
        const char* setup[] = {
            "INSERT INTO LabelCategory (Id, Name, KolRound) VALUES (1, 'Продукция', 0)",
            "INSERT INTO LabelCategory (Id, Name, KolRound) VALUES (2, 'Сырье', 3)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (10, '10', 'Склад', 1, 100, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (50, '50', 'Затраты', 0, 500, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (101, 100, '1', 'S1', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (501, 500, '1', 'Хлебный цех', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (502, 500, '2', 'Общие', 0)",
            "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, Status, LargeKoef, EdLarge) "
            "VALUES (5, 'A', 'Мука', 'кг', 2, 0, 10, 'меш')",
            "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, Status) VALUES (6, 'B', 'Соль', 'кг', 2, 0)",
            "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, Status, IdDirectCosting) "
            "VALUES (7, 'P', 'Хлеб', 'шт', 1, 0, 501)",
            "INSERT INTO LabelCalculation (IdLabelParent, IdLabel, IdSection, Kol) VALUES (7, 6, 101, 1.5)",
        };
        for (const char* sql : setup) exec(sql);
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = shop.get();
        goods->Init();
        goods->UseLargeEd = true;
        shop->ShopLabel = goods.get();
        shop->TempDir = dir.path().string() + "/";
        MainShop = shop.get();
        TShopCalculation& c = shop->Service<TShopCalculation>();
        c.IdTypeOperCosting = 50;
        c.CategoriesList1 = "1";
        c.CategoriesList2 = "2";
        c.UseCalculation = true;
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        shop->ShopLabel = nullptr;
        goods.reset();
        TradeCoreFixture::TearDown();
    }
    static TfrmLabelCalculation& form(Form& f) { return static_cast<TfrmLabelCalculation&>(f); }
    static TfrmLabelCalculationRowKart& card(Form& f) { return static_cast<TfrmLabelCalculationRowKart&>(f); }
    // The stored bill of materials: "component/section/kol".
    static std::vector<std::string> stored() {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdLabel, IdSection, Kol FROM LabelCalculation WHERE IdLabelParent = 7 "
                                        "ORDER BY IdLabel")
                                 .Rows)
            out.push_back(r[0].asString() + "/" + r[1].asString() + "/" + qx::db::formatNumber("0.###", r[2].asNumber()));
        return out;
    }
    // The local rows of the form: "component kol".
    static std::vector<std::string> local(TfrmLabelCalculation& F) {
        std::vector<std::string> out;
        qx::db::LocalTable* t = F.tblCalculation();
        if (!t) return out;
        for (t->first(); !t->eof(); t->next())
            out.push_back((*t)["IdLabel"].asString() + " " + qx::db::formatNumber("0.###", (*t)["Kol"].asFloat()));
        return out;
    }
    // The price list's command.
    static void open() {
        ASSERT_TRUE(ProductionSpecification().Show);
        ProductionSpecification().Show(7);
    }

    qx::test::TempDir dir;
    std::unique_ptr<TShopLabel> goods;
};

TEST_F(LabelCalculationTest, PacksAndPiecesOfANewComponentAreStoredAsTheirTotal) {
    app().responder().whenShown("frmLabelCalculation").action([&](Form& f) {
        TfrmLabelCalculation& w = form(f);
        EXPECT_EQ(f.caption(), "Спецификация на производство: Хлеб");
        EXPECT_EQ(local(w), std::vector<std::string>{"6 1.5"});
        EXPECT_TRUE(w.pnlDirectCosting->visible());
        EXPECT_EQ(w.pnlDirectCosting->IdValue(), 501);
        app().responder().whenShown("frmLabelCalculationRowKart").action([&](Form& k) {
            TfrmLabelCalculationRowKart& c = card(k);
            EXPECT_TRUE(c.pnlLabel->enabled());
            // The code typed and left: the item's packs show.
            c.pnlLabel->CodeEdit()->setFocus();
            k.typeText("A");
            k.pressKey(vk::Tab);
            c.GoodsChosen();
            ASSERT_EQ(c.pnlLabel->IdValue(), 5);
            EXPECT_TRUE(c.edtKolLarge->visible());
            EXPECT_DOUBLE_EQ(c.LargeKoef, 10);
            c.edtKolLarge->SetValue(2);
            c.edtKol->SetValue(3);
            c.RecalcTotal();
            EXPECT_EQ(c.lblKol->caption(), "23 кг");
            c.BtnOk1->click();
        });
        EXPECT_TRUE(w.EditRow(true));
        EXPECT_EQ(local(w), (std::vector<std::string>{"6 1.5", "5 23"}));
        w.BtnOk1->click();
    });
    open();
    EXPECT_EQ(stored(), (std::vector<std::string>{"5/0/23", "6/101/1.5"}));
    EXPECT_EQ(value("SELECT IdDirectCosting FROM Label WHERE Id = 7").asInt64(), 501);
}

TEST_F(LabelCalculationTest, CancellingTheCloseQuestionKeepsTheRowsAndNoSavesNothing) {
    app().responder()
        .whenShown("frmLabelCalculation")
        .action([&](Form& f) {
            TfrmLabelCalculation& w = form(f);
            ASSERT_TRUE(w.tblCalculation());
            w.tblCalculation()->first();
            answer = 1;
            w.DeleteRow();
            EXPECT_TRUE(local(w).empty());
            // "Отмена" of the question that closing asks.
            answer = 3;
            w.BtnCancel1->click();
        })
        .action([&](Form& f) {
            TfrmLabelCalculation& w = form(f);
            EXPECT_TRUE(f.visible());
            EXPECT_EQ(boxes.back(), "Сохранить изменения в документе ?");
            EXPECT_TRUE(local(w).empty());
            // "Нет" leaves without saving (the title bar's close).
            answer = 2;
            f.close();
        });
    open();
    EXPECT_EQ(stored(), std::vector<std::string>{"6/101/1.5"});
}

TEST_F(LabelCalculationTest, AFailingInsertKeepsTheStoredSpecificationAndTheRows) {
    exec("CREATE EXCEPTION SpecificationFails 'refused'");
    exec("CREATE TRIGGER SpecificationFails FOR LabelCalculation BEFORE INSERT AS BEGIN "
         "IF (NEW.IdLabel = 5) THEN EXCEPTION SpecificationFails; END");
    app().responder().whenShown("frmLabelCalculation").action([&](Form& f) {
        TfrmLabelCalculation& w = form(f);
        qx::db::LocalTable& t = *w.tblCalculation();
        t.append();
        t["IdLabel"].setAsInteger(5);
        t["Kol"].setAsFloat(2);
        t["IdSection"].setAsInteger(0);
        t.post();
        w.BtnOk1->click();
        EXPECT_EQ(f.modalResult(), mr::None);
        EXPECT_EQ(boxes.back(), "Ошибка при записи строк спецификации");
        EXPECT_EQ(local(w), (std::vector<std::string>{"6 1.5", "5 2"}));
        // "Нет" of the close question leaves without saving.
        answer = 2;
        f.setModalResult(mr::Cancel);
    });
    open();
    exec("DROP TRIGGER SpecificationFails");
    exec("DROP EXCEPTION SpecificationFails");
    EXPECT_EQ(stored(), std::vector<std::string>{"6/101/1.5"});
}

TEST_F(LabelCalculationTest, BulkEntryOfAListedComponentEditsItsRow) {
    app().responder().whenShown("frmLabelCalculation").action([&](Form& f) {
        TfrmLabelCalculation& w = form(f);
        app().responder().whenShown("TfrmDocLargeKart").action([&](Form& k) {
            auto& large = static_cast<TfrmDocLargeKart&>(k);
            EXPECT_EQ(k.caption().rfind("Спецификация на производство: Хлеб", 0), 0u) << k.caption();
            // Only the components' category is offered.
            ASSERT_TRUE(large.qLabel.active());
            for (large.qLabel.first(); !large.qLabel.eof(); large.qLabel.next())
                EXPECT_NE(large.qLabel["LABEL_ID"].asInteger(), 7);
            ASSERT_TRUE(large.qLabel.locate("LABEL_ID", Value(6)));
            app().responder().whenShown("frmLabelCalculationRowKart").action([&](Form& r) {
                TfrmLabelCalculationRowKart& c = card(r);
                EXPECT_FALSE(c.pnlLabel->enabled());
                EXPECT_EQ(c.pnlLabel->IdValue(), 6);
                c.edtKol->SetValue(4);
                c.BtnOk1->click();
            });
            large.itemKolClick();
            k.setModalResult(mr::Cancel);
        });
        w.SpecInput();
        EXPECT_EQ(local(w), std::vector<std::string>{"6 4"});
        w.BtnOk1->click();
    });
    open();
    EXPECT_EQ(stored(), std::vector<std::string>{"6/101/4"});
}

TEST_F(LabelCalculationTest, AProductWithoutAnArticleGetsOneOfItsOwnNameWhenTheSettingAsks) {
    exec("UPDATE Label SET IdDirectCosting = 0 WHERE Id = 7");
    exec("DELETE FROM DocAction");
    gen.SetGenerator("COMMONSPR", 900);
    shop->Service<TShopCalculation>().AutoMakeCosting = true;
    app().responder().whenShown("frmLabelCalculation").action([&](Form& f) {
        TfrmLabelCalculation& w = form(f);
        EXPECT_EQ(w.pnlDirectCosting->IdValue(), 0);
        w.BtnOk1->click();
    });
    open();
    const int article = static_cast<int>(value("SELECT IdDirectCosting FROM Label WHERE Id = 7").asInt64());
    EXPECT_GT(article, 900);
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Id_Type, Code, Name FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", Value(article)}});
    ASSERT_FALSE(r.Empty());
    EXPECT_EQ(r.Rows[0][0].asInt64(), 500);
    EXPECT_EQ(Trim(r.Rows[0][1].asString()), "P");
    EXPECT_EQ(Trim(r.Rows[0][2].asString()), "Хлеб");
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE UPPER(TableName) = 'COMMONSPR' AND IdDoc = :Id AND IdAction = 2",
                    {{"Id", Value(article)}})
                  .asInt64(),
              1);
    EXPECT_EQ(stored(), std::vector<std::string>{"6/101/1.5"});
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST(LabelCalculationRules, TheTotalAndTheDecimals) {
    EXPECT_DOUBLE_EQ(LabelCalculationTotal(3, 2, 10), 23);
    EXPECT_DOUBLE_EQ(LabelCalculationTotal(3, 2, 0), 3);
    EXPECT_EQ(LabelCalculationDecimals(3, true), 0);
    EXPECT_EQ(LabelCalculationDecimals(3, false), 3);
    EXPECT_EQ(LabelCalculationDecimals(0, false), 0);
}

} // namespace
