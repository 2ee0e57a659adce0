// The pickers of analytic records and attributes on the program's own
// tables: the kind a record tells, closed records, and the list that the
// first typed character opens.

#include "goods/ShopSprPanelCode.h"
#include "references/ReferenceSettings.h"

#include "GoodsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "core/data/SelectRows.h"
#include "platform/ui/EditControls.h"
#include "references/CommonSprPick.h"
#include "core/data/StrProc.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class ShopSprPanelCodeTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (70, 4, 'K1', 'Ромашка', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (71, 4, 'K2', 'Лютик', -1)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (72, 5, 'K3', 'Клевер', 0)",
                 "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (81, 2, 0, 'Красный')",
                 "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (82, 2, 0, 'Синий')",
                 "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (83, 3, 0, 'Круглый')",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        GlobalLikeSymbol = "%";
        app().reset();
        form = app().createForm<Form>("frmCard");
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    static std::vector<std::string> listed(TcsPanelCode& p) {
        std::vector<std::string> out;
        // The analytic picker lists in the analytic list, the others in their own.
        auto* analytic = dynamic_cast<TShopCommonSprForm*>(p.findComponent("CommonSprPick"));
        qx::db::DataSet* ds = analytic ? analytic->DataSource.dataSet() : p.ListForm()->DataSource.dataSet();
        for (ds->first(); !ds->eof(); ds->next()) out.push_back(Trim(ds->fieldByName("Name").asString()));
        return out;
    }
    Form* form = nullptr;
};

TEST_F(ShopSprPanelCodeTest, ARecordGivenWithoutAKindTellsTheKindAndClosedOnesStayOut) {
    auto* p = form->add<TShopCommonSprPanelCode>("pnlSpr");
    p->setBounds(0, 0, 400, 24);
    p->PrepareQueries();
    p->SetIdValue(70);
    EXPECT_EQ(p->IdTypeSpr(), 4);
    EXPECT_EQ(p->FilterText(), "Id_Type=4");
    std::vector<std::string> shown;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) { shown = listed(*p); }).result(mr::Cancel);
    p->OnButtonClick();
    EXPECT_EQ(shown, std::vector<std::string>{"Ромашка"});
    // The analytic list opened on the record with its name as the search;
    // without a chosen record and with the search cleared it shows the kind.
    auto* list = dynamic_cast<TShopCommonSprForm*>(p->findComponent("CommonSprPick"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Search->text(), "РОМАШКА");
    list->Search->setText("");
    p->SetIdValue(0);
    EXPECT_EQ(p->IdTypeSpr(), 4);
    p->ShowClosedRecord = true;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) { shown = listed(*p); }).result(mr::Cancel);
    p->OnButtonClick();
    EXPECT_EQ(shown, (std::vector<std::string>{"Лютик", "Ромашка"}));
    // OK takes the record the list stands on.
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        ASSERT_TRUE(list->DataSource.dataSet()->locate("NAME", qx::db::Value(std::string("Лютик"))));
    }).result(mr::Ok);
    p->OnButtonClick();
    EXPECT_EQ(p->IdValue(), 71);
}

TEST_F(ShopSprPanelCodeTest, TheFirstCharacterOpensTheAttributeListOnlyWithAutoShow) {
    auto* p = form->add<TShopSprAttrPanelCode>("pnlAttr");
    p->setBounds(0, 0, 300, 24);
    p->SetIdTypeSpr(2);
    p->PrepareQueries();
    form->show();
    p->CodeEdit()->setFocus();
    int opened = 0;
    std::vector<std::string> shown;
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        ++opened;
        shown = listed(*p);
    }).result(mr::Ok);
    shop->Service<TReferenceSettings>().SPR_AUTO_SHOW = false;
    p->CodeEdit()->setText("К");
    EXPECT_EQ(opened, 0);
    p->CodeEdit()->setText("");
    shop->Service<TReferenceSettings>().SPR_AUTO_SHOW = true;
    p->CodeEdit()->setText("С");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(p->ListForm()->Search->text(), "С");
    EXPECT_EQ(shown, std::vector<std::string>{"Синий"});
    // OK takes the record the list stands on.
    EXPECT_EQ(p->IdValue(), 82);
}

