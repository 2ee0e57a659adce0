// The revaluation act form: a new act from the register with an item at its
// new price, saved whole (header, rows and totals) or not at all, and posted
// and un-posted from the register.

#include "prices/ChangeCenaR.h"

#include "core/data/SelectRows.h"
#include "goods/ShopLabelPanelCode.h"
#include "core/report/Preview.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"
#include "core/data/StrProc.h"
#include "goods/GoodsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/StdControls.h"
#include "prices/ChangeCena.h"
#include "support/TempDir.h"
#include "trade/core/ShopChangeCena.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// Sets up two groups: 1 has a single price per item, 2 has price columns and the objects 63 and
// 64. The quantities and prices below are the source of the totals the tests expect.
class ChangeCenaRTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // In group 1 there are 5 of item 601 at 10 and 2 of item 602 at 20, 90 in all. Object 63
        // holds item 601 in two sections, 4 in the one of column 1 and 7 in the one of column 2.
        // Object 64 has no sections, which one test relies on.
        for (const char* sql :
             {"UPDATE Setting SET DateActual = NULL, MinDate = NULL",
              "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 0) MATCHING (Id)",
              "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (61, 'S61', 'Магазин', 1, 1, 61)",
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (610, 61, '610', 'Зал')",
              "INSERT INTO Label (Id, Code, FullName, Status) VALUES (601, 'M1', 'Мыло', 0)",
              "INSERT INTO Label (Id, Code, FullName, Status) VALUES (602, 'M2', 'Шампунь', 0)",
              "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (6101, 601, 610, 0, 5)",
              "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (6102, 602, 610, 0, 2)",
              "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (601, 1, 10)",
              "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (602, 1, 20)",
              "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (62, 'OUT', 'Отчеты о продажах', 0)",
              "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (2, 'Опт', 1) MATCHING (Id)",
              "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (63, 'S63', 'Склад опт', 1, 2, 63)",
              "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (64, 'S64', 'Склад выезд', 1, 2, 64)",
              // Object 63's sections by their main price column.
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (6301, 63, '6301', 'Опт 1', 1)",
              "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (6302, 63, '6302', 'Опт 2', 2)",
              "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (63011, 601, 6301, 0, 4)",
              "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (63021, 601, 6302, 0, 7)",
              "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (601, 2, 0)",
              "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (67, 'Продажа по отчету', '-', 0, 61)",
              "UPDATE Type_oper SET Status = 0 WHERE Id IN (61, 63, 64)"})
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // The base runs first because the shop it provides is used right after. Ids 67 and 62 are the
    // move and the operation type inserted for the suite, and the list of moves is written with a
    // comma on both sides of the id.
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        shop->ShopChangeCena = &shop->Service<TShopChangeCena>();
        shop->ShopChangeCena->IDMOVESOUT = ",67,";
        shop->ShopChangeCena->IDOPEROUT = 62;
        shop->UseRevaluation = true;
        app().reset();
    }
    // Undoes the setup in reverse: the application is reset while MainShop still points at the
    // shop, then the pointer is cleared, and the base is torn down last.
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    qx::test::TempDir temp;
};

