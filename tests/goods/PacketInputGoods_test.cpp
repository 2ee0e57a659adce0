// The goods field of a user-field card that feeds packet input: its picker
// lists prices and stock as the options say, card scripts read and change
// them, and a chosen item hands its price, stock and bar code on.

#include "goods/PacketInputGoods.h"

#include "GoodsFixture.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/base/csMaskEdit.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "userfields/GoodsPickerHook.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

// Puts one item into the tables with a bar code, a price of 12.5 in shop 3 and a stock of 7 in
// section 5, and replaces two process-wide settings, MainShop and the goods hooks, while a test
// runs. The numbers 701, 3 and 5 return in the options and expectations of the first test, so they
// have to change together.
class PacketInputGoodsTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        // TearDown here does not delete these rows, so every set-up clears them before inserting;
        // a second test would otherwise meet the rows of the first.
        exec("DELETE FROM Kart WHERE IdLabel = 701");
        exec("DELETE FROM LabelCena WHERE IdLabel = 701");
        exec("DELETE FROM Label WHERE Id = 701");
        exec("INSERT INTO Label (Id, Code, BarCode, FullName, FullName_IND, Ed, IdCategory, Status) VALUES (701, "
             "'00701', '4600000000011', 'Молоко', 'МОЛОКО', 'шт', 0, 0)");
        exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (701, 3, 12.5)");
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (701, 701, 5, 7)");
        previousShop = MainShop;
        MainShop = shop.get();
        // The copy has to be taken before the picker is installed, since it is what TearDown puts
        // back.
        previous = UserFieldGoodsHooks();
        InstallUserFieldGoodsPicker();
    }
    void TearDown() override {
        UserFieldGoodsHooks() = previous;
        // The constants are cleared through the shop, so this comes before the base class ends its
        // own part of the test.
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
    // Together with FieldType 2 this reference text makes DrawForm build a TShopLabelPanelCode,
    // which the cast below depends on.
    d.FieldSpr = "4,0";
    d.IsVisible = 1;
    d.PageNumber = 1;
    Form host;
    auto* panel = host.make<Panel>("sbFields");
    panel->setParent(&host);
    auto* controls = host.make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = &host;
    controls->DataTableName = "DETAILROWS";
    // The field is named IdLabel here and IDLABEL in the definition; the options still reach the
    // picker, so the match does not depend on letter case. They are set before DrawForm, which
    // creates the picker.
    controls->PacketInputField = "IdLabel";
    controls->PacketInputOptions = {"SHOWCENA=1", "IDSHOP=3", "FIELDCENA=Cena_R", "SHOWKOLTEK=0", "IDSECTION=5"};
    int height = 0;
    Control* first = nullptr;
    controls->DrawForm({d}, panel, height, first);
    // DrawForm names a control by putting P_ before the field name, and the other tests find their
    // pickers in the same way.
    auto* p = dynamic_cast<TShopLabelPanelCode*>(panel->findComponent("P_IDLABEL"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->ShowCena);
    EXPECT_EQ(p->CenaIdShop, 3);
    EXPECT_EQ(p->CenaField, "Cena_R");
    EXPECT_FALSE(p->ShowKoltek);

    // Card scripts read and change what the list shows.
    ::Variant v;
    // A script name is the field, a dot and the property: IDLABEL.IDSHOP reads back the 3 that
    // came from the option IDSHOP=3.
    controls->GetScriptValue("IDLABEL.IDSHOP", v);
    EXPECT_EQ(v.asIntOr(), 3);
    // Emptying the variables first leaves SHOWKOLTEK as the one value that ApplyScriptValues can
    // carry to the picker, where it overrides the option SHOWKOLTEK=0.
    controls->Interpreter.Variables.Clear();
    controls->Interpreter.Variables.Set("IDLABEL.SHOWKOLTEK", ::Variant(true));
    controls->ApplyScriptValues();
    EXPECT_TRUE(p->ShowKoltek);
    controls->GetScriptValue("IDLABEL.SHOWKOLTEK", v);
    EXPECT_TRUE(v.toBool());

    // On a card of its own the chosen item goes to the packet-input constants.
    struct Case {
        // Mode 0 is expected to fill the packet-input constants, mode 1 to leave them unassigned.
        int mode;
        bool set;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}}) {
        // Without this the values written in mode 0 would still be there in mode 1, and its check
        // for an unassigned constant would fail.
        for (const char* n : {"PI_IDLABEL", "PI_Cena", "PI_Koltek", "PI_BARCODE"}) shop->ClearConst(n);
        controls->PacketInputMode = c.mode;
        ASSERT_NO_THROW(p->SetIdValue(701));
        EXPECT_EQ(p->IdValue(), 701);
        // The change is announced by hand once the picker holds 701, because the handler works
        // from the control's current value.
        ASSERT_NO_THROW(controls->FieldValueChanged(p));
        if (!c.set) {
            EXPECT_TRUE(shop->GetConst("PI_IDLABEL").isUnassigned());
            continue;
        }
        EXPECT_EQ(shop->GetConst("PI_IDLABEL").asIntOr(), 701);
        // 12.5 is the Cena_R of shop 3 and 7 the KolTek of section 5, so both the shop and the
        // section named in the options were used.
        EXPECT_DOUBLE_EQ(shop->GetConst("PI_Cena").asDouble(), 12.5);
        EXPECT_DOUBLE_EQ(shop->GetConst("PI_Koltek").asDouble(), 7.0);
        EXPECT_EQ(shop->GetConst("PI_BARCODE").toString(), "4600000000011");
    }
}

