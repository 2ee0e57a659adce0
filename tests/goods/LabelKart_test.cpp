// The goods card without a screen: the values FORM.LABEL.* that scripts of
// its fields read and write, and the script function EDITLABEL.

#include "goods/LabelKart.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "platform/script/Registry.h"
#include "platform/script/Script.h"
#include "platform/ui/Application.h"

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

} // namespace