TEST_F(ChangeCenaRTest, ANewActIsSavedWholeOrNotAtAll) {
    user.Rights.SetText("302=,1,2,3,4,\r\n");
    auto w = makeForm<TfrmChangeCena>(nullptr);
    w->Open(1, 302);
    ASSERT_TRUE(w->nbInsert->enabled());
    // The action has to be registered before InsertClick, which shows the form and comes back only
    // when the form is closed. What is asserted inside it therefore runs in the middle of that
    // click.
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        EXPECT_EQ(a.edtNDoc->text(), "1");
        ASSERT_TRUE(a.AddItem("M1", "11"));
        ASSERT_TRUE(a.AddItem("M2", "25"));
        // The same item again replaces its rows.
        ASSERT_TRUE(a.AddItem("M1", "12"));
        a.edtPrim->setText("весна");
        a.BtnOk1->click();
    });
    w->InsertClick();
    // After the insert the register stands on the new act, so its id can be taken from the current
    // row.
    const int id = w->CurrentId();
    ASSERT_GT(id, 0);
    // Was 5 x 10 + 2 x 20 = 90, now 5 x 12 + 2 x 25 = 110, difference 20. Two rows and the price
    // 12 show that the first entry of M1 at 11 is gone.
    EXPECT_EQ(value("SELECT CountRow || ' ' || CAST(Summa_was AS NUMERIC(9,2)) || ' ' || "
                    "CAST(Summa_now AS NUMERIC(9,2)) || ' ' || CAST(Summa_nacenka AS NUMERIC(9,2)) || ' ' || Prim "
                    "FROM ChangeCena_H WHERE Id = " + std::to_string(id))
                  .asString(),
              "2 90.00 110.00 20.00 весна");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = " + std::to_string(id)).asInt64(), 2);

    // A failure at a row's insert leaves the act as it was.
    exec("CREATE EXCEPTION ChangeCenaRTestFail 'row refused'");
    // Only item 602 is refused, so the header or the row of 601 may already be written when the
    // failure comes. They have to be rolled back with it.
    exec("CREATE TRIGGER ChangeCenaRTestFail FOR ChangeCena_R BEFORE INSERT AS BEGIN "
         "IF (NEW.IdLabel = 602) THEN EXCEPTION ChangeCenaRTestFail; END");
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        a.edtPrim->setText("не сохранено");
        EXPECT_FALSE(a.Save());
        // A failed save leaves the form open, so the test has to close it itself.
        a.setModalResult(mr::Cancel);
    });
    answer = 1;
    w->EditClick();
    // The trigger goes first, since Firebird does not drop an exception that a trigger still uses.
    exec("DROP TRIGGER ChangeCenaRTestFail");
    exec("DROP EXCEPTION ChangeCenaRTestFail");
    EXPECT_EQ(value("SELECT Prim FROM ChangeCena_H WHERE Id = " + std::to_string(id)).asString(), "весна");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = " + std::to_string(id)).asInt64(), 2);
    // Ctrl+Enter posts (the new prices in force), again un-posts (the old back).
    boxes.clear();
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(id)));
    // The key press goes through the focused control, so the list must have the focus.
    w->setActiveControl(w->grdActs);
    w->pressKey(vk::Return, shift::Ctrl);
    // Posting should ask and report nothing. A box that did appear is printed, which tells why the
    // status check after it fails.
    for (const std::string& b : boxes) ADD_FAILURE() << b;
    EXPECT_EQ(value("SELECT Status FROM ChangeCena_H WHERE Id = " + std::to_string(id)).asInt64(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 601 AND IdShop = 1").asDouble(), 12);
    // The key works on the current row, so the act is located again before the second press.
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(id)));
    w->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(value("SELECT Status FROM ChangeCena_H WHERE Id = " + std::to_string(id)).asInt64(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 601 AND IdShop = 1").asDouble(), 10);
    // Without the setting no act is made.
    shop->UseRevaluation = false;
    boxes.clear();
    w->InsertClick();
    ASSERT_EQ(boxes.size(), 1u);
    // With the setting off the click ends in this one message instead of the form.
    EXPECT_NE(boxes[0].find("отключена возможность работать с переоценками"), std::string::npos);
    w->close();
}


// Another workstation posts, or deletes, the act while this one has it open
// or listed as a draft: the posted act keeps its status and its rows (taking
// it back restores the old prices from them), the deleted one stays deleted.
TEST_F(ChangeCenaRTest, AnActPostedOrDeletedElsewhereIsNotWrittenOverNorStripped) {
    user.Rights.SetText("302=,1,2,3,4,\r\n");
    auto w = makeForm<TfrmChangeCena>(nullptr);
    w->Open(1, 302);
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        ASSERT_TRUE(a.AddItem("M1", "12"));
        a.edtPrim->setText("осень");
        a.BtnOk1->click();
    });
    w->InsertClick();
    const int id = w->CurrentId();
    ASSERT_GT(id, 0);
    const std::string act = std::to_string(id);
    // Reads the status, the note and the row count as one string: "1 осень 1" is a posted act with
    // one row. A deleted header gives "нет", and the rows are counted apart from it, so rows left
    // behind would show as "нет 1".
    const auto stored = [&] {
        return value("SELECT COALESCE((SELECT Status || ' ' || Trim(Prim) FROM ChangeCena_H WHERE Id = " + act +
                     "), 'нет') || ' ' || (SELECT COUNT(*) FROM ChangeCena_R WHERE IdDoc = " + act + ") FROM RDB$DATABASE")
            .asString();
    };
    std::string error;
    // Posted while its window is open.
    app().responder().whenShown("frmChangeCena_R").action([&](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        // Posts through the service, past the open window, which still takes the act for a draft.
        // Save has to check the status in the database, not the one it loaded.
        ASSERT_TRUE(shop->ShopChangeCena->SetStatusFinal(id, error)) << error;
        a.edtPrim->setText("зима");
        boxes.clear();
        EXPECT_FALSE(a.Save());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Редактировать можно только документы в статусе <Черновик>"), std::string::npos);
        a.setModalResult(mr::Cancel);
    });
    answer = 1;
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(id)));
    w->EditClick();
    // The note is still "осень" and not "зима", and the row is still there: the refused save
    // touched neither table.
    EXPECT_EQ(stored(), "1 осень 1");
    EXPECT_DOUBLE_EQ(value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 601 AND IdShop = 1").asDouble(), 12);
    // Posted while the register still lists it as a draft.
    ASSERT_TRUE(shop->ShopChangeCena->SetStatusDraft(id, error)) << error;
    // The list is re-read while the act is a draft, and only then is the act posted again. Without
    // this order the list would not be out of date and the check at deletion would not be reached.
    w->RefreshList();
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(id)));
    ASSERT_TRUE(shop->ShopChangeCena->SetStatusFinal(id, error)) << error;
    boxes.clear();
    w->DeleteClick();
    // The first box is the question whether to delete, answered yes by the answer set above. The
    // refusal comes second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("Удалять можно только документ со статусом <Черновик>"), std::string::npos);
    EXPECT_EQ(stored(), "1 осень 1");
    ASSERT_TRUE(shop->ShopChangeCena->SetStatusDraft(id, error)) << error;
    // The old price is back at 10, which needs the act's rows. Had the refused deletion removed
    // them, there would be nothing to restore it from.
    EXPECT_DOUBLE_EQ(value("SELECT Cena_R FROM LabelCena WHERE IdLabel = 601 AND IdShop = 1").asDouble(), 10);
    // Deleted from another register while its window is open.
    w->RefreshList();
    app().responder().whenShown("frmChangeCena_R").action([&](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        // A second register plays the other workstation and deletes the act while this form is
        // still open on it.
        auto other = makeForm<TfrmChangeCena>(nullptr);
        other->Open(1, 302);
        ASSERT_TRUE(other->qActs.locate("ID", qx::db::Value(id)));
        other->DeleteClick();
        other->close();
        // Makes sure that the header and the rows are really gone before Save is tried.
        ASSERT_EQ(stored(), "нет 0");
        boxes.clear();
        // Save must not bring the act back by inserting it anew. It reports the deletion and
        // writes nothing.
        EXPECT_FALSE(a.Save());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Документ удален с другой рабочей станции"), std::string::npos);
        a.setModalResult(mr::Cancel);
    });
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(id)));
    w->EditClick();
    EXPECT_EQ(stored(), "нет 0");
    w->close();
}

