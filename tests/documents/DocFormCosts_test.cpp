// The costs page of the document form and the cost card, from the register
// as a person uses them: a cost entered through the page's navigator and
// the card raises the total shown (or not, as the kind says), is saved with
// the document, and the card computes the VAT held in a sum.

#include "ReestrCommandsFixture.h"

#include "documents/forms/DocCosts.h"
#include "documents/forms/DocZatratKart.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/DisplayControls.h"
#include "references/AnyTablePanelCode.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/DBToolBar.h"

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class DocFormCostsTest : public ReestrCommandsFixture {
protected:
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        ASSERT_GT(ZatratDefinitionId(*shop), 0);
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Zatrat");
        exec("INSERT INTO Zatrat (Id, Code, Name, NDS, MakeLabelSeb) VALUES (1, 'TR', 'Транспорт', 20, 1)");
        exec("UPDATE Moves SET IdRights = 7, CorrOper = '3' WHERE Id = 1");
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        local = std::make_unique<qx::db::LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        FreeSharedDocForm();
        SharedDocForm()->FormLayout->ProfilePath = temp.path().string();
    }
    void TearDown() override {
        FreeSharedDocForm();
        exec("DELETE FROM Doc_Z");
        exec("UPDATE Moves SET IdRights = NULL, CorrOper = NULL, UseZatrat = 0, CalcNDS = 0 WHERE Id = 1");
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        ReestrCommandsFixture::TearDown();
    }
    TfrmReestr* costsRegister() {
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        if (!w) return w;
        shop->ReadOpers(1, w->Oper);
        w->Commands->OpenDoc = [this, w](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        return w;
    }
    // The card answers with the type's code and a sum.
    void answerCard(const std::string& Code, double Sum) {
        app().responder().whenShown("frmDocZatratKart").action([Code, Sum](Form& form) {
            auto& card = dynamic_cast<TfrmDocZatratKart&>(form);
            card.pnlZatrat->SetCodeText(Code);
            card.pnlZatratAfterUserSetCode();
            card.edtSummaEnter();
            card.edtSumma->SetValue(Sum);
            card.edtSummaExit();
            card.BtnOk1->click();
        });
    }
    qx::test::TempDir temp;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

// A cost raises the total under UseZatrat 1 (100, then changed to 150: 50
// more) and leaves it under 2; OK saves it into Doc_Z.
TEST_F(DocFormCostsTest, ACostEnteredOnTheCostsPageCountsAsTheKindSaysAndIsSaved) {
    for (const int useZatrat : {1, 2}) {
        exec("DELETE FROM Doc_Z");
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("UPDATE Moves SET UseZatrat = :U WHERE Id = 1", {{"U", useZatrat}});
        makeShop();
        MainShop = shop.get();
        shop->TempDir = temp.path().string() + "/";
        addDoc(91, 1);
        TfrmReestr* w = costsRegister();
        ASSERT_NE(w, nullptr);
        std::string before, afterInsert, afterChange;
        bool costsTab = false;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            costsTab = f.pgZatrat->tabVisible();
            before = f.lblRow->caption();
            f.pressKey(vk::F3, shift::Ctrl);
            ASSERT_EQ(f.ShownPage(), dpCosts);
            answerCard("TR", 100);
            f.navZatrat->BtnClick(nbInsert1);
            afterInsert = f.lblRow->caption();
            answerCard("TR", 150);
            f.navZatrat->BtnClick(nbEdit1);
            afterChange = f.lblRow->caption();
            f.BtnOkClick();
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(91));
        w->Commands->OnBtnEditClick();
        EXPECT_TRUE(costsTab);
        EXPECT_NE(before.find("Сумма: 0.00"), std::string::npos) << before;
        EXPECT_NE(afterInsert.find(useZatrat == 1 ? "Сумма: 100.00" : "Сумма: 0.00"), std::string::npos) << afterInsert;
        EXPECT_NE(afterChange.find(useZatrat == 1 ? "Сумма: 150.00" : "Сумма: 0.00"), std::string::npos) << afterChange;
        EXPECT_EQ(value("SELECT COUNT(*) || ';' || CAST(SUM(Summa) AS NUMERIC(9,2)) || ';' || MAX(IdZatrat) FROM Doc_Z "
                        "WHERE IdDoc = 91")
                      .asString(),
                  "1;150.00;1")
            << useZatrat;
        // The saved sum holds the cost only when costs raise it.
        EXPECT_EQ(value("SELECT '' || CAST(Summa AS NUMERIC(9,2)) FROM Main WHERE Id = 91").asString(),
                  useZatrat == 1 ? "150.00" : "0.00")
            << useZatrat;
        w->free();
    }
}

