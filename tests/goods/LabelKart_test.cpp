// The goods card without a screen: the values FORM.LABEL.* that scripts of
// its fields read and write, and the script function EDITLABEL.

#include "goods/LabelKart.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/DisplayControls.h"
#include "ui/grids/FormLayout.h"
#include "platform/script/Registry.h"
#include "platform/script/Script.h"
#include "platform/ui/Application.h"
#include "goods/ShopSprPanelCode.h"
#include "references/DesignerCardTest.h"
#include "references/DesignerWindow.h"
#include "userfields/csControlsFromBase.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class LabelKartTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (1, 'Продукты', 0, 'Товар')",
                 "INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, NDS, Nacenka) "
                 "VALUES (700, 'S1', 'Соль', 'шт', 1, 20, 15)",
                 // A supplier field of the goods item and the suppliers' reference.
                 "ALTER TABLE Label ADD IDSUPPLIER INTEGER",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (55, 3, 'P1', 'Ромашка')",
                 "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
                 "IsVisible, Status, Nomer) VALUES (601, 'LABEL', 3, 'IDSUPPLIER', 'Поставщик', 2, '1;3', 1, 0, 1)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        Application::instance().reset();
    }
    void TearDown() override {
        Application::instance().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
};

TEST_F(LabelKartTest, TheReferenceDesignerTriesACategorysCardOutWithoutSaving) {
    const TCardTestMaker* maker = FindCardTestMaker("LABEL");
    ASSERT_NE(maker, nullptr);
    auto* owner = Application::instance().createForm<Form>("frmOwner");
    for (const bool filter : {false, true}) {
        const TCardTestCard test = (*maker)(owner, 1, filter);
        auto* card = dynamic_cast<TfrmLabelKart*>(test.Card);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(test.Builder, card->ControlsFromBase);
        card->Shop = shop.get();
        card->Goods = goods.get();
        card->show();
        EXPECT_EQ(card->CategoryId(), 1) << filter;
        EXPECT_EQ(card->FilterMode, filter);
        EXPECT_FALSE(card->cmbLabelCategory->enabled());
        EXPECT_FALSE(card->BtnOk->enabled());
        card->close();
        card->free();
    }
}

TEST_F(LabelKartTest, ScriptValuesOfTheCard) {
    auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    c->Shop = shop.get();
    c->Goods = goods.get();
    c->EditMode = 1;
    c->ItemId = 700;
    c->show();
    struct Read {
        const char* name;
        Variant value;
    } reads[] = {
        {"form.label.nds.value", Variant(20.0)},
        {"FORM.LABEL.NACENKA.VALUE", Variant(15.0)},
        {"FORM.LABEL.CODE.TEXT", Variant("S1")},
        {"FORM.LABEL.ED.TEXT", Variant("шт")},
        {"FORM.LABEL.CODE.WIDTH", Variant(int64_t(c->edtCode->width()))},
        {"FORM.LABEL.CODE.VISIBLE", Variant(int64_t(1))},
    };
    for (const Read& r : reads) {
        ::Variant v;
        ASSERT_TRUE(c->GetInterpretatorValue(r.name, v)) << r.name;
        EXPECT_EQ(v.kind(), r.value.kind()) << r.name;
        EXPECT_EQ(v.toString(), r.value.toString()) << r.name;
    }
    ::Variant other;
    EXPECT_FALSE(c->GetInterpretatorValue("FORM.CAPTION", other));

    struct Write {
        const char* name;
        const char* value;
        std::function<bool()> check;
    } writes[] = {
        {"FORM.LABEL.CODE.VISIBLE", "Да", [&] { return c->edtCode->visible(); }},
        {"FORM.LABEL.CODE.VISIBLE", "0", [&] { return !c->edtCode->visible(); }},
        {"FORM.LABEL.CODE.ENABLED", "false", [&] { return !c->edtCode->enabled(); }},
        {"form.label.code.enabled", "true", [&] { return c->edtCode->enabled(); }},
        {"FORM.LABEL.NDS.VALUE", "10.5", [&] { return c->edtNDS->GetValue() == 10.5; }},
        {"FORM.LABEL.CODE.TEXT", "S2", [&] { return c->edtCode->text() == "S2"; }},
        {"FORM.LABEL.FULLNAMEFORMULA", "[CODE]", [&] { return c->FormulaOverride == "[CODE]"; }},
        {"FORM.LABEL.CODE.LEFT", "17", [&] { return c->edtCode->left() == 17; }},
    };
    for (const Write& w : writes) {
        EXPECT_TRUE(c->SetInterpretatorValue(w.name, ::Variant(std::string(w.value)))) << w.name;
        EXPECT_TRUE(w.check()) << w.name << " " << w.value;
    }
    EXPECT_THROW(c->SetInterpretatorValue("FORM.LABEL.CODE.WIDTH", ::Variant(std::string("широко"))),
                 std::invalid_argument);
}

TEST_F(LabelKartTest, EditLabelFromAScriptReportsAMissingItemAndAskedRights) {
    RegisterLabelKartScriptFunctions();
    qx::script::resetGlobalUnit();
    qx::script::globalUnit();
    qx::script::Script s;
    s.setText("begin R := EDITLABEL(12345, '', False); end.");
    s.setVariable("R", Variant(false));
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    EXPECT_TRUE(s.variable("R").toBool());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Не найдена карточка ТМЦ с ID = 12345");
    // A user without the goods right is told so.
    boxes.clear();
    EXPECT_TRUE(EditLabelById(700, "", true));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    qx::script::resetGlobalUnit();
}