TEST_F(ChangeCenaRTest, TheRealQuantityCardSetsTheRevaluedQuantity) {
    user.Rights.SetText("302=,1,2,3,4,\r\n");
    auto w = makeForm<TfrmChangeCena>(nullptr);
    w->Open(1, 302);
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        // F3 goes from the header to the rows and back.
        EXPECT_EQ(a.pcAct->activePage(), a.tsHeader);
        a.pressKey(vk::F3);
        EXPECT_EQ(a.pcAct->activePage(), a.tsRows);
        a.pressKey(vk::F3);
        EXPECT_EQ(a.pcAct->activePage(), a.tsHeader);
        ASSERT_TRUE(a.AddItem("M1", "12"));
        qx::db::LocalTable& t = *a.tblRows;
        // A new row starts with the whole quantity on hand, 5, as the real one.
        EXPECT_DOUBLE_EQ(t["Kol_Real"].asFloat(), 5);
        // Registered from inside the act form's own action: the card is a second modal form,
        // opened by EditQuantity further down.
        app().responder().whenShown("frmChangeCenaKart").action([](Form& c) {
            auto& card = dynamic_cast<TfrmChangeCenaKart&>(c);
            EXPECT_EQ(card.lblKolTek->caption(), "5");
            // A group without price columns: the count starts from nothing.
            EXPECT_EQ(card.activeControl(), card.edtKolReal);
            // The field starts at 0, so the typed 3 is the count itself and is not added to the 5
            // on hand.
            EXPECT_DOUBLE_EQ(card.edtKolReal->valueOr0(), 0);
            card.typeText("3");
            card.BtnOk1->click();
        });
        ASSERT_TRUE(a.EditQuantity());
        EXPECT_DOUBLE_EQ(t["Kol_Real"].asFloat(), 3);
        // Follows from the count: 5 on hand less 3 real gives 2 out, and the sum becomes 3 x (12 -
        // 10) = 6.
        EXPECT_DOUBLE_EQ(t["kol_out"].asFloat(), 2);
        EXPECT_DOUBLE_EQ(t["summa"].asFloat(), 6);
        a.BtnOk1->click();
    });
    w->InsertClick();
    const int id = w->CurrentId();
    ASSERT_GT(id, 0);
    // The header totals use the counted 3, not the 5 on hand: 3 x 10 = 30, 3 x 12 = 36, difference
    // 6.
    EXPECT_EQ(value("SELECT CountRow || ' ' || CAST(Summa_was AS NUMERIC(9,2)) || ' ' || "
                    "CAST(Summa_now AS NUMERIC(9,2)) || ' ' || CAST(Summa_nacenka AS NUMERIC(9,2)) "
                    "FROM ChangeCena_H WHERE Id = " + std::to_string(id))
                  .asString(),
              "1 30.00 36.00 6.00");
}


