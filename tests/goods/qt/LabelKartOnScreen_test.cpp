// The goods card shown through the Qt presenter on the offscreen platform
// and typed into key by key: a new item, the bar-code keys, the unit picker,
// a scanned code and the view-only card.

#include "goods/LabelKart.h"
#include "references/ReferenceSettings.h"

#include "goods/GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "equipment/csScaner.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/qt/QtPresenter.h"
#include "references/AnyTablePanelCode.h"

#include <gtest/gtest.h>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class LabelKartOnScreen : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "ALTER TABLE Label ADD GOODSNAME VARCHAR(100)",
                 "INSERT INTO EdList (Id, Name) VALUES (1, 'шт')",
                 "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula, DefaultEd) "
                 "VALUES (1, 'Продукты', 0, '[GOODSNAME]', 'шт')",
                 "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
                 "IsVisible, Status, PageNumber, Nomer) VALUES (601, 'LABEL', 1, 'GOODSNAME', 'Наименование', 0, '100', "
                 "1, 0, 1, 1)",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, GOODSNAME) VALUES (700, 'S1', 'Соль', 'шт', 1, "
                 "'Соль')",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        goods->MakeLabelCode = 0;
        goods->UseBarCode = true;
        goods->BarCodeUnique = 0;
        shop->Devices = &equipment;
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        shop->Devices = nullptr;
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    static Application& app() { return Application::instance(); }
    TfrmLabelKart* card(int Mode, int ItemId, bool IsNew) {
        auto* c = app().createForm<TfrmLabelKart>("frmLabelKart");
        c->Shop = shop.get();
        c->Goods = goods.get();
        c->EditMode = Mode;
        c->ItemId = ItemId;
        c->IsNewItem = IsNew;
        c->TakeCategoryDefaults = IsNew;
        return c;
    }
    Control* field(TfrmLabelKart& c, const char* name) { return dynamic_cast<Control*>(c.boxLabelKart->findComponent(name)); }

    TcsEquipment equipment;
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(LabelKartOnScreen, ANewItemIsTypedInAndSaved) {
    TfrmLabelKart* c = card(1, 0, true);
    c->show();
    ASSERT_EQ(c->activeControl(), c->edtCode);
    EXPECT_EQ(c->caption().rfind("Добавление. ", 0), 0u);
    strokeOnScreen(*presenter, *c, typed("K77"));
    EXPECT_EQ(c->edtCode->text(), "K77");

    // Ctrl+4 appends the check digit to twelve digits and leaves ten alone.
    c->edtBarCode->setFocus();
    strokeOnScreen(*presenter, *c, typed("1234567890") + stroke(Qt::Key_4, KeyCode('4'), Qt::ControlModifier));
    EXPECT_EQ(c->edtBarCode->text(), "1234567890");
    c->edtBarCode->setText("");
    strokeOnScreen(*presenter, *c, typed("400638133393") + stroke(Qt::Key_4, KeyCode('4'), Qt::ControlModifier));
    EXPECT_EQ(c->edtBarCode->text(), "4006381333931");

    Control* name = field(*c, "E_GOODSNAME");
    ASSERT_TRUE(name);
    name->setFocus();
    strokeOnScreen(*presenter, *c, typed("Чай"));
    EXPECT_EQ(c->edtEd->text(), "шт");  // the category's default unit
    const int id = c->RecordId;
    strokeOnScreen(*presenter, *c, {stroke(Qt::Key_Return, vk::Return, Qt::ControlModifier)});
    EXPECT_EQ(c->LastMessage, "");
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT * FROM Label WHERE Id = :Id", {{"Id", id}});
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Field(0, "CODE").asString(), "K77");
    EXPECT_EQ(r.Field(0, "FULLNAME").asString(), "Чай");
    EXPECT_EQ(r.Field(0, "BARCODE").asString(), "4006381333931");
    EXPECT_EQ(r.Field(0, "GOODSNAME").asString(), "Чай");
    EXPECT_FALSE(c->visible());
}

// The unit is typed into its picker and looked up in the units table as
// the picker is left.
TEST_F(LabelKartOnScreen, TheUnitIsTypedIntoItsPickerAndLookedUp) {
    shop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = true;
    TfrmLabelKart* c = card(1, 700, false);
    c->show();
    EXPECT_EQ(c->edtEd->text(), "шт");
    c->edtEd->setText("");
    c->edtEd->setFocus();
    strokeOnScreen(*presenter, *c, typed("шт") + stroke(Qt::Key_Tab, vk::Tab));
    EXPECT_NE(c->activeControl(), c->edtEd);
    EXPECT_EQ(c->edtEd->text(), "шт");
    EXPECT_EQ(c->pcEd->IdValue(), 1);
    c->close();
}

TEST_F(LabelKartOnScreen, AScannedCodeLandsInTheFocusedTextFieldAndPressesEnter) {
    shop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = true;
    TfrmLabelKart* c = card(1, 700, false);
    c->show();
    EXPECT_EQ(equipment.Scaner->HandlerObject(), c);
    Control* name = field(*c, "E_GOODSNAME");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Соль");
    name->setFocus();
    equipment.Scaner->DeliverBarCode("4006381333931");
    EXPECT_EQ(name->text(), "4006381333931");
    // Enter moved the focus on.
    EXPECT_NE(c->activeControl(), name);
    c->close();
    EXPECT_NE(equipment.Scaner->HandlerObject(), c);
}

TEST_F(LabelKartOnScreen, AViewOnlyCardOffersOnlyCloseAndIgnoresF4) {
    TfrmLabelKart* c = card(-1, 700, false);
    c->show();
    EXPECT_EQ(c->BtnCancel1->caption(), "Закрыть");
    EXPECT_FALSE(c->BtnOk->visible());
    EXPECT_FALSE(c->btnEditLabelKart->visible());
    strokeOnScreen(*presenter, *c, {stroke(Qt::Key_F4, vk::F4)});
    EXPECT_EQ(c->EditMode, -1);
    EXPECT_FALSE(c->BtnOk->visible());
    // A scanned code changes nothing in a view-only card.
    std::string code = "4006381333931";
    c->BarCodeEvent(code);
    EXPECT_EQ(c->edtBarCode->text(), "");
}

} // namespace