// A cost without a type asks nothing on deletion; one with a type asks.
TEST_F(DocFormCostsTest, DeletingACostAsksOnlyForACostWithAType) {
    exec("UPDATE Moves SET UseZatrat = 1 WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(92, 1);
    exec("INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa, NDS, SummaNDS) VALUES (5, 92, 1, 40, 0, 0)");
    TfrmReestr* w = costsRegister();
    ASSERT_NE(w, nullptr);
    std::vector<std::string> asked;
    int left = -1, leftUntyped = -1;
    std::string totalBefore, total;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_TRUE(f.tblZatrat);
        EXPECT_EQ(f.tblZatrat->recordCount(), 1);
        totalBefore = f.lblRow->caption();
        boxes.clear();
        f.navZatrat->BtnClick(nbDelete1);
        asked = boxes;
        left = f.tblZatrat->recordCount();
        total = f.lblRow->caption();
        // A line without a type goes without a question.
        f.tblZatrat->append();
        (*f.tblZatrat)["IdRow"].setAsInteger(77);
        f.tblZatrat->post();
        boxes.clear();
        f.navZatrat->BtnClick(nbDelete1);
        EXPECT_TRUE(boxes.empty());
        leftUntyped = f.tblZatrat->recordCount();
    }).result(mr::Cancel);
    w->QueryReestr.locate("Id", qx::db::Value(92));
    w->Commands->OnBtnEditClick();
    EXPECT_EQ(asked, std::vector<std::string>{"Удалить текущую запись ?"});
    EXPECT_EQ(left, 0);
    EXPECT_EQ(leftUntyped, 1);
    EXPECT_NE(totalBefore.find("Сумма: 40.00"), std::string::npos) << totalBefore;
    EXPECT_NE(total.find("Сумма: 0.00"), std::string::npos) << total;
    // Cancelled: the stored cost stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Doc_Z WHERE IdDoc = 92").asInt64(), 1);
}

// Viewing locks the costs navigator's changes; editing unlocks them.
TEST_F(DocFormCostsTest, ViewingLocksTheCostsNavigator) {
    exec("UPDATE Moves SET UseZatrat = 1 WHERE Id = 1");
    makeShop();
    MainShop = shop.get();
    shop->TempDir = temp.path().string() + "/";
    addDoc(93, 1);
    TfrmReestr* w = costsRegister();
    ASSERT_NE(w, nullptr);
    std::vector<bool> locked;
    for (int pass = 0; pass < 2; ++pass) {
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            locked.push_back(f.navZatrat->Buttons(nbInsert1)->Locked());
        }).result(mr::Cancel);
        w->QueryReestr.locate("Id", qx::db::Value(93));
        if (pass == 0) w->Commands->itemEnterClick();
        else w->Commands->OnBtnEditClick();
    }
    EXPECT_EQ(locked, (std::vector<bool>{true, false}));
}

// The card: the VAT held in 120 at 20 % is 20.00 under VAT calculation; the
// same sum entered again keeps a typed VAT; without VAT calculation the
// VAT edit is hidden; OK without a type is refused.
TEST_F(DocFormCostsTest, TheCardComputesTheVatHeldInTheSum) {
    TfrmDocZatratKart card;
    card.Setup(*shop, true);
    card.pnlZatrat->SetCodeText("TR");
    card.pnlZatratAfterUserSetCode();
    ASSERT_EQ(card.Type.Id, 1);
    EXPECT_TRUE(card.edtSummaNDS->visible());
    EXPECT_EQ(card.edtSummaNDS->hint(), "Сумма НДС по ставке 20 %");
    card.edtSummaEnter();
    card.edtSumma->SetValue(120);
    card.edtSummaExit();
    EXPECT_EQ(card.SummaNDS().toFixed(2), "20.00");
    card.edtSummaNDS->SetValue(19.5);
    card.edtSummaEnter();
    card.edtSummaExit();
    EXPECT_EQ(card.SummaNDS().toFixed(2), "19.50");

    TfrmDocZatratKart plain;
    plain.Setup(*shop, false);
    plain.pnlZatrat->SetCodeText("TR");
    plain.pnlZatratAfterUserSetCode();
    EXPECT_FALSE(plain.edtSummaNDS->visible());
    plain.edtSummaEnter();
    plain.edtSumma->SetValue(120);
    plain.edtSummaExit();
    EXPECT_EQ(plain.SummaNDS().toFixed(2), "0.00");

    TfrmDocZatratKart none;
    none.Setup(*shop, true);
    EXPECT_FALSE(none.BtnOk1Click());
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Укажите код затрат"), boxes.end());
}

} // namespace