TEST_F(ChangeCenaRTest, AnActOfAGroupWithPriceColumnsIsNumberedByItsObject) {
    auto a = makeForm<TfrmChangeCena_R>(nullptr);
    // The form is opened here without the register, so the test draws the id for the new act and
    // sets the group and the mode itself.
    a->IdAct = MainShop->idGenerator().NextId("ChangeCena_H");
    a->IdShop = 2;
    a->Mode = 1;
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& act = dynamic_cast<TfrmChangeCena_R&>(f);
        EXPECT_TRUE(act.cmbObject->visible());
        // The number stays blank until saving, because it comes from the counter of the object and
        // none has been settled yet. In group 1 the form offers a number at once.
        EXPECT_EQ(act.edtNDoc->text(), "");
        act.cmbObject->setItemIndex(1);  // "Склад выезд"
        EXPECT_TRUE(act.Save());
        EXPECT_EQ(act.edtNDoc->text().size(), 6u);
        // The act is already stored by Save. Cancel only closes the form and does not take it
        // back.
        act.setModalResult(mr::Cancel);
    });
    a->showModal();
    EXPECT_EQ(value("SELECT IdTypeSection FROM ChangeCena_H WHERE Id = " + std::to_string(a->IdAct)).asInt64(), 64);
    const std::string first = Trim(value("SELECT NDoc FROM ChangeCena_H WHERE Id = " + std::to_string(a->IdAct)).asString());
    // The next act of the same object takes the next number of its counter.
    auto b = makeForm<TfrmChangeCena_R>(nullptr);
    b->IdAct = MainShop->idGenerator().NextId("ChangeCena_H");
    b->IdShop = 2;
    b->Mode = 1;
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& act = dynamic_cast<TfrmChangeCena_R&>(f);
        act.cmbObject->setItemIndex(1);
        EXPECT_TRUE(act.Save());
        act.setModalResult(mr::Cancel);
    });
    b->showModal();
    const std::string second = Trim(value("SELECT NDoc FROM ChangeCena_H WHERE Id = " + std::to_string(b->IdAct)).asString());
    // Compared as numbers, so padding in the six characters does not matter. The second is exactly
    // one higher only if both acts used the same counter.
    EXPECT_EQ(std::stoi(second), std::stoi(first) + 1) << first << " " << second;
}


