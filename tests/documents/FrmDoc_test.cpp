// The document form with the working copy of an edited draft: its row
// commands (quantity, deletion, a discount of the discount list) change the
// local rows, a cash-desk kind registers every change on the fiscal
// register first, and OK saves header and rows together.

#include "documents/forms/FrmDoc.h"

#include "DocumentsFixture.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "documents/DocCashRows.h"
#include "documents/ShopDocSave.h"
#include "documents/SprEditWindow.h"
#include "documents/csDocument.h"
#include "documents/forms/DocSkidka.h"
#include "equipment/ShopKKM.h"
#include "platform/db/Field.h"
#include "platform/db/FieldText.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/EditCtrl.h"
#include "costing/ModelCalc.h"
#include "platform/ui/ButtonControls.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

using namespace qx::ui;

namespace {

class FrmDocTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop) VALUES (1, 'SKL1', 'Склад 1', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POK', 'Покупатели', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, 'A1', 'Мыло', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (101, 'B2', 'Щетка', 0)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (100, 1, 10)",
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (101, 1, 20)",
            // A sale at the cash desk and a plain issue.
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, IsKKM, "
            "KindChekKKM) VALUES (3, 'Продажа', '-', 0, 1, 7, 1, 1, 2, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop) "
            "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1)",
            // A sale at the prices of the second price-list column, with
            // discounts typed by hand, and one at the accounting price.
            "ALTER TABLE LabelCena ADD CenaPrice1 NUMERIC(15,4)",
            "ALTER TABLE LabelCena ADD CenaPrice2 NUMERIC(15,4)",
            "UPDATE LabelCena SET CenaPrice1 = 40, CenaPrice2 = 50 WHERE IdLabel = 100",
            "UPDATE LabelCena SET CenaPrice1 = 70, CenaPrice2 = 80 WHERE IdLabel = 101",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, UseSkidka, "
            "TypeCena1, NPriceCena1, CenaRound) VALUES (5, 'Отпуск по прайсу', '-', 0, 1, 7, 1, 1, 1, 3, 2, 2)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, CenaRound) "
            "VALUES (6, 'Продажа со скидкой', '-', 0, 1, 7, 1, 1, 2)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        previousShop = MainShop;
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->NPrice = 2;
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        shop->UseKKM = true;
        shop->ShopKKM = &shop->Service<TShop_KKM>();
        reg = std::make_shared<qx::devices::FiscalRegisterSimulator>();
        shop->ShopKKM->Cash = std::make_shared<TcsDriverCash>(reg);
        InstallShopKKMRegister();
        DocSaveState(*shop).RegisteredCashRows.clear();
        DocCashState(*shop) = TDocCashState{};
        for (const char* sql : {"DELETE FROM Doc", "DELETE FROM Main", "DELETE FROM CashAction", "DELETE FROM EditedRecord"})
            exec(sql);
        exec("SET GENERATOR DOC TO 1000");
    }
    void TearDown() override {
        app().responder().clear();
        SetDocCashRegister(nullptr);
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = previousShop;
        DocumentsFixture::TearDown();
    }
    // A draft of the kind with rows (goods item, quantity, price).
    void draft(int IdDoc, int IdMoves, std::vector<std::array<double, 3>> Rows) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa, CountRow) "
             "VALUES (:Id, :Id, '01.03.2024', 3, 30, 1, 10, :M, 0, 0, 0)",
             {{"Id", qx::db::Value(IdDoc)}, {"M", qx::db::Value(IdMoves)}});
        int n = 0;
        for (const auto& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :K, :C, "
                 ":S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(int(r[0]))},
                  {"K", qx::db::Value(r[1])},
                  {"C", qx::db::Value(r[2])},
                  {"S", qx::db::Value(r[1] * r[2])}});
    }
    // Rows of the form as "code:kol:cena" in row order.
    static std::string shown(TfrmDoc& f) {
        qx::db::LocalTable& t = *f.Document->LocalTable();
        std::string s;
        for (t.first(); !t.eof(); t.next())
            s += (s.empty() ? "" : " ") + Trim(t["Code"].asString()) + ":" + qx::db::formatNumber("0.##", t["kol"].asFloat()) +
                 ":" + qx::db::formatNumber("0.##", t["cena"].asFloat());
        t.first();
        return s;
    }
    static std::string saved(int IdDoc) {
        return value("SELECT COALESCE(LIST(r, ' '), '') FROM (SELECT IdLabel || ':' || CAST(Kol AS NUMERIC(9,0)) || ':' || "
                     "CAST(Summa AS NUMERIC(9,2)) AS r FROM Doc WHERE IdDoc = :Id ORDER BY Id)",
                     {{"Id", qx::db::Value(IdDoc)}})
            .asString();
    }
    static std::string joined(const std::vector<std::string>& Lines) {
        std::string s;
        for (const std::string& l : Lines) s += (s.empty() ? "" : " | ") + l;
        return s;
    }

    TShop* previousShop = nullptr;
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::shared_ptr<qx::devices::FiscalRegisterSimulator> reg;
};

