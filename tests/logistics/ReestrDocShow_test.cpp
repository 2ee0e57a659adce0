// Picking documents: the search card and the list of documents answered as a
// person would, for the document service and for the goods filter.

#include "logistics/ReestrDocShow.h"

#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrDocShowKart.h"
#include "goods/GoodsHooks.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csInsBDBGrid.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class ReestrDocShowTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (3, 'Приход', '+', 0)",
                 "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (8, 'Продажа', '-', 0)",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove) VALUES (1, '10.01.2025', '11', 3, '+')",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove) VALUES (2, '20.01.2025', '12', 8, '-')",
                 "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove) VALUES (3, '20.02.2025', '13', 3, '+')",
                 "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (1, 'Чай', 0, 'Чай')",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (41, 'A', 'Чай 1', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (42, 'B', 'Чай 2', 'шт', 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (43, 'C', 'Чай 3', 'шт', 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (101, 1, 41, 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (102, 3, 43, 1)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (103, 2, 42, 1)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        InstallSelectDocumentWindows();
        // Incoming documents only; in the list, every one shown is marked.
        app().responder().whenShown("frmReestrDocShowKart").action([](Form& f) {
            auto& card = dynamic_cast<TfrmReestrDocShowKart&>(f);
            card.cmbVidDoc->setItemIndex(1);
            card.cmbVidDocChange();
            card.BtnOk1Click();
        });
        app().responder().whenShown("frmReestrDocShow").action([this](Form& f) {
            auto& list = dynamic_cast<TfrmReestrDocShow&>(f);
            for (list.qReestr.first(); !list.qReestr.eof(); list.qReestr.next())
                shown.push_back(int(list.qReestr.fieldByName("ID").asInteger()));
            for (int id : shown) list.grdReestr->InsertRecord()->MarkRecord(id);
            list.setModalResult(mr::Ok);
        });
    }
    void TearDown() override {
        app().reset();
        SetSelectDocIdWindows(nullptr);
        GoodsHooks().SelectDocuments = nullptr;
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    std::vector<int> shown;
};

TEST_F(ReestrDocShowTest, TheCardAndTheListGiveTheMarkedDocuments) {
    bool redKol = false, recalc = false;
    std::string ids;
    ASSERT_TRUE(doc().SelectDocIdList("", false, redKol, false, recalc, ids));
    EXPECT_EQ(shown, (std::vector<int>{3, 1}));  // newest first
    EXPECT_EQ(ids, "1,3");

    app().responder().whenShown("frmReestrDocShowKart").result(mr::Cancel);
    EXPECT_FALSE(doc().SelectDocIdList("", false, redKol, false, recalc, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(ReestrDocShowTest, TheGoodsFilterTakesTheGoodsOfTheChosenDocuments) {
    TShopLabel goods(MainConnectionName);
    goods.Shop = shop.get();
    goods.Init();
    shop->ShopLabel = &goods;
    app().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        ASSERT_TRUE(card.btnSelectDocsForFiltr);
        EXPECT_EQ(card.btnSelectDocsForFiltr->caption(), "Ассортимент из накладных");
        card.btnSelectDocsForFiltr->click();
        EXPECT_EQ(card.lblSelectedDocs->caption(), "Выбрано: 2");
        card.BtnOkClick();
    });
    TSqlCondition condition;
    std::string description;
    ASSERT_TRUE(ShowLabelFilterDialog(condition, description, "", "", ""));
    EXPECT_NE(description.find("ТМЦ из выбранных накладных"), std::string::npos) << description;
    std::vector<int64_t> ids;
    for (const auto& r : SelectRows(MainConnectionName, "SELECT L.Id FROM Label L WHERE " + condition.Text + " ORDER BY L.Id",
                                    condition.Params)
                             .Rows)
        ids.push_back(r[0].asInt64());
    EXPECT_EQ(ids, (std::vector<int64_t>{41, 43}));
    shop->ShopLabel = nullptr;
}

} // namespace