TEST_F(ChangeCenaRTest, InAGroupWithPriceColumnsOnlyTheSectionsOfTheChosenColumnAreRepriced) {
    setting("ПРАЙС", "NPrice", skInteger, "2");
    // The group's price list makes its columns, as the program does when it reads them.
    shop->ReadPriceSetting(2);
    // Has to follow the reading of the price list, which makes the CenaPrice columns. Cena_R of
    // this item in group 2 is 0, so an old price of 30 can only come from column 1.
    exec("UPDATE LabelCena SET CenaPrice1 = 30 WHERE IdLabel = 601 AND IdShop = 2");
    auto a = makeForm<TfrmChangeCena_R>(nullptr);
    a->IdAct = MainShop->idGenerator().NextId("ChangeCena_H");
    a->IdShop = 2;
    a->Mode = 1;
    app().responder().whenShown("frmChangeCena_R").action([this](Form& f) {
        auto& act = dynamic_cast<TfrmChangeCena_R&>(f);
        ASSERT_TRUE(act.cmbPrice->visible());
        ASSERT_EQ(act.cmbPrice->items().size(), 2u);
        act.cmbObject->setItemIndex(0);  // "Склад опт"
        act.cmbPrice->setItemIndex(0);
        // Section 6302 belongs to column 2 and is left out, so its 7 pieces must not enter the
        // act: the quantity below is 4 and not 11.
        EXPECT_EQ(act.SectionList(), "6301");
        EXPECT_EQ(act.RepricedField(), "CenaPrice1");
        ASSERT_TRUE(act.AddItem("M1", "33"));
        qx::db::LocalTable& t = *act.tblRows;
        int rows = 0;
        for (t.first(); !t.eof(); t.next(), ++rows) {
            EXPECT_EQ(t["IdSection"].asInteger(), 6301);
            EXPECT_DOUBLE_EQ(t["Kol_Tek"].asFloat(), 4);
            EXPECT_DOUBLE_EQ(t["cena_was"].asFloat(), 30);
        }
        // The checks in the loop would also pass on an empty table, so the number of rows is
        // checked as well.
        EXPECT_EQ(rows, 1);
        // An object without sections of that column: nothing added, said so.
        act.cmbObject->setItemIndex(1);
        boxes.clear();
        EXPECT_FALSE(act.AddItem("M2", "40"));
        ASSERT_EQ(boxes.size(), 1u);
        // Compares only the beginning of the message, so the text after the object's name may
        // differ.
        EXPECT_EQ(boxes[0].rfind("Не определен список секций по объекту учета S64", 0), 0u) << boxes[0];
        act.setModalResult(mr::Cancel);
    });
    a->showModal();
}


TEST_F(ChangeCenaRTest, TheNewPriceDialogShowsTheOldPriceAndWantsAnItem) {
    auto d = makeForm<TfrmChangeCenaNew>(nullptr);
    d->IdShop = 1;
    bool refused = false;
    app().responder().whenShown("frmChangeCenaNew").action([this, &refused](Form& f) {
        auto& n = dynamic_cast<TfrmChangeCenaNew&>(f);
        boxes.clear();
        // OK without an item gives the message, keeps the dialog open and puts the focus back into
        // the code field.
        n.BtnOk1->click();
        refused = boxes == std::vector<std::string>{"Укажите товар для переоценки"};
        EXPECT_EQ(n.activeControl(), n.PanelLabel->CodeEdit());
        // Typing goes to the focused control, so this relies on the focus checked just above.
        n.typeText("M1");
        n.setActiveControl(n.edtCena);  // leaving the code shows the price
        EXPECT_EQ(n.lblCenaWas->caption(), "Цена была: 10");
        n.typeText("11");
        n.BtnOk1->click();
    });
    EXPECT_EQ(d->showModal(), mr::Ok);
    EXPECT_TRUE(refused);
    EXPECT_EQ(d->PanelLabel->IdValue(), 601);
}


// What the report list was asked to preview.
struct ChangeCenaReportCall {
    int Id = 0;
    std::map<std::string, std::string> Vars;
};