TEST_F(FrmDocTest, RowChangesOfACashDocumentReachTheRegisterBeforeTheyStay) {
    draft(1, 3, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([this](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.Document, nullptr);
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20");
        EXPECT_TRUE(f.itemDelRow->enabled());
        // The first row goes from 2 to 5, then back to 3.
        EXPECT_TRUE(f.ChangeRowKol(5));
        EXPECT_TRUE(f.ChangeRowKol(3));
        // A line the register refuses leaves the row as it was.
        reg->refuseNext("Неверная цена");
        EXPECT_FALSE(f.ChangeRowKol(7));
        EXPECT_EQ(shown(f), "A1:3:10 B2:1:20");
        EXPECT_EQ(f.RowsTotal().toString(), "50");
        // The second row raised to 2, then deleted: its whole quantity is
        // cancelled.
        f.Document->LocalTable()->last();
        EXPECT_TRUE(f.ChangeRowKol(2));
        answer = 1;  // "Да"
        EXPECT_TRUE(f.itemDelRowClick());
        EXPECT_EQ(shown(f), "A1:3:10");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 1, false));
    EXPECT_EQ(joined(reg->Journal), "продажа Мыло 5*10.00 отд.0 | сторно Мыло 2*10.00 отд.0 | продажа Щетка 2*20.00 отд.0 | "
                                    "сторно Щетка 2*20.00 отд.0");
    // The cancellations are in the cash log; header and rows are saved together.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CashAction WHERE IdDoc = 1").asInt64(), 2);
    EXPECT_EQ(saved(1), "100:3:30.00");
    EXPECT_EQ(value("SELECT CAST(Summa AS NUMERIC(9,2)) || ';' || CountRow FROM Main WHERE Id = 1").asString(), "30.00;1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
}

TEST_F(FrmDocTest, RowsOfAnotherKindChangeWithoutTheRegisterAndCancelLeavesThemSaved) {
    draft(2, 4, {{100, 2, 10}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_TRUE(f.ChangeRowKol(4));
        EXPECT_EQ(f.RowsTotal().toString(), "40");
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 2, false));
    EXPECT_TRUE(reg->Journal.empty());
    EXPECT_EQ(saved(2), "100:2:20.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);
    // Viewing has no working copy and no row commands.
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        EXPECT_EQ(f.Document, nullptr);
        EXPECT_FALSE(f.itemDiscount->enabled());
        EXPECT_FALSE(f.ChangeRowKol(9));
    }).result(mr::Cancel);
    EXPECT_FALSE(OpenDoc(*shop, 2, true));
}