// An attribute field that depends on another field's attribute lists the
// children of the attribute chosen there; a goods card's field under
// IDCATEGORY lists those of the category; a parent field the card does not
// hold is named in a warning. Its code takes the field's letter case.
TEST_F(PacketInputGoodsTest, ADependentAttributeListsTheChildrenOfTheParentsChoice) {
    exec("DELETE FROM SprAttr WHERE Id IN (901, 902, 903)");
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name, Status) VALUES (901, 7, 0, 'Красный', 0)");
    // Record 902 is of kind 8 and has 901, of kind 7, as its parent. The kinds match the second
    // number in the fields' reference texts, 0,7 and 0,8.
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name, Status) VALUES (902, 8, 901, 'Алый', 0)");
    auto attr = [](const std::string& Name, const std::string& Spr, const std::string& Parent, int Letter) {
        TUserFieldDefinition d;
        d.TableName = "ANYTABLE";
        d.FieldName = Name;
        d.FieldNote = Name;
        d.FieldType = 2;
        d.FieldSpr = Spr;
        d.ParentFieldSpr = Parent;
        d.TypeLetter = Letter;
        d.IsVisible = 1;
        d.PageNumber = 1;
        return d;
    };
    std::vector<std::string> warnings;
    // The handler answers 1 for the user and keeps the text. It refers to a local vector, so the
    // former handler has to be back before the test ends.
    const MessageHandler before = SetMessageHandler([&](const MessageRequest& r) {
        warnings.push_back(r.text);
        return 1;
    });
    Form host;
    auto* panel = host.make<Panel>("sbFields");
    panel->setParent(&host);
    auto* controls = host.make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = &host;
    int height = 0;
    Control* first = nullptr;
    // SHADE names a parent drawn in the same call, TONE one that does not exist. The last argument
    // is the letter case: 1 gives upper case, 2 lower case.
    controls->DrawForm({attr("COLOR", "0,7", "", 1), attr("SHADE", "0,8", "COLOR", 0), attr("TONE", "0,8", "NOSUCH", 2)},
                       panel, height, first);
    auto* color = dynamic_cast<TShopSprAttrPanelCode*>(panel->findComponent("P_COLOR"));
    auto* shade = dynamic_cast<TShopSprAttrPanelCode*>(panel->findComponent("P_SHADE"));
    auto* tone = dynamic_cast<TShopSprAttrPanelCode*>(panel->findComponent("P_TONE"));
    ASSERT_TRUE(color && shade && tone);
    EXPECT_EQ(color->CodeEdit()->charCase(), CharCase::Upper);
    EXPECT_EQ(tone->CodeEdit()->charCase(), CharCase::Lower);
    EXPECT_EQ(shade->ParentPicker(), color);
    EXPECT_EQ(tone->ParentPicker(), nullptr);
    // Comparing the whole list also proves that SHADE, whose parent was found, caused no warning.
    EXPECT_EQ(warnings, std::vector<std::string>{"Проверьте настройку <Родительского> поля для атрибута: TONE"});
    color->SetIdValue(901);
    // Whatever window the click opens is cancelled, so nothing is chosen; the checks below look at
    // the parent and the filter prepared for the list.
    app().responder().whenShown("*").result(mr::Cancel);
    shade->OnButtonClick();
    EXPECT_EQ(shade->IdParent(), 901);
    EXPECT_NE(shade->FilterText().find("IdParent=901"), std::string::npos);

    // The goods card's attribute under IDCATEGORY: the category's attributes.
    TUserFieldDefinition byCategory = attr("SORT", "0,8", "IDCATEGORY", 0);
    // No IDCATEGORY field is drawn here. For the table LABEL the parent is the definition's own
    // IdTypeSpr, so IdParent is 12 without any click.
    byCategory.TableName = "LABEL";
    byCategory.IdTypeSpr = 12;
    auto* panel2 = host.make<Panel>("sbFields2");
    panel2->setParent(&host);
    controls->DrawForm({byCategory}, panel2, height, first);
    auto* sort = dynamic_cast<TShopSprAttrPanelCode*>(panel2->findComponent("P_SORT"));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->IdParent(), 12);
    SetMessageHandler(before);
    exec("DELETE FROM SprAttr WHERE Id IN (901, 902, 903)");
}