TEST_F(ChangeCenaRTest, RowsAreDeletedTotalledAndTheReportsGetTheAct) {
    user.Rights.SetText("302=,1,2,3,4,\r\n");
    std::vector<ChangeCenaReportCall> reports;
    // Replaces the program-wide preview hook with one that records the call and reports success.
    // It holds a reference to a local vector, so it must be cleared before the test ends.
    qx::report::ListReportPreview() = [&reports](int Id, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        reports.push_back({Id, Vars});
        return true;
    };
    auto w = makeForm<TfrmChangeCena>(nullptr);
    w->Open(1, 302);
    int idAct = 0;
    app().responder().whenShown("frmChangeCena_R").action([&](Form& f) {
        auto& a = dynamic_cast<TfrmChangeCena_R&>(f);
        // The id is known before the act is saved, and the checks after the form has closed need
        // it.
        idAct = a.IdAct;
        EXPECT_EQ(a.caption(), "Ввод нового документа");
        EXPECT_EQ(a.activeControl(), a.dtpDate);
        ASSERT_TRUE(a.AddItem("M1", "12"));  // 5 x (12 - 10)
        ASSERT_TRUE(a.AddItem("M2", "25"));  // 2 x (25 - 20)
        // The totals follow the rows as they are added: 10 + 10 is the difference, 60 + 50 the new
        // sum and 50 + 40 the old one.
        EXPECT_EQ(a.lblAllSumma->caption(), "20.00");
        EXPECT_EQ(a.lblAllSummaNow->caption(), "110.00");
        EXPECT_EQ(a.lblAllSummaWas->caption(), "90.00");
        a.edtPrim->setText("лето");
        // The current row's item goes away with the question answered yes.
        ASSERT_TRUE(a.tblRows->locate("IdLabel", qx::db::Value(602)));
        boxes.clear();
        ASSERT_TRUE(a.DeleteItem());
        EXPECT_EQ(boxes, std::vector<std::string>{"Удалить запись ?"});
        // Only M1 is left: 5 x 2 = 10 is the difference and 5 x 10 = 50 the old sum.
        EXPECT_EQ(a.lblAllSumma->caption(), "10.00");
        EXPECT_EQ(a.lblAllSummaWas->caption(), "50.00");
        // Asked for before OK is pressed. The variables checked below still carry the note just
        // typed and the item of the remaining row, 601.
        a.PreviewReport(1);
        // Ctrl+Enter presses OK: the act is saved and the form closes.
        a.pressKey(vk::Return, shift::Ctrl);
    });
    w->InsertClick();
    ASSERT_GT(idAct, 0);
    EXPECT_EQ(value("SELECT CountRow || ' ' || Prim FROM ChangeCena_H WHERE Id = " + std::to_string(idAct)).asString(),
              "1 лето");
    // Creating the act leaves exactly one log record for its header, under action 2. The table
    // name is compared in upper case, so its spelling in the log does not matter.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = " + std::to_string(idAct) +
                    " AND IdAction = 2 AND Upper(TableName) = 'CHANGECENA_H'")
                  .asInt64(),
              1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].Id, 1);
    EXPECT_EQ(reports[0].Vars["IdDoc"], std::to_string(idAct));
    EXPECT_EQ(reports[0].Vars["IdShop"], "1");
    EXPECT_EQ(reports[0].Vars["Prim"], "лето");
    EXPECT_EQ(reports[0].Vars["IdLabel"], "601");
    // The register's report 2 with the current act and the group.
    ASSERT_TRUE(w->qActs.locate("ID", qx::db::Value(idAct)));
    w->nbPreview->click();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].Id, 2);
    EXPECT_EQ(reports[1].Vars["IdDoc"], std::to_string(idAct));
    EXPECT_EQ(reports[1].Vars["IdShop"], "1");
    EXPECT_EQ(w->lblPrim->caption(), "лето");
    w->close();
    // With rights on print the preview wants right 24.
    shop->UseRightsOnPrint = true;
    // Rights 1 to 4 are granted but not 24, so a register opened after the switch has both buttons
    // disabled.
    auto locked = makeForm<TfrmChangeCena>(nullptr);
    locked->Open(1, 302);
    EXPECT_FALSE(locked->nbPreview->enabled());
    EXPECT_FALSE(locked->nbPrint->enabled());
    // Calling the method directly gets past the disabled button, so the right has to be checked
    // inside it too. The count of reports stays at 2.
    locked->PreviewReport(2);
    EXPECT_EQ(reports.size(), 2u);
    shop->UseRightsOnPrint = false;
    // Takes the hook away before the vector it refers to is destroyed.
    qx::report::ListReportPreview() = nullptr;
}