TEST_F(FrmDocTest, TheDiscountCommandAppliesTheChosenDiscountOfTheList) {
    // The discounts reference is one of the built-in user-defined tables.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    exec("DELETE FROM DiscountList");
    exec("INSERT INTO DiscountList (Id, Name, nPrice, PercentSkid, Status) VALUES (1, 'Постоянный', 0, 10, 0)");
    draft(3, 4, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // The list's window, in choose mode, read-only.
        app().responder().whenShown("frmSprEditForm").action([](Form& w) {
            auto& list = dynamic_cast<TfrmSprEditForm&>(w);
            EXPECT_EQ(list.caption(), "Справочник скидок");
            EXPECT_EQ(list.CurrentId(), 1);
        }).key(vk::Return);
        f.itemDiscount->click();
        EXPECT_EQ(shown(f), "A1:2:9 B2:1:18");
        EXPECT_DOUBLE_EQ(f.Move.PercentDiscount, 10);
        // Nothing chosen changes nothing.
        app().responder().whenShown("frmSprEditForm").result(mr::Cancel);
        EXPECT_FALSE(f.itemDiscountClick());
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 3, false));
    EXPECT_EQ(saved(3), "100:2:18.00 101:1:18.00");
}

TEST_F(FrmDocTest, TheHandDiscountPricesTheMarkedRowsOrElseTheCurrentRowFromTheChosenColumn) {
    draft(5, 5, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.itemSkidka->enabled());
        // No row marked: only the current (first) row, 10 % off column 2.
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            EXPECT_EQ(d.caption(), "Расчет цен: Скидка от цены прайса");
            // The kind's column is offered first.
            EXPECT_EQ(d.cmbPrice->GetItemCode(d.cmbPrice->itemIndex()), "CENAPRICE2");
            d.PercentEdit(1)->setValue(10.0);
            d.BtnOk1->click();
        });
        f.itemSkidka->click();
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:20");
        qx::db::LocalTable& t = *f.Document->LocalTable();
        EXPECT_EQ(Trim(t["Code"].asString()), "A1");
        EXPECT_EQ(t["nPrice"].asInteger(), 2);
        EXPECT_DOUBLE_EQ(t["Skidka"].asFloat(), 10);
        // The second row marked: it alone is priced, from column 1 less
        // 5 %, loses its mark, and the cursor goes to the first row.
        t.last();
        t.edit();
        t["Ins"].setAsString("*");
        t.post();
        app().responder().whenShown("frmDocSkidka").action([](Form& w) {
            auto& d = dynamic_cast<TfrmDocSkidka&>(w);
            d.cmbPrice->setItemIndex(0);
            d.PercentEdit(1)->setValue(5.0);
            d.BtnOk1->click();
        });
        EXPECT_TRUE(f.itemSkidkaClick());
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:66.5");
        EXPECT_EQ(Trim(t["Code"].asString()), "A1");
        std::string marks;
        for (t.first(); !t.eof(); t.next()) marks += Trim(t["Ins"].asString());
        EXPECT_EQ(marks, "");
        // A cancelled dialog changes nothing.
        app().responder().whenShown("frmDocSkidka").result(mr::Cancel);
        EXPECT_FALSE(f.itemSkidkaClick());
        EXPECT_EQ(shown(f), "A1:2:45 B2:1:66.5");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 5, false));
    EXPECT_EQ(saved(5), "100:2:90.00 101:1:66.50");
}

