// The goods field of a user-field card that feeds packet input: its picker
// lists prices and stock as the options say, card scripts read and change
// them, and a chosen item hands its price, stock and bar code on.

#include "goods/PacketInputGoods.h"

#include "GoodsFixture.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "userfields/GoodsPickerHook.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

class PacketInputGoodsTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        exec("DELETE FROM Kart WHERE IdLabel = 701");
        exec("DELETE FROM LabelCena WHERE IdLabel = 701");
        exec("DELETE FROM Label WHERE Id = 701");
        exec("INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, IdCategory, Status) VALUES (701, "
             "'00701', '4600000000011', 'Молоко', 'МОЛОКО', 'шт', 0, 0)");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (701, 3, 12.5)");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (701, 701, 5, 7)");
        previousShop = MainShop;
        MainShop = shop.get();
        previous = UserFieldGoodsHooks();
        InstallUserFieldGoodsPicker();
    }
    void TearDown() override {
        UserFieldGoodsHooks() = previous;
        for (const char* n : {"PI_IDLABEL", "PI_Cena", "PI_Koltek", "PI_BARCODE"}) shop->ClearConst(n);
        MainShop = previousShop;
        GoodsFixture::TearDown();
    }
    TUserFieldGoodsHooks previous;
    TShop* previousShop = nullptr;
};

TEST_F(PacketInputGoodsTest, TheChosenItemHandsOnItsPriceStockAndBarCode) {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = "IDLABEL";
    d.FieldNote = "Товар";
    d.FieldType = 2;
    d.FieldSpr = "4,0";
    d.IsVisible = 1;
    d.PageNumber = 1;
    Form host;
    auto* panel = host.make<Panel>("sbFields");
    panel->setParent(&host);
    auto* controls = host.make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = &host;
    controls->DataTableName = "DETAILROWS";
    controls->PacketInputField = "IdLabel";
    controls->PacketInputOptions = {"SHOWCENA=1", "IDSHOP=3", "FIELDCENA=Cena_R", "SHOWKOLTEK=0", "IDSECTION=5"};
    int height = 0;
    Control* first = nullptr;
    controls->DrawForm({d}, panel, height, first);
    auto* p = dynamic_cast<TShopLabelPanelCode*>(panel->findComponent("P_IDLABEL"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->ShowCena);
    EXPECT_EQ(p->CenaIdShop, 3);
    EXPECT_EQ(p->CenaField, "Cena_R");
    EXPECT_FALSE(p->ShowKoltek);

    // Card scripts read and change what the list shows.
    ::Variant v;
    controls->GetScriptValue("IDLABEL.IDSHOP", v);
    EXPECT_EQ(v.asIntOr(), 3);
    controls->Interpreter.Variables.Clear();
    controls->Interpreter.Variables.Set("IDLABEL.SHOWKOLTEK", ::Variant(true));
    controls->ApplyScriptValues();
    EXPECT_TRUE(p->ShowKoltek);
    controls->GetScriptValue("IDLABEL.SHOWKOLTEK", v);
    EXPECT_TRUE(v.toBool());

    // On a card of its own the chosen item goes to the packet-input constants.
    struct Case {
        int mode;
        bool set;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        for (const char* n : {"PI_IDLABEL", "PI_Cena", "PI_Koltek", "PI_BARCODE"}) shop->ClearConst(n);
        controls->PacketInputMode = c.mode;
        ASSERT_NO_THROW(p->SetIdValue(701));
        EXPECT_EQ(p->IdValue(), 701);
        ASSERT_NO_THROW(controls->FieldValueChanged(p));
        if (!c.set) {
            EXPECT_TRUE(shop->GetConst("PI_IDLABEL").isUnassigned());
            continue;
        }
        EXPECT_EQ(shop->GetConst("PI_IDLABEL").asIntOr(), 701);
        EXPECT_DOUBLE_EQ(shop->GetConst("PI_Cena").asDouble(), 12.5);
        EXPECT_DOUBLE_EQ(shop->GetConst("PI_Koltek").asDouble(), 7.0);
        EXPECT_EQ(shop->GetConst("PI_BARCODE").toString(), "4600000000011");
    }
}

} // namespace