TEST_F(LabelKartTest, TheFilterDialogGivesAConditionOnTheGoodsList) {
    Application::instance().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        EXPECT_EQ(card.caption(), "Параметры для фильтра");
        EXPECT_EQ(card.CategoryId(), 1);  // the one category is chosen outright
        card.edtCode->setText("s1");
        card.BtnOkClick();
    });
    TSqlCondition condition;
    std::string description;
    ASSERT_TRUE(ShowLabelFilterDialog(condition, description, "", "", ""));
    EXPECT_EQ(description, "(Категория = 'Продукты') И (Код = 's1')  И ( Код = \"s1\" )");
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT L.Id FROM Label L WHERE " + condition.Text, condition.Params);
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0][0].asInt64(), 700);

    Application::instance().responder().whenShown("frmLabelKartFilter").result(mr::Cancel);
    EXPECT_FALSE(ShowLabelFilterDialog(condition, description, "", "", ""));
    EXPECT_TRUE(condition.Text.empty());
    EXPECT_TRUE(description.empty());
}

// The card returns the chosen supplier's name through a field link, keeps
// its place per category and tells once of a full name longer than the
// column.
TEST_F(LabelKartTest, FieldLinksLongNamesAndThePlacePerCategory) {
    boxes.clear();
    exec("INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (3, 'Поставки', 0, '" +
         std::string(198, 'x') + " [CODE]')");
    exec("INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, IdSupplier) VALUES (701, 'S7', 'Сахар', 'шт', 3, 55)");
    goods->UseEdListSpr = false;
    auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    c->Shop = shop.get();
    c->Goods = goods.get();
    c->EditMode = 1;
    c->ItemId = 701;
    c->CategoryFilter = "3";
    c->FieldLinks = {"SupplierName=IDSUPPLIER.NAME", "Nothing=NOSUCH.NAME"};
    c->show();
    EXPECT_EQ(c->CategoryId(), 3);
    EXPECT_EQ(c->FormLayout->LayoutName(), "frmLabelKart_3");

    boxes.clear();
    c->edtCode->setText("S77");
    c->edtCode->OnExit(c->edtCode);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Внимание !!! Длина вычисленого полного наименования ТМЦ (", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("больше 200 символов.\rПолученное наименование: "), std::string::npos) << boxes[0];
    EXPECT_EQ(Utf8Length(c->lblFullName->caption()), 200);
    // The same name again is not told again.
    c->edtCode->OnExit(c->edtCode);
    EXPECT_EQ(boxes.size(), 1u);

    ASSERT_TRUE(c->BtnOkClick()) << c->LastMessage << " | " << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(c->ReturnedValues, (std::vector<std::string>{"SUPPLIERNAME=Ромашка"}));
    EXPECT_EQ(value("SELECT Code FROM Label WHERE Id = 701").asString(), "S77");
    c->close();
    exec("DELETE FROM Label WHERE Id = 701");
    exec("DELETE FROM LabelCategory WHERE Id = 3");
}

TEST_F(LabelKartTest, TheDesignerTriesACategorysFieldsOutOnTheGoodsCard) {
    exec("INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (9, 'Пробная', 0, '[CODE]')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "IsVisible, Status, Nomer) VALUES (609, 'LABEL', 9, 'IDSUPPLIER', 'Поставщик', 2, '1;3', 1, 0, 1)");
    exec("ALTER TABLE Label ADD IDSHAPE INTEGER");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "IsVisible, Status, Nomer) VALUES (610, 'LABEL', 9, 'IDSHAPE', 'Форма', 2, '0;3', 1, 0, 2)");
    const int items = int(value("SELECT COUNT(*) FROM Label").asInt64());
    auto* designer = Application::instance().createForm<TfrmDefineSpr>("frmDefineSpr_Label");
    designer->Shop = shop.get();
    designer->SetKind("label");
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(9)));
    designer->ShowCurrentRow();
    EXPECT_TRUE(designer->btnTestForm->visible());
    ASSERT_TRUE(designer->btnTestFormClick());
    auto* card = dynamic_cast<TfrmLabelKart*>(designer->TestCard);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->visible());
    EXPECT_TRUE(card->TestMode);
    // The category tried out, its fields, and an OK that cannot be pressed.
    EXPECT_EQ(card->CategoryId(), 9);
    EXPECT_EQ(card->cmbLabelCategory->items().size(), 1u);
    ASSERT_NE(designer->ScriptTester, nullptr);
    EXPECT_EQ(designer->ScriptTester->Builder, card->ControlsFromBase);
    EXPECT_NE(card->ControlsFromBase->FieldControls.ControlOf("IDSUPPLIER"), nullptr);
    // An attribute field is picked from its dictionary by the attribute picker.
    auto* shape = dynamic_cast<TShopSprAttrPanelCode*>(card->ControlsFromBase->FieldControls.ControlOf("IDSHAPE"));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->IdTypeSpr(), 3);
    EXPECT_TRUE(card->BtnOk->visible());
    EXPECT_FALSE(card->BtnOk->enabled());
    card->edtCode->setText("TEST");
    EXPECT_FALSE(card->BtnOkClick());
    card->close();
    EXPECT_EQ(int(value("SELECT COUNT(*) FROM Label").asInt64()), items);
    exec("DELETE FROM DefineSprFields WHERE Id IN (609, 610)");
    exec("DELETE FROM LabelCategory WHERE Id = 9");
}

} // namespace