TEST_F(FrmDocTest, ADiscountSumBringsTheDocumentToItsListTotalLessTheSum) {
    struct Case {
        std::vector<std::array<double, 3>> rows;
        double sum;
        const char* shown;  // rows after the discount
        const char* total;
    };
    const Case cases[] = {
        // 10 % exactly.
        {{{100, 2, 10}, {101, 1, 20}}, 4, "A1:2:9 B2:1:18", "36.00"},
        // Rounding leaves 0.01 short: the row with a quantity of 1 takes it.
        {{{100, 3, 10}, {101, 1, 20}}, 0.07, "A1:3:9.99 B2:1:19.96", "49.93"},
        // No row of quantity 1: the first row's sum takes it, its price follows.
        {{{100, 3, 10}}, 1, "A1:3:9.67", "29.00"},
        // No sum: the rows keep their list prices.
        {{{100, 2, 10}, {101, 1, 20}}, 0, "A1:2:10 B2:1:20", "40.00"},
    };
    int id = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        draft(++id, 6, c.rows);
        app().responder().whenShown("frmDoc").action([&c](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            f.CalcDiscountBySumma(Currency::fromDouble(c.sum));
            EXPECT_EQ(shown(f), c.shown);
            EXPECT_EQ(f.RowsTotal().toFixed(2), c.total);
            EXPECT_TRUE(f.BtnOkClick());
        });
        EXPECT_TRUE(OpenDoc(*shop, id, false));
        EXPECT_EQ(value("SELECT CAST(Summa AS NUMERIC(9,2)) || '' FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}})
                      .asString(),
                  c.total);
    }
    // The command asks for the sum; a cancelled question changes nothing.
    draft(70, 6, {{100, 2, 10}, {101, 1, 20}});
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        app().responder().whenShown("frmDocDiscountSum").result(mr::Cancel);
        f.itemDiscountSum->click();
        EXPECT_EQ(shown(f), "A1:2:10 B2:1:20");
        app().responder().whenShown("frmDocDiscountSum").action([](Form& w) {
            dynamic_cast<TfrmDocDiscountSum&>(w).edSumma->setValue(4.0);
        }).result(mr::Ok);
        EXPECT_TRUE(f.itemDiscountSumClick());
        EXPECT_EQ(shown(f), "A1:2:9 B2:1:18");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 70, false));
    EXPECT_EQ(saved(70), "100:2:18.00 101:1:18.00");
}

TEST_F(FrmDocTest, TheCalculationModelPricesTheRowsAndItsDialogChangesThePrice) {
    // The kind binds the model to the counterparty object with the button a
    // tab stop; the model's script prices a row at (2 x quantity + 1) x 10.
    for (const char* t : {"ModelCalcValue", "ModelCalcParam", "ModelCalc"}) exec(std::string("DELETE FROM ") + t);
    exec("INSERT INTO ModelCalc (Id, Name, AutoCalcScript) VALUES (1, 'Цена', 'begin\n  DOC.CENA := B * 10;\nend')");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (1, 1, 1, 'A', 'Основа', 'DOC.KOL * 2', 1, 2)");
    exec("INSERT INTO ModelCalcParam (Id, IdModelCalc, NPosition, Name, Description, Formula, DoStore, NDecimal) "
         "VALUES (2, 1, 2, 'B', 'Итог', 'A + 1', 1, 2)");
    exec("UPDATE Moves SET ModelsCalc = '3=1,2;' WHERE Id = 4");
    draft(7, 4, {{100, 2, 10}});
    exec("UPDATE Main SET IdModelCalc = 1 WHERE Id = 7");
    app().responder().whenShown("frmParamCalc").action([](Form& f) {
        auto* a = f.find<TEditNumber>("edtA");
        ASSERT_NE(a, nullptr);
        a->SetValue(2);
        a->OnExit(a);
    }).result(mr::Ok);
    app().responder().whenShown("frmDoc").action([](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.ModelCalc, nullptr);
        EXPECT_TRUE(f.btnModelCalc->visible());
        EXPECT_EQ(f.ModelCalcMode, 2);
        EXPECT_TRUE(f.ChangeRowKol(4));
        EXPECT_EQ(shown(f), "A1:4:90");
        // A = 2 typed in the dialog: B = 3, the price 30.
        EXPECT_TRUE(f.btnModelCalcClick());
        EXPECT_EQ(shown(f), "A1:4:30");
        EXPECT_TRUE(f.BtnOkClick());
    });
    EXPECT_TRUE(OpenDoc(*shop, 7, false));
    EXPECT_EQ(saved(7), "100:4:120.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ModelCalcValue WHERE IdMain = 7 AND IdDoc = 71 AND IsManualChange = 1")
                  .asInt64(),
              1);
    exec("UPDATE Moves SET ModelsCalc = NULL WHERE Id = 4");
}

} // namespace