TEST_F(ChangeCenaRTest, AnActOfAPriceColumnIsPostedAndRevertedOnThatColumn) {
    setting("ПРАЙС", "NPrice", skInteger, "2");
    shop->ReadPriceSetting(2);
    // Three different prices, so that a write to the wrong column shows up in the combined string.
    exec("UPDATE LabelCena SET CenaPrice1 = 30, CenaPrice2 = 40, Cena_R = 7 WHERE IdLabel = 601 AND IdShop = 2");
    auto a = makeForm<TfrmChangeCena_R>(nullptr);
    a->IdAct = MainShop->idGenerator().NextId("ChangeCena_H");
    a->IdShop = 2;
    a->Mode = 1;
    app().responder().whenShown("frmChangeCena_R").action([](Form& f) {
        auto& act = dynamic_cast<TfrmChangeCena_R&>(f);
        act.cmbObject->setItemIndex(0);
        act.cmbPrice->setItemIndex(0);
        ASSERT_TRUE(act.AddItem("M1", "33"));
        act.BtnOk1->click();
    });
    ASSERT_EQ(a->showModal(), mr::Ok);
    const auto prices = [this] {
        return value("SELECT CAST(CenaPrice1 AS NUMERIC(9,2)) || ' ' || CAST(CenaPrice2 AS NUMERIC(9,2)) || ' ' || "
                     "CAST(Cena_R AS NUMERIC(9,2)) FROM LabelCena WHERE IdLabel = 601 AND IdShop = 2")
            .asString();
    };
    std::string error;
    ASSERT_TRUE(shop->ShopChangeCena->SetStatusFinal(a->IdAct, error)) << error;
    // Posting changes column 1 from 30 to 33 and leaves column 2 and the accounting price alone.
    // Going back to draft restores the 30.
    EXPECT_EQ(prices(), "33.00 40.00 7.00");
    ASSERT_TRUE(shop->ShopChangeCena->SetStatusDraft(a->IdAct, error)) << error;
    EXPECT_EQ(prices(), "30.00 40.00 7.00");
}


TEST_F(ChangeCenaRTest, TheFilterPicksSeveralObjectsOfAGroupWithPriceColumns) {
    user.Rights.SetText("302=,1,2,3,4,\r\n");
    // One act goes to object 63 and two to object 64, so choosing 64 must drop at least the first
    // and keep at least two.
    for (auto [id, object] : {std::pair{9101, 63}, {9102, 64}, {9103, 64}})
        exec("INSERT INTO ChangeCena_H (Id, IdShop, DateDoc, NDoc, Status, IdTypeSection, NPrice) VALUES (" +
             std::to_string(id) + ", 2, 'NOW', 'F', 0, " + std::to_string(object) + ", 1)");
    auto w = makeForm<TfrmChangeCena>(nullptr);
    w->Open(2, 302);
    // Other acts of group 2 may be in the list as well, so the counts are compared with this one
    // and not with fixed numbers.
    const int all = w->qActs.recordCount();
    ASSERT_GE(all, 3);
    app().responder().whenShown("frmChangeCenaFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmChangeCenaFiltr&>(f);
        ASSERT_TRUE(d.pcObjects->visible());
        d.pcObjects->SetIdList("64");
        d.BtnOk1->click();
    });
    w->FilterClick();
    EXPECT_LT(w->qActs.recordCount(), all);
    EXPECT_GE(w->qActs.recordCount(), 2);
    for (w->qActs.first(); !w->qActs.eof(); w->qActs.next()) EXPECT_EQ(qx::db::intOf(w->qActs, "IDTYPESECTION"), 64);
    // A group kept at the accounting price offers no objects.
    auto d = makeForm<TfrmChangeCenaFiltr>(nullptr);
    // The group is set before Prepare, which receives the register's filter with object 64 still
    // chosen. Since the list of objects is hidden for this group, Values must not pass that choice
    // on.
    d->SetGroup(1, false);
    d->Prepare(w->Filter);
    EXPECT_FALSE(d->pcObjects->visible());
    EXPECT_TRUE(d->Values().Sections.empty());
    w->close();
}


TEST_F(ChangeCenaRTest, TheRegisterKeepsTheUsersColumnWidths) {
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "1");
    const int saved = GridUserId;
    // Column settings are kept per user and the grids take the user from this global, so it is set
    // before a register opens and put back at the end.
    GridUserId = user.UserId;
    {
        auto w = app().createForm<TfrmChangeCena>("frmChangeCena");
        w->Open(1, 302);
        qx::ui::GridColumn* prim = w->grdActs->ColumnByField("PRIM");
        ASSERT_NE(prim, nullptr);
        // The first register is closed before the second one opens, so the 321 found there has to
        // come from the stored settings.
        prim->setWidth(321);
        w->close();
    }
    auto again = makeForm<TfrmChangeCena>(nullptr);
    again->Open(1, 302);
    qx::ui::GridColumn* prim = again->grdActs->ColumnByField("PRIM");
    ASSERT_NE(prim, nullptr);
    EXPECT_EQ(prim->width(), 321);
    GridUserId = saved;
    setting("ИНТЕРФЕЙС", "UseGridSetting", skBool, "0");
}

} // namespace