// An analytic field of a card is the analytic picker: a script reads and
// sets its object of accounting, which brings the object's reference kind,
// and reads the chosen record's fields by their kind.
TEST_F(PacketInputGoodsTest, AnAnalyticFieldTakesItsObjectOfAccountingFromAScript) {
    exec("DELETE FROM CommonSpr WHERE Id = 9702");
    exec("DELETE FROM DefineSpr WHERE Id IN (9701, 9703)");
    exec("DELETE FROM Type_oper WHERE Id = 9704");
    // Record 9702 belongs to kind 9701, while the object of accounting 9704 points to kind 9703.
    // Choosing that object must therefore move the picker from 9701 to 9703.
    exec("INSERT INTO DefineSpr (Id, Name) VALUES (9701, 'Регионы')");
    exec("INSERT INTO DefineSpr (Id, Name) VALUES (9703, 'Склады')");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, CurrentSaldo) VALUES (9702, 9701, '01', 'Север', 0, "
         "12.5)");
    exec("INSERT INTO Type_oper (Id, Code, Name, Type_Spr, Status) VALUES (9704, '97', 'Склад 97', 9703, 0)");
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.FieldName = "REGION";
    d.FieldNote = "Регион";
    d.FieldType = 2;
    d.FieldSpr = "1,9701";
    d.IsVisible = 1;
    d.PageNumber = 1;
    Form host;
    auto* panel = host.make<Panel>("sbFields");
    panel->setParent(&host);
    auto* controls = host.make<TcsControlsFromBase>("ControlsFromBase");
    controls->HostForm = &host;
    int height = 0;
    Control* first = nullptr;
    TUserFieldDefinition same = d;
    same.FieldName = "SAMEREGION";
    same.ParentFieldSpr = "REGION";
    // The relation field and the parent's chosen id form the dependent filter: Id and 9702 become
    // Id=9702.
    same.RelationFieldForParent = "Id";
    controls->DrawForm({d, same}, panel, height, first);
    auto* p = dynamic_cast<TShopCommonSprPanelCode*>(panel->findComponent("P_REGION"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->IdTypeSpr(), 9701);
    // The parent needs its value before the dependent picker is clicked, as the filter is checked
    // after that click.
    p->SetIdValue(9702);
    // The dependent picker lists the records the parent's choice allows,
    // beside its own kind's filter.
    auto* dependent = dynamic_cast<TShopCommonSprPanelCode*>(panel->findComponent("P_SAMEREGION"));
    ASSERT_NE(dependent, nullptr);
    app().responder().whenShown("*").result(mr::Cancel);
    dependent->OnButtonClick();
    EXPECT_EQ(dependent->ExtraFilter(), "Id=9702");
    EXPECT_EQ(dependent->IdTypeSpr(), 9701);
    // A script's filter goes the same way.
    controls->Interpreter.Variables.Clear();
    // The script's text takes the place of the filter made from the parent, it is not added to it.
    controls->Interpreter.Variables.Set("SAMEREGION.FILTERTEXT", ::Variant("Code = '01'"));
    controls->ApplyScriptValues();
    EXPECT_EQ(dependent->ExtraFilter(), "Code = '01'");
    ::Variant v;
    controls->GetScriptValue("REGION.IDTYPE", v);
    // The fallback of -1 tells a real 0 from a missing value: with no object of accounting set,
    // the script must get 0.
    EXPECT_EQ(v.asIntOr(-1), 0);
    controls->GetScriptValue("REGION.IDTYPESPR", v);
    EXPECT_EQ(v.asIntOr(), 9701);
    controls->GetScriptValue("REGION.DATASET.CURRENTSALDO", v);
    EXPECT_DOUBLE_EQ(v.toFloat(), 12.5);
    // The column has to arrive as a number, not as text that merely converts to 12.5.
    EXPECT_FALSE(v.isText()) << v.toString();
    controls->Interpreter.Variables.Clear();
    controls->Interpreter.Variables.Set("REGION.IDTYPE", ::Variant(9704));
    controls->ApplyScriptValues();
    EXPECT_EQ(p->IdType(), 9704);
    EXPECT_EQ(p->IdTypeSpr(), 9703);
    controls->GetScriptValue("REGION.IDTYPE", v);
    EXPECT_EQ(v.asIntOr(), 9704);
    // Only the analytic picker has an object of accounting.
    std::vector<std::string> warnings;
    const MessageHandler before = SetMessageHandler([&](const MessageRequest& r) {
        warnings.push_back(r.text);
        return 1;
    });
    auto* plain = panel->make<TcsMaskEdit>("E_PLAIN");
    // Registering the edit under PLAIN lets the script name find a control, so the warning is
    // about the missing property and not about an unknown field.
    controls->FieldControls.Set("PLAIN", "", plain);
    ::Variant none;
    controls->GetScriptValue("PLAIN.IDTYPE", none);
    SetMessageHandler(before);
    EXPECT_EQ(warnings, std::vector<std::string>{"Свойство <IdType> не найдено у <E_PLAIN> (ClassName=TcsMaskEdit)"});
    exec("DELETE FROM CommonSpr WHERE Id = 9702");
    exec("DELETE FROM DefineSpr WHERE Id IN (9701, 9703)");
    exec("DELETE FROM Type_oper WHERE Id = 9704");
}

} // namespace