TEST_F(ShopSprPanelCodeTest, AttributesAndRemarksAreKeptInPlaceOnlyUnderTheDictionaryRights) {
    exec("INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (91, 12, 'Срочно')");
    auto* attr = form->add<TShopSprAttrPanelCode>("pnlAttr");
    attr->setBounds(0, 0, 300, 24);
    attr->SetIdTypeSpr(3);
    attr->PrepareQueries();
    auto* prim = form->add<TShopSprPrimPanelCode>("pnlPrim");
    prim->setBounds(0, 30, 300, 24);
    prim->SetTypePrim(12);
    prim->PrepareQueries();
    auto buttons = [](TcsPanelCode& p) {
        TDBNavigator1& nav = *p.ListForm()->Navigator;
        return std::string(NavHas(nav.VisibleButtons(), nbInsert1) ? "I" : "") +
               (NavHas(nav.VisibleButtons(), nbEdit1) ? "E" : "") + (NavHas(nav.VisibleButtons(), nbDelete1) ? "D" : "");
    };
    struct Case {
        const char* rights;
        const char* shown;
    };
    for (const Case& c : {Case{"", ""}, Case{"364=,1,\r\n", "E"}, Case{"364=,1,2,3,\r\n", "IED"}}) {
        user.Rights.SetText(c.rights);
        for (TcsPanelCode* p : std::initializer_list<TcsPanelCode*>{attr, prim}) {
            std::string shown;
            app().responder().whenShown("TcsFormSpr").action([&](Form&) { shown = buttons(*p); }).result(mr::Cancel);
            p->OnButtonClick();
            EXPECT_EQ(shown, c.shown) << c.rights << " " << p->className();
        }
    }
    // One column of names under the dictionary's own title.
    EXPECT_EQ(attr->ListForm()->Grid->ColumnCount(), 1);
    EXPECT_EQ(attr->ListForm()->Grid->Columns(0)->title(), "Наименование");
    EXPECT_EQ(prim->ListForm()->Grid->Columns(0)->title(), "Примечание");
    EXPECT_EQ(prim->ListForm()->Grid->Columns(0)->titleAlignment(), Alignment::Center);

    // A new attribute takes the picker's dictionary; a renamed one keeps its id.
    auto nameInput = [](const char* text) {
        app().responder().whenShown("frmSprNameInput").action([text](Form& f) {
            for (Component* c : f.components())
                if (auto* e = dynamic_cast<Edit*>(c)) e->setText(text);
        }).result(mr::Ok);
    };
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        nameInput("Квадратный");
        attr->ListForm()->Navigator->OnBtnInsert(nullptr);
        EXPECT_EQ(listed(*attr), (std::vector<std::string>{"Квадратный", "Круглый"}));
        ASSERT_TRUE(attr->ListForm()->DataSource.dataSet()->locate("NAME", qx::db::Value("Круглый")));
        nameInput("Овальный");
        attr->ListForm()->Navigator->OnBtnEdit(nullptr);
        EXPECT_EQ(listed(*attr), (std::vector<std::string>{"Квадратный", "Овальный"}));
    }).result(mr::Cancel);
    attr->OnButtonClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM SprAttr WHERE IdTypeSpr = 3 AND Name = 'Квадратный'").asInt64(), 1);
    EXPECT_EQ(value("SELECT Name FROM SprAttr WHERE Id = 83").asString(), "Овальный");

    // Deleting a remark asks first.
    app().responder().whenShown("TcsFormSpr").action([&](Form&) {
        prim->ListForm()->Navigator->OnBtnDelete(nullptr);
        EXPECT_TRUE(listed(*prim).empty());
    }).result(mr::Cancel);
    prim->OnButtonClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM SprPrim WHERE Id = 91").asInt64(), 0);
    exec("DELETE FROM SprAttr WHERE IdTypeSpr = 3 AND Id <> 83");
    exec("UPDATE SprAttr SET Name = 'Круглый' WHERE Id = 83");
}

} // namespace
