// The goods card without a screen: the values FORM.LABEL.* that scripts of
// its fields read and write, the script function EDITLABEL, and the card
// laid out by the reference designer.

#include "goods/LabelKart.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/DisplayControls.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/FormLayout.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "goods/ShopSprPanelCode.h"
#include "references/AnyTablePanelCode.h"
#include "references/AnyTablePick.h"
#include "references/AnyTableRecords.h"
#include "references/DesignerCardTest.h"
#include "references/DesignerWindow.h"
#include "references/ReferenceSettings.h"
#include "core/data/Module.h"
#include "platform/ui/ButtonControls.h"
#include "support/TempDir.h"
#include "userfields/CardDesignHook.h"
#include "userfields/csControlsFromBase.h"
#include "userfields/csDesigner.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx::ui;

namespace {

// SetUpTestSuite runs once, so the rows it inserts serve all the tests below. Several of them open
// item 700 and count on its stored values, so a test that saves the item has to put it back, as
// the unit test does with Ed, and a test that adds categories, fields or items deletes them at its
// end.
class LabelKartTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // Category 1 has a full name formula without fields, and item 700 carries the tax 20 and
        // markup 15 that later tests read back. In a field definition IdTypeSpr is the category's
        // id for table LABEL, so field 601 belongs to category 3, which exists only while the
        // field link test runs. EXPECT_TRUE lets the remaining statements run after a failure and
        // names the one that failed.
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
        // EditLabelById, ShowLabelFilterDialog, ViewLabelKart and EditLabelKart are called below
        // without a shop argument, so the global is pointed at the fixture's shop. The application
        // object is one for the whole process and is reset here so that a test starts without the
        // forms and responder scripts of the one before.
        MainShop = shop.get();
        Application::instance().reset();
    }
    // The order matters: cards hold raw pointers to the fixture's shop and goods service, so the
    // application is reset first, then the global pointer is dropped, and only then does the base
    // fixture take its own things down.
    void TearDown() override {
        Application::instance().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
};

// The designer finds the maker of a trial card by table name and gets back the card together with
// the builder of its field controls. Both the ordinary and the filter form are tried, and in both
// the category is fixed and OK is disabled.
TEST_F(LabelKartTest, TheReferenceDesignerTriesACategorysCardOutWithoutSaving) {
    const TCardTestMaker* maker = FindCardTestMaker("LABEL");
    ASSERT_NE(maker, nullptr);
    auto* owner = Application::instance().createForm<Form>("frmOwner");
    for (const bool filter : {false, true}) {
        const TCardTestCard test = (*maker)(owner, 1, filter);
        auto* card = dynamic_cast<TfrmLabelKart*>(test.Card);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(test.Builder, card->ControlsFromBase);
        // The maker does not need the services, but the card gets them before show(), as in the
        // other tests that create it by hand.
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
    // The kind is compared besides the text, because a double 20 and a string "20" could print
    // alike. VALUE gives a double, TEXT a string, and WIDTH and VISIBLE an integer. The width is
    // taken from the control itself, so the row does not depend on the form's layout. The first
    // name is in lower case to show that case does not matter.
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
    // A name outside FORM.LABEL is answered with false, not with an exception, so the caller can
    // tell that the card does not know it.
    EXPECT_FALSE(c->GetInterpretatorValue("FORM.CAPTION", other));

    // The values arrive as strings and are converted by the property written: "Да" and "true"
    // count as true, "0" and "false" as false, "10.5" becomes a number. The rows build on one
    // another. The code edit is already visible before the first row, so it is the second that
    // shows a change, and the lower case row enables again what the row before it disabled.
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
    // The check runs straight after its own write, since later rows change the same control again.
    // The lambdas read the card through a captured reference to c, so they see its state at that
    // moment.
    for (const Write& w : writes) {
        EXPECT_TRUE(c->SetInterpretatorValue(w.name, ::Variant(std::string(w.value)))) << w.name;
        EXPECT_TRUE(w.check()) << w.name << " " << w.value;
    }
    // A known property given text that is not a number throws, unlike an unknown name, which
    // returns false.
    EXPECT_THROW(c->SetInterpretatorValue("FORM.LABEL.CODE.WIDTH", ::Variant(std::string("широко"))),
                 std::invalid_argument);
}

TEST_F(LabelKartTest, EditLabelFromAScriptReportsAMissingItemAndAskedRights) {
    // The functions are registered first, then the global unit is dropped and asked for again, so
    // the script compiles against a unit made after the registration. It is reset once more at the
    // end so that later users do not get this one.
    RegisterLabelKartScriptFunctions();
    qx::script::resetGlobalUnit();
    qx::script::globalUnit();
    qx::script::Script s;
    s.setText("begin R := EDITLABEL(12345, '', False); end.");
    // R starts as false, so the true found after the run can only have come from EDITLABEL.
    s.setVariable("R", Variant(false));
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    // True does not mean that an item was edited: the function returns it for the missing item
    // 12345, and again below when the user lacks the rights. The outcome shows in the message,
    // which the fixture collects in boxes.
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
    // The responder script has to be in place before the dialog function is called, as that
    // function returns only after the dialog has closed. No result is given here, so the dialog's
    // answer comes from the card's own OK handler.
    Application::instance().responder().whenShown("frmLabelKartFilter").action([](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        EXPECT_EQ(card.caption(), "Параметры для фильтра");
        EXPECT_EQ(card.CategoryId(), 1);  // the one category is chosen outright
        // The stored code is S1 and the one typed is s1. The query below still finds item 700, so
        // the condition compares codes without regard to case.
        card.edtCode->setText("s1");
        card.BtnOkClick();
    });
    TSqlCondition condition;
    std::string description;
    ASSERT_TRUE(ShowLabelFilterDialog(condition, description, "", "", ""));
    EXPECT_EQ(description, "(Категория = 'Продукты') И (Код = 's1')  И ( Код = \"s1\" )");
    // The condition is a fragment for a WHERE clause, with its values kept apart in Params, so
    // text and parameters have to be passed on together. It is tried in a query where the goods
    // table has the alias L.
    const TSelectedRows r =
        SelectRows(MainConnectionName, "SELECT L.Id FROM Label L WHERE " + condition.Text, condition.Params);
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0][0].asInt64(), 700);

    // Both variables still hold the result of the first call, so finding them empty shows that a
    // cancelled dialog clears its output and does not merely leave it alone.
    Application::instance().responder().whenShown("frmLabelKartFilter").result(mr::Cancel);
    EXPECT_FALSE(ShowLabelFilterDialog(condition, description, "", "", ""));
    EXPECT_TRUE(condition.Text.empty());
    EXPECT_TRUE(description.empty());
}

// A date field of the category filters by the range of its two edits; the
// upper date takes its whole day.
TEST_F(LabelKartTest, TheFilterDialogFiltersByTheDateRangeOfAUserField) {
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (4, 'Сроки', 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, IsVisible, Status, "
         "Nomer) VALUES (611, 'LABEL', 4, 'DATESEB', 'Дата', 4, 1, 0, 1)");
    exec("INSERT INTO Label (Id, Code, FullName, IdCategory, DateSeb) VALUES (711, 'D1', 'Первый', 4, '10.03.2025')");
    exec("INSERT INTO Label (Id, Code, FullName, IdCategory, DateSeb) VALUES (712, 'D2', 'Второй', 4, '20.03.2025')");
    exec("INSERT INTO Label (Id, Code, FullName, IdCategory) VALUES (713, 'D3', 'Третий', 4)");
    // Item 711 is dated the 10th, 712 the 20th and 713 has no date. With both edits empty all
    // three are found; one bound is enough to drop 713. From the 15th leaves 712, up to the 10th
    // still includes 711, and from the 1st to the 20th gives both dated items. The blanks in the
    // descriptions are part of what is compared.
    const struct {
        const char *from, *to;
        const char* description;
        std::vector<int64_t> ids;
    } cases[] = {
        {"", "", "(Категория = 'Сроки') ", {711, 712, 713}},
        {"15.03.2025", "", "(Категория = 'Сроки')  И (Дата >= '15.03.2025') ", {712}},
        {"", "10.03.2025", "(Категория = 'Сроки')  И (Дата <= '10.03.2025') ", {711}},
        {"01.03.2025", "20.03.2025", "(Категория = 'Сроки')  И (Дата >= '01.03.2025')  И (Дата <= '20.03.2025') ",
         {711, 712}},
    };
    for (const auto& k : cases) {
        Application::instance().responder().whenShown("frmLabelKartFilter").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmLabelKart&>(f);
            ASSERT_NE(card.boxLabelKart, nullptr);
            // The two edits of a date field are found by name: D_, the field's name, then _1 for
            // the lower and _2 for the upper date. An ASSERT inside the lambda leaves only the
            // lambda, not the test, so the null checks have to stand before the first use of the
            // pointers.
            auto* from = dynamic_cast<Control*>(card.boxLabelKart->findComponent("D_DATESEB_1"));
            auto* to = dynamic_cast<Control*>(card.boxLabelKart->findComponent("D_DATESEB_2"));
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            from->setText(k.from);
            to->setText(k.to);
            card.BtnOkClick();
        });
        TSqlCondition condition;
        std::string description;
        // The last argument names the category the card is opened for. It is chosen without any
        // action on the card and so appears in the description of all four cases, even the one
        // without dates.
        ASSERT_TRUE(ShowLabelFilterDialog(condition, description, "", "", "4"));
        EXPECT_EQ(description, k.description) << k.from << "-" << k.to;
        std::vector<int64_t> ids;
        // The loop runs over the Rows member of a temporary result. Binding the member directly
        // keeps the whole result alive until the loop ends; a reference returned by a function
        // called on the temporary would not do so. The query sorts by id because the vectors are
        // compared in order.
        for (const auto& row :
             SelectRows(MainConnectionName, "SELECT L.Id FROM Label L WHERE " + condition.Text + " ORDER BY L.Id",
                        condition.Params)
                 .Rows)
            ids.push_back(row[0].asInt64());
        EXPECT_EQ(ids, k.ids) << condition.Text;
    }
    exec("DELETE FROM Label WHERE Id IN (711, 712, 713)");
    exec("DELETE FROM DefineSprFields WHERE Id = 611");
    exec("DELETE FROM LabelCategory WHERE Id = 4");
}

// The category's scripts hear the card: the activate script once per
// category when the card shows, the change-focus script with the name of the
// card's control just left (not the batch coefficient); the full name
// follows the user fields as they change.
TEST_F(LabelKartTest, TheCategorysScriptsAndTheFullNameFollowTheCard) {
    exec("ALTER TABLE Label ADD SORTNOTE VARCHAR(40)");
    // The activate script adds 1 to a field of the card, which makes it a counter: a value of 1
    // after the card shows means exactly one run. The focus script copies the name of the control
    // just left into a report variable, where the test can read it. Both go in as parameters
    // because they contain line breaks.
    exec("INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula, OnActivateScript, OnChangeFocusScript) "
         "VALUES (14, 'Сорта', 0, '[CODE] [SORTNOTE]', :Activate, :Focus)",
         {{"Activate", qx::db::Value(std::string("begin\r\n  FORM.LABEL.NP.VALUE := FORM.LABEL.NP.VALUE + 1;\r\nend"))},
          {"Focus", qx::db::Value(std::string("begin\r\n  FR.LEFTCONTROL := CURRENTCONTROL;\r\nend"))}});
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, "
         "IsVisible, Status, Nomer) VALUES (615, 'LABEL', 14, 'SORTNOTE', 'Сорт', 0, 1, 0, 1)");
    exec("INSERT INTO Label (Id, Code, FullName, Ed, IdCategory, SortNote) VALUES (714, 'G1', 'G1 первый', 'шт', 14, 'первый')");
    // With this off, the unit is plain text and is not checked against the units table, so a test
    // can save "шт" without adding rows to EdList.
    goods->UseEdListSpr = false;
    auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    c->Shop = shop.get();
    c->Goods = goods.get();
    c->EditMode = 1;
    c->ItemId = 714;
    c->show();
    EXPECT_EQ(c->edtNP->GetValue(), 1);
    EXPECT_EQ(c->lblFullName->caption(), "G1 первый");
    struct Leave {
        Control* control;
        const char* heard;
    };
    // The order of the rows carries the test. Leaving the batch coefficient does not run the
    // script, so the third row still finds the "NDS" left by the second; the fourth shows that the
    // script is heard again afterwards.
    for (const Leave& l : {Leave{c->edtCode, "CODE"}, Leave{c->edtNDS, "NDS"}, Leave{c->edtPartiaKoef, "NDS"},
                           Leave{c->edtEd, "ED"}}) {
        // The exit handler is called directly, without moving the focus, so the outcome depends on
        // the control passed and not on the tab order.
        l.control->OnExit(l.control);
        EXPECT_EQ(ReportVariables().Get("LEFTCONTROL").toString(), l.heard);
    }
    auto* sort = dynamic_cast<Edit*>(c->ControlsFromBase->FieldControls.ControlOf("SORTNOTE"));
    ASSERT_NE(sort, nullptr);
    // Setting the text alone is not what the test relies on: the exit handler follows it, as when
    // a user leaves the field. The formula [CODE] [SORTNOTE] then gives "G1 второй" from the
    // unsaved text.
    sort->setText("второй");
    sort->OnExit(sort);
    EXPECT_EQ(c->lblFullName->caption(), "G1 второй");
    c->close();
    // Shown again on the same category, the activate script runs anew.
    c->show();
    // The item has no stored value in this field, so a fresh load followed by one run gives 0 + 1.
    // A value of 2 would mean that the old figure was kept, and 0 that the script did not run
    // again.
    EXPECT_EQ(c->edtNP->GetValue(), 1);
    c->close();
    exec("DELETE FROM Label WHERE Id = 714");
    exec("DELETE FROM DefineSprFields WHERE Id = 615");
    exec("DELETE FROM LabelCategory WHERE Id = 14");
}

// The unit is picked from the units table; a database without its
// definition gets one when the card first shows. With USEEDLISTSPR the label
// is bold and a unit typed past the table is refused.
// The alcohol mark of the item: shown as stored, saved as ticked.
TEST_F(LabelKartTest, TheAlcoholMarkIsShownAndSaved) {
    goods->UseEdListSpr = false;
    // The first pass finds the mark unset and stores 1, the second finds it set and stores 0. So
    // each pass expects to see the opposite of what it is about to save, and item 700 ends without
    // the mark.
    for (const bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
        c->Shop = shop.get();
        c->Goods = goods.get();
        c->EditMode = 1;
        c->ItemId = 700;
        c->show();
        EXPECT_EQ(c->chkIsAlcohol->caption(), "Алкогольная продукция");
        EXPECT_EQ(c->chkIsAlcohol->checked(), !mark);
        c->chkIsAlcohol->setChecked(mark);
        EXPECT_TRUE(c->BtnOkClick()) << c->LastMessage;
        EXPECT_EQ(value("SELECT ISALCOHOL FROM Label WHERE Id = 700").asInt64(), mark ? 1 : 0);
        // The card gives up its name before it closes, because the next pass creates another card
        // under the same one. The tests that make several cards in a row do likewise.
        c->setName("");
        c->close();
    }
}

// A new card shows the code the item will get; a refused save and a card
// closed after it use no code up, and the item saved next gets that code.
TEST_F(LabelKartTest, ARefusedSaveUsesNoGoodsCodeUp) {
    goods->UseEdListSpr = false;
    ASSERT_TRUE(goods->LocalCodeByGenId());
    // A counter that reads below zero is taken as zero, so the first code expected is 1. All later
    // figures are counted from this value, whatever codes were drawn before.
    const int before = std::max(shop->GenId->CurrentId("LABELCODE"), 0);
    // A new item has no ItemId. IsNewItem and the services are set before show(), because it is on
    // showing that the card works out and displays the code to come.
    auto newCard = [&] {
        auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
        c->Shop = shop.get();
        c->Goods = goods.get();
        c->IsNewItem = true;
        c->EditMode = 1;
        c->show();
        return c;
    };
    const std::string proposed = std::to_string(before + 1);
    auto* refused = newCard();
    EXPECT_EQ(refused->edtCode->text(), proposed);
    refused->SetCategoryId(1);
    refused->edtEd->setText("");
    // The empty unit is refused twice, so that a second attempt is also shown neither to change
    // the displayed code nor to draw one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(refused->BtnOkClick());
        EXPECT_EQ(refused->LastMessage, "Параметр <Единица измерения> обязателен для ввода");
        EXPECT_EQ(refused->edtCode->text(), proposed);
    }
    refused->setName("");
    refused->close();
    // The displayed code was only a forecast: after two refusals and a close the counter stands
    // where it was. It moves to before + 1 only with the successful save below.
    EXPECT_EQ(std::max(shop->GenId->CurrentId("LABELCODE"), 0), before);

    auto* saved = newCard();
    EXPECT_EQ(saved->edtCode->text(), proposed);
    saved->SetCategoryId(1);
    saved->edtEd->setText("шт");
    ASSERT_TRUE(saved->BtnOkClick()) << saved->LastMessage;
    EXPECT_EQ(value("SELECT Code FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(saved->RecordId)}}).asString(),
              proposed);
    EXPECT_EQ(shop->GenId->CurrentId("LABELCODE"), before + 1);
    saved->setName("");
    saved->close();

    // Another workstation took the shown code meanwhile: the item gets the
    // next one, and the card shows it.
    auto* raced = newCard();
    EXPECT_EQ(raced->edtCode->text(), std::to_string(before + 2));
    // Drawing a code directly from the service plays the part of the other workstation. With
    // before = 0, the saved item took 1, this card shows 2, the call takes 2, and the save
    // therefore has to store 3 and put 3 into the edit.
    EXPECT_EQ(std::stoi(goods->NewLocalCode()), before + 2);
    raced->SetCategoryId(1);
    raced->edtEd->setText("шт");
    ASSERT_TRUE(raced->BtnOkClick()) << raced->LastMessage;
    EXPECT_EQ(raced->edtCode->text(), std::to_string(before + 3));
    EXPECT_EQ(value("SELECT Code FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(raced->RecordId)}}).asString(),
              std::to_string(before + 3));
    raced->setName("");
    raced->close();
    // The record ids are read from cards that are already closed. This works because close()
    // leaves a card made this way in existence; it would not if the cards had been freed.
    exec("DELETE FROM Label WHERE Id IN (:A, :B)",
         {{"A", qx::db::Value(saved->RecordId)}, {"B", qx::db::Value(raced->RecordId)}});
}

// Viewing is read-only with "Закрыть" and F4 does nothing; viewing with the
// edit button turns editable by F4; the average markup sets its range only
// when it changed; Delete in the category box empties the category.
TEST_F(LabelKartTest, ModesF4TheMarkupRangeAndClearingTheCategory) {
    goods->UseEdListSpr = false;
    // The service's figure is a percentage to either side of the average markup: with 10, a markup
    // of 20 gives the range 18 to 22.
    goods->AutoDiapazonNacenka = 10;
    // With this setting off, EditLabelKart opens the card for viewing first and F4 turns it to
    // editing, which is what the second step goes through.
    shop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = false;
    struct Step {
        const char* what;
        bool viewOnly;
    };
    for (const Step& step : {Step{"view only", true}, Step{"view with the edit button", false}}) {
        SCOPED_TRACE(step.what);
        Application::instance().responder().whenShown("frmLabelKart").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmLabelKart&>(f);
            EXPECT_EQ(card.BtnCancel1->caption(), "Закрыть");
            EXPECT_FALSE(card.BtnOk->visible());
            EXPECT_EQ(card.btnEditLabelKart->visible(), !step.viewOnly);
            // rfind with position 0 tests for a prefix: it gives 0 when the caption starts with
            // the text and npos otherwise. The prefix must be missing before F4 and, in the second
            // step, present after it.
            EXPECT_EQ(card.caption().rfind("Редактирование. ", 0), std::string::npos);
            card.pressKey(vk::F4);
            // EditMode is -1 while the card can only be viewed and 1 once it can be edited. The
            // key leaves the first card as it was, with OK hidden and the caption "Закрыть".
            EXPECT_EQ(card.EditMode, step.viewOnly ? -1 : 1);
            EXPECT_EQ(card.BtnOk->visible(), !step.viewOnly);
            EXPECT_EQ(card.BtnCancel1->caption(), step.viewOnly ? "Закрыть" : "Отмена");
            if (!step.viewOnly) {
                EXPECT_EQ(card.caption().rfind("Редактирование. ", 0), 0u) << card.caption();
                // A markup left as it was keeps the range; a changed one sets it.
                card.edtNacenka1->SetValue(1);
                // The card compares the markup on leaving with the one on entering, so the two
                // handlers have to be called as a pair. Entering and leaving at 15 keeps the 1 set
                // by hand; entering at 15 and leaving at 20 overwrites it.
                card.edtNacenka->OnEnter(card.edtNacenka);
                card.edtNacenka->OnExit(card.edtNacenka);
                EXPECT_EQ(card.edtNacenka1->GetValue(), 1);
                card.edtNacenka->OnEnter(card.edtNacenka);
                card.edtNacenka->SetValue(20);
                card.edtNacenka->OnExit(card.edtNacenka);
                EXPECT_DOUBLE_EQ(card.edtNacenka1->GetValue(), 18);
                EXPECT_DOUBLE_EQ(card.edtNacenka2->GetValue(), 22);
                // Keys go to the control with the focus, so the box has to have it before Delete
                // is pressed. Category id 0 stands for no category.
                card.cmbLabelCategory->setFocus();
                card.pressKey(vk::Delete);
                EXPECT_EQ(card.CategoryId(), 0);
            }
        }).result(mr::Cancel);
        if (step.viewOnly) ViewLabelKart(700);
        else EditLabelKart(700, "", {}, {}, nullptr);
    }
    goods->AutoDiapazonNacenka = 0;
    // The second step changed the markup to 20 and emptied the category on the card, but the card
    // was cancelled, so the stored 15 must still be there.
    EXPECT_EQ(value("SELECT Nacenka FROM Label WHERE Id = 700").asDouble(), 15);
}

// Ctrl+4 in the bar-code edit appends the check digit to 12 or 7 digits
// and leaves other lengths alone; a code scanned while a text field of the
// category has the focus goes into that field and Enter moves on.
TEST_F(LabelKartTest, TheBarCodeKeysAndAScannedCodeInAUserField) {
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (5, 'Штучные', 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
         "IsVisible, Status, Nomer) VALUES (621, 'LABEL', 5, 'ARTIKUL', 'Артикул', 0, '20', 1, 0, 1)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
         "IsVisible, Status, Nomer) VALUES (622, 'LABEL', 5, 'EDLARGE', 'Упаковка', 0, '20', 1, 0, 2)");
    exec("INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (721, 'B1', 'Брусок', 'шт', 5)");
    goods->UseEdListSpr = false;
    goods->UseBarCode = true;
    shop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 = true;
    Application::instance().responder().whenShown("frmLabelKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmLabelKart&>(f);
        ASSERT_TRUE(card.edtBarCode->visible());
        card.edtBarCode->setFocus();
        // The added digit is the usual EAN one. For 460000000001 the weights 1 and 3 alternate
        // from the left: 4 + 3 * (6 + 1) = 25, and 5 brings it to 30. For the seven digits 4600000
        // the weights start with 3: 3 * 4 + 6 = 18, and 2 brings it to 20. Ten digits are neither
        // length and stay as typed.
        for (const auto& [typed, shown] : {std::pair{"460000000001", "4600000000015"}, {"4600000", "46000002"},
                                           {"4600000000", "4600000000"}}) {
            card.edtBarCode->setText(typed);
            card.pressKey('4', shift::Ctrl);
            EXPECT_EQ(card.edtBarCode->text(), shown) << typed;
        }
        ASSERT_NE(card.boxLabelKart, nullptr);
        auto* artikul = dynamic_cast<Control*>(card.boxLabelKart->findComponent("E_ARTIKUL"));
        ASSERT_NE(artikul, nullptr);
        // Where a scanned code goes depends on the focus at that moment, so the user field takes
        // it before the scanner's event is raised by hand.
        artikul->setFocus();
        std::string code = "4600000000014";
        card.BarCodeEvent(code);
        EXPECT_EQ(artikul->text(), "4600000000014");
        // The scan ends like typed text followed by Enter: the code stays in the field and the
        // focus has moved off it.
        EXPECT_NE(card.activeControl(), artikul);
    }).result(mr::Cancel);
    EditLabelKart(721, "", {}, {}, nullptr);
    exec("DELETE FROM Label WHERE Id = 721");
    exec("DELETE FROM DefineSprFields WHERE Id IN (621, 622)");
    exec("DELETE FROM LabelCategory WHERE Id = 5");
}

TEST_F(LabelKartTest, TheUnitIsPickedFromTheUnitsTable) {
    exec("INSERT INTO EdList (Id, Name) VALUES (901, 'шт')");
    exec("INSERT INTO EdList (Id, Name) VALUES (902, 'кг')");
    goods->UseEdListSpr = true;
    auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    c->Shop = shop.get();
    c->Goods = goods.get();
    c->EditMode = 1;
    c->ItemId = 700;
    c->show();
    // The definition is looked up only after show(), since the card itself creates a missing one
    // at that point. The panel must then refer to the same definition.
    const int definition = GetAnyTableIdTypeSpr("EDLIST");
    EXPECT_GT(definition, 0);
    EXPECT_EQ(c->pcEd->IdTypeSpr(), definition);
    EXPECT_TRUE(c->lblEd->font().bold);
    EXPECT_EQ(c->edtEd->text(), "шт");
    struct Unit {
        const char* typed;
        int id;
        bool saved;
    };
    // The same card is used for both units, which also shows that a refusal leaves it usable. "ящ"
    // is not in the table, so the lookup on leaving the edit gives id 0 and the save is refused;
    // "кг" gives 902 and is saved.
    for (const Unit& u : {Unit{"ящ", 0, false}, Unit{"кг", 902, true}}) {
        boxes.clear();
        c->edtEd->setText(u.typed);
        c->edtEd->OnExit(c->edtEd);
        EXPECT_EQ(c->pcEd->IdValue(), u.id) << u.typed;
        EXPECT_EQ(c->BtnOkClick(), u.saved) << u.typed;
        if (!u.saved) {
            EXPECT_EQ(c->LastMessage, "Единицу измерения нужно выбрать из справочника");
        }
    }
    EXPECT_EQ(value("SELECT Ed FROM Label WHERE Id = 700").asString(), "кг");
    // A script setting the unit has it looked up too.
    ASSERT_TRUE(c->SetInterpretatorValue("FORM.LABEL.ED.TEXT", ::Variant(std::string("шт"))));
    EXPECT_EQ(c->pcEd->IdValue(), 901);
    c->close();
    // The loop above really saved "кг" in the shared item, so the unit is put back for the tests
    // that expect "шт".
    exec("UPDATE Label SET Ed = 'шт' WHERE Id = 700");
    exec("DELETE FROM EdList WHERE Id IN (901, 902)");
}

// The unit panel placed on the card opens the units' own pick list with its
// button, handing it the panel's parameters and rights task, and takes the
// record chosen there.
TEST_F(LabelKartTest, TheUnitPanelsButtonOpensTheUnitsPickList) {
    exec("INSERT INTO EdList (Id, Name) VALUES (901, 'шт')");
    exec("INSERT INTO EdList (Id, Name) VALUES (902, 'кг')");
    auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    c->Shop = shop.get();
    c->Goods = goods.get();
    c->EditMode = 1;
    c->ItemId = 700;
    c->show();
    ASSERT_GT(c->pcEd->IdTypeSpr(), 0);
    c->pcEd->Params = {"IDLABEL=700"};
    c->pcEd->IdTreeTask = 356;
    std::vector<std::string> shown;
    // The script accepts a form of any name, as the list is found another way: as the component
    // AnyTablePick belonging to the panel. The action stands in for the user between opening and
    // closing the list.
    app().responder().whenShown("*").action([&](Form&) {
        auto* list = dynamic_cast<TShopAnyTableForm*>(c->pcEd->findComponent("AnyTablePick"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Params, std::vector<std::string>{"IDLABEL=700"});
        EXPECT_EQ(list->RightCode(), 356);
        EXPECT_EQ(list->TableName, "EDLIST");
        qx::db::DataSet* rows = list->DataSource.dataSet();
        ASSERT_TRUE(rows && rows->active());
        for (rows->first(); !rows->eof(); rows->next()) shown.push_back(rows->fieldByName("EDLIST_NAME").asString());
        // Reading all the names has run the cursor to the end, so it is placed on a record again
        // before the list closes with Ok. The panel takes the record the cursor stands on, here
        // 902.
        ASSERT_TRUE(rows->locate("Id", qx::db::Value(902)));
    }).result(mr::Ok);
    c->pcEd->ListButton()->click();
    // The checks inside the action would go unnoticed if no form had been shown. No script left
    // pending proves that the button opened one.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "кг"), shown.end());
    EXPECT_EQ(c->pcEd->IdValue(), 902);
    EXPECT_EQ(c->edtEd->text(), "кг");
    c->close();
    exec("DELETE FROM EdList WHERE Id IN (901, 902)");
}

// The filter card offers the ranges its list can filter by: the current
// quantity with a card index alias, a price with a price column; any other
// price text leaves the price out.
TEST_F(LabelKartTest, TheFilterDialogOffersTheQuantityAndPriceRangesOfTheList) {
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 700, 10, 0, 3)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (700, 1, 12)");
    struct Case {
        const char *kart, *price;
        bool quantityShown, priceShown;
        double kolLow, kolHigh, cenaLow, cenaHigh;
        const char* description;  // after the category's part
        int rows;
    };
    // The item has a quantity of 3 and a price of 12. A bound of 0 counts as not set: 2 to 5 finds
    // the item, while 4 and 0 means at least 4 and does not. The last purchase price is not filled
    // in and behaves as zero, so it passes "at most 5" and fails "at least 1". The alias and the
    // price column are accepted in either case.
    const Case cases[] = {
        {"k", "", true, false, 2, 5, 0, 0, " И (Количество текущее >= 2) И (Количество текущее <= 5)", 1},
        {"K", "", true, false, 4, 0, 0, 0, " И (Количество текущее >= 4)", 0},
        {"", "cena_r", false, true, 0, 0, 10, 0, " И ( Учетная цена >= 10.00)", 1},
        {"", "LASTCENA_P", false, true, 0, 0, 0, 5, " И ( Цена последнего прихода <= 5.00)", 1},
        {"", "LASTCENA_P", false, true, 0, 0, 1, 0, " И ( Цена последнего прихода >= 1.00)", 0},
        {"", "PRICE", false, false, 0, 0, 0, 0, "", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kart) + "/" + k.price);
        Application::instance().responder().whenShown("frmLabelKartFilter").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmLabelKart&>(f);
            EXPECT_EQ(card.pnlForFilter->visible(), k.quantityShown || k.priceShown);
            EXPECT_EQ(card.edtKoltek1->visible(), k.quantityShown);
            EXPECT_EQ(card.cmbCena->visible(), k.priceShown);
            if (k.priceShown) {
                // The kind of price follows from the list the filter is for, so the box shows it
                // but does not let the user choose another.
                EXPECT_FALSE(card.cmbCena->enabled());
            }
            // The ranges sit above the buttons.
            if (card.pnlForFilter->visible()) {
                EXPECT_LE(card.pnlForFilter->top() + card.pnlForFilter->height(), card.pnlBtn->top());
            }
            // All four edits are filled in every case, including those of a hidden range. Those
            // get 0, which adds nothing to the condition or to the description.
            card.edtKoltek1->SetValue(k.kolLow);
            card.edtKoltek2->SetValue(k.kolHigh);
            card.edtCena1->SetValue(k.cenaLow);
            card.edtCena2->SetValue(k.cenaHigh);
            card.BtnOkClick();
        });
        TSqlCondition condition;
        std::string description;
        ASSERT_TRUE(ShowLabelFilterDialog(condition, description, k.kart, k.price, "1"));
        EXPECT_EQ(description, "(Категория = 'Продукты') " + std::string(k.description));
        // Kart is joined under the alias K, matching the alias given to the dialog, and LabelCena
        // under its own name. Item 700 has one row in each, so the count is 1 when the condition
        // holds for it and 0 otherwise.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT L.Id FROM Label L JOIN Kart K ON K.IdLabel = L.Id "
                                           "JOIN LabelCena ON LabelCena.IdLabel = L.Id WHERE " + condition.Text,
                                           condition.Params);
        EXPECT_EQ(int(r.Rows.size()), k.rows) << condition.Text;
    }
    exec("DELETE FROM LabelCena WHERE IdLabel = 700");
    exec("DELETE FROM Kart WHERE Id = 1");
}

// The card returns the chosen supplier's name through a field link, keeps
// its place per category and tells once of a full name longer than the
// column.
TEST_F(LabelKartTest, FieldLinksLongNamesAndThePlacePerCategory) {
    boxes.clear();
    // The formula is 198 characters and a blank, followed by the code. With the code S77 that
    // makes 198 + 1 + 3 = 202, two more than the 200 allowed, so the card warns and cuts the name
    // to 200.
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
    // A link reads as the name to return, then the reference field and the column wanted from its
    // record. Supplier 55 gives "Ромашка", returned under the name in upper case. The link to a
    // field that does not exist is left out of the result without stopping the save.
    c->FieldLinks = {"SupplierName=IDSUPPLIER.NAME", "Nothing=NOSUCH.NAME"};
    c->show();
    EXPECT_EQ(c->CategoryId(), 3);
    EXPECT_EQ(c->FormLayout->LayoutName(), "frmLabelKart_3");

    // Messages are cleared after the card has shown, so the count below covers only the warnings
    // raised on leaving the code edit.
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

// The script vocabulary of a goods category names the bar code and the pack
// as the goods service captions them.
TEST_F(LabelKartTest, TheVocabularyOfACategoryTakesTheGoodsServicesCaptions) {
    // The captions are changed before the designer is created, because the vocabulary is built
    // from what the service holds at that time. Values unlike the usual ones show that the texts
    // are not fixed in the designer.
    goods->BarCodeName = "EAN-13";
    goods->LargeKoefName = "Коробка";
    auto* designer = Application::instance().createForm<TfrmDefineSpr>("frmDefineSpr_Label");
    designer->Shop = shop.get();
    designer->SetKind("label");
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(1)));
    designer->ShowCurrentRow();
    designer->navBtnEdit();
    const std::vector<std::string>& lines = designer->VariableList;
    // A line has the form name;group;caption and is compared whole, so a change in any of the
    // three parts fails the check.
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("BARCODE.TEXT;Номенклатурный справочник;EAN-13"));
    EXPECT_TRUE(has("BARCODE.LEFT;Номенклатурный справочник;EAN-13. Координаты компонента"));
    EXPECT_TRUE(has("LARGEKOEF.VALUE;Номенклатурный справочник;Коробка"));
    EXPECT_TRUE(has("EDLARGE.TEXT;Номенклатурный справочник;Единица измерения <Коробка>"));
    designer->BtnCancel1->click();
    goods->BarCodeName = "Штрих код";
    goods->LargeKoefName = "Стандарт";
}

TEST_F(LabelKartTest, TheDesignerTriesACategorysFieldsOutOnTheGoodsCard) {
    exec("INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (9, 'Пробная', 0, '[CODE]')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "IsVisible, Status, Nomer) VALUES (609, 'LABEL', 9, 'IDSUPPLIER', 'Поставщик', 2, '1;3', 1, 0, 1)");
    exec("ALTER TABLE Label ADD IDSHAPE INTEGER");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "IsVisible, Status, Nomer) VALUES (610, 'LABEL', 9, 'IDSHAPE', 'Форма', 2, '0;3', 1, 0, 2)");
    // The count is taken before the card is tried out and compared after it closes, which catches
    // an item saved by the trial whatever its code.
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
    // FieldSpr selects both the picker and what it lists: '0;3' on this field gives the attribute
    // picker for dictionary 3, while the supplier field above uses '1;3'.
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->IdTypeSpr(), 3);
    EXPECT_TRUE(card->BtnOk->visible());
    EXPECT_FALSE(card->BtnOk->enabled());
    card->edtCode->setText("TEST");
    // The handler is called directly, past the disabled button, and must refuse by itself. The
    // code was typed first, so the card does have something it could save.
    EXPECT_FALSE(card->BtnOkClick());
    card->close();
    EXPECT_EQ(int(value("SELECT COUNT(*) FROM Label").asInt64()), items);
    exec("DELETE FROM DefineSprFields WHERE Id IN (609, 610)");
    exec("DELETE FROM LabelCategory WHERE Id = 9");
}

// The window places go to a profile folder of the test's own.
class FolderUser : public TLayoutUser {
public:
    // The path is copied into the object, but the layout code gets only a pointer to the object.
    // It therefore has to stay alive until ForgetLayoutUser is called for it.
    explicit FolderUser(std::string Path) : path_(std::move(Path)) {}
    int LayoutUserId() const override { return 7; }
    std::string LayoutProfilePath() const override { return path_; }

private:
    std::string path_;
};

// InterfaceValues holds one Name=Value per line. Trim removes the carriage return left by
// splitting at line feeds, and the name is matched from the start of the line with its equals
// sign, so asking for TOP does not return FILTR_TOP. For "TOP=24" the result is "24"; a null
// column or a missing name gives an empty string.
std::string interfaceValue(int IdField, const std::string& Name) {
    const qx::db::Value v = SelectOneValue(MainConnectionName, "SELECT InterfaceValues FROM DefineSprFields WHERE Id = :Id",
                                           {{"Id", qx::db::Value(IdField)}});
    for (const std::string& line : SplitText(v.isNull() ? std::string() : v.asString(), '\n')) {
        const std::string l = Trim(line);
        if (l.rfind(Name + "=", 0) == 0) return l.substr(Name.size() + 1);
    }
    return {};
}

// "Дизайнер" on a goods category lays its fields out on the goods card
// itself: only the category and the fields show, the window is as high as
// the fields need, and OK (after the question) stores the fields' places in
// their definitions and the window's place under the category, from which
// the goods card opens next time.
TEST_F(LabelKartTest, TheDesignerLaysACategorysFieldsOutOnTheGoodsCard) {
    exec("INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula) VALUES (12, 'Раскладка', 0, '[CODE]')");
    exec("ALTER TABLE Label ADD REMARKTEXT VARCHAR(40)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "IsVisible, Status, Nomer) VALUES (612, 'LABEL', 12, 'IDSUPPLIER', 'Поставщик', 2, '1;3', 1, 0, 1)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, "
         "IsVisible, Status, Nomer) VALUES (613, 'LABEL', 12, 'REMARKTEXT', 'Примечание', 0, 1, 0, 2)");
    exec("INSERT INTO Label (Id, Code, FullName, Ed, IdCategory) VALUES (712, 'R1', 'Рис', 'шт', 12)");
    goods->UseEdListSpr = false;
    qx::test::TempDir profile;
    FolderUser folderUser(profile.path().string());
    FormLayoutDefaultUser = &folderUser;
    std::vector<std::string> asked;
    // The handler answers 1 to every message and notes its caption and text, so both questions and
    // warnings can be checked word for word. The fixture's handler is kept to be put back, as this
    // one refers to a local vector.
    const MessageHandler fixtureHandler = SetMessageHandler([&](const MessageRequest& r) {
        asked.push_back(r.caption + ": " + r.text);
        return 1;
    });
    // As the program wires it: the user fields' card designer, the goods card over it.
    for (const char* name : {"userfields", "goods"}) {
        const qx::modules::Module* module = qx::modules::FindModule(name);
        ASSERT_NE(module, nullptr) << name;
        for (const qx::modules::WindowHook& w : module->WindowHooks) w.Install();
    }
    auto* designer = Application::instance().createForm<TfrmDefineSpr>("frmDefineSpr_Label");
    designer->Shop = shop.get();
    designer->SetKind("label");
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(12)));
    designer->ShowCurrentRow();

    struct Run {
        bool filter, ok;
        const char *layoutName, *top, *left;
    };
    int storedTop = 0, storedLeft = 0;
    // The first two runs store places for the ordinary and the filter card under separate keys and
    // layout names. The third changes the ordinary card again but cancels, so it must find and
    // leave the places stored by the first.
    for (const Run& run : {Run{false, true, "frmLabelKart_12", "TOP", "LEFT"},
                           Run{true, true, "frmLabelKart_12_FILTR", "FILTR_TOP", "FILTR_LEFT"},
                           Run{false, false, "frmLabelKart_12", "TOP", "LEFT"}}) {
        SCOPED_TRACE(std::string(run.layoutName) + (run.ok ? " OK" : " cancel"));
        const std::string topBefore = interfaceValue(613, run.top);
        asked.clear();
        // The designer's card is not modal: the call returns with the card open, and the test then
        // reaches it through LabelKartInDesign() and works on it directly.
        ASSERT_TRUE(designer->btnDesignerClick(run.filter));
        TfrmLabelKart* card = LabelKartInDesign();
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->visible());
        EXPECT_FALSE(card->isModal());
        EXPECT_TRUE(card->LayoutMode);
        EXPECT_EQ(card->FilterMode, run.filter);
        EXPECT_EQ(card->CategoryId(), 12);
        EXPECT_FALSE(card->cmbLabelCategory->enabled());
        EXPECT_FALSE(card->btnClearCategory->enabled());
        EXPECT_FALSE(card->pnlCode->visible());
        EXPECT_FALSE(card->pnlBottom->visible());
        EXPECT_TRUE(card->pnlLabelCategory->visible());
        EXPECT_TRUE(card->BtnOk->visible() && card->BtnOk->enabled());
        EXPECT_EQ(card->caption().find("Добавление. "), std::string::npos) << card->caption();
        EXPECT_EQ(card->FormLayout->LayoutName(), run.layoutName);
        // The fields take the room of the hidden panels.
        EXPECT_EQ(card->boxLabelKart->top(), card->pnlLabelCategory->height());
        EXPECT_EQ(card->boxLabelKart->top() + card->boxLabelKart->height(), card->pnlBtn->top());
        ASSERT_TRUE(card->Designer && card->Designer->Designing());
        TcsSprDesignControl* remark = card->Designer->HandleOf("E_REMARKTEXT");
        ASSERT_NE(remark, nullptr);
        EXPECT_NE(card->Designer->HandleOf("P_IDSUPPLIER"), nullptr);
        // A second run while this one is open only warns, for any kind of card.
        EXPECT_TRUE(designer->btnDesignerClick(run.filter));
        CardDesignHook()("ANYTABLE", 1, false);
        EXPECT_EQ(asked, (std::vector<std::string>(2, "Внимание!: Дизайнер уже загружен")));
        EXPECT_EQ(LabelKartInDesign(), card);
        asked.clear();

        // The places to expect are worked out before the move. MoveSelection takes the horizontal
        // step first, so 8 is added to left and 12 to top.
        const int top = remark->top() + 12, left = remark->left() + 8;
        card->Designer->Select(remark);
        card->Designer->MoveSelection(8, 12);
        if (run.ok) {
            // The height is set only in the ordinary run. The goods card opened at the end must
            // have it, which shows that neither the filter run nor the cancelled one replaced the
            // stored window place.
            if (!run.filter) card->setHeight(333);
            EXPECT_TRUE(card->BtnOkClick());
            EXPECT_EQ(asked, (std::vector<std::string>{
                                 "Настройка полей категорий ТМЦ: Запоминать местоположение компонентов ?"}));
            EXPECT_EQ(interfaceValue(613, run.top), std::to_string(top));
            EXPECT_EQ(interfaceValue(613, run.left), std::to_string(left));
            if (!run.filter) {
                storedTop = top;
                storedLeft = left;
            }
        } else {
            card->BtnCancel1Click();
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(interfaceValue(613, run.top), topBefore);
        }
        EXPECT_FALSE(card->visible());
        // The card goes once it has closed; the next run makes its own.
        Application::instance().processMessages();
        EXPECT_EQ(LabelKartInDesign(), nullptr);
    }

    // The goods card of the category opens with the stored places.
    auto* c = Application::instance().createForm<TfrmLabelKart>("frmLabelKart");
    c->Shop = shop.get();
    c->Goods = goods.get();
    c->ItemId = 712;
    c->show();
    EXPECT_EQ(c->height(), 333);
    EXPECT_TRUE(c->pnlCode->visible());
    EXPECT_TRUE(c->pnlBottom->visible());
    Control* remark = c->ControlsFromBase->FieldControls.ControlOf("REMARKTEXT");
    ASSERT_NE(remark, nullptr);
    // The expected figures are those of the first run. The filter run stored its own under the
    // FILTR_ names and the third was cancelled, so neither may show here.
    EXPECT_EQ(remark->top(), storedTop);
    EXPECT_EQ(remark->left(), storedLeft);
    c->close();

    designer->free();
    // The hook, the layout user and the message handler are global, while two of them refer to
    // locals of this test. They are released before those locals go out of scope.
    CardDesignHook() = nullptr;
    ForgetLayoutUser(&folderUser);
    SetMessageHandler(fixtureHandler);
    exec("DELETE FROM Label WHERE Id = 712");
    exec("DELETE FROM DefineSprFields WHERE Id IN (612, 613)");
    exec("DELETE FROM LabelCategory WHERE Id = 12");
}

// Laying out a category with many fields, the window stops 50 points short
// of the screen's height.
TEST_F(LabelKartTest, TheLayoutWindowStaysWithinTheScreen) {
    // The fields' area was stored 300 points high by an earlier layout.
    exec("INSERT INTO LabelCategory (Id, Name, Status, FullNameFormula, InterfaceValues) "
         "VALUES (13, 'Высокая', 0, '[CODE]', 'HEIGHT=300')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "IsVisible, Status, Nomer) VALUES (614, 'LABEL', 13, 'IDSUPPLIER', 'Поставщик', 2, '1;3', 1, 0, 1)");
    struct Case {
        int screen, height;
    };
    // The real screen is kept, because each case puts another one in its place for the whole
    // application.
    const ScreenInfo screen = Application::instance().screen();
    // A height of 0 means that the window is not limited and its height is worked out below. On
    // the screen 400 high the window may take 400 - 50 = 350, less than the stored field area
    // needs.
    for (const Case& k : {Case{1080, 0}, Case{400, 350}}) {
        // No place stored yet for the window.
        qx::test::TempDir profile;
        // Each case has its own empty profile folder, since a window place found there would
        // decide the height instead of the fields.
        FolderUser folderUser(profile.path().string());
        FormLayoutDefaultUser = &folderUser;
        Application::instance().setScreen(ScreenInfo{1920, k.screen, 96});
        ASSERT_TRUE(ShowLabelKartDesign(13, false));
        TfrmLabelKart* card = LabelKartInDesign();
        ASSERT_NE(card, nullptr);
        if (k.height) EXPECT_EQ(card->height(), k.height);
        else {
            // The page tabs, the category panel, the buttons and the frame (131 points), the fields.
            const int tabs = card->ControlsFromBase->PageControl->tabsVisible() ? ScaleToScreen(24) : 0;
            // Without page tabs this is 131 + 300 + 5 = 436, well under the 1030 that a screen of
            // 1080 allows, so the stored height of the field area is used in full.
            EXPECT_EQ(card->height(), tabs + 131 + 300 + 5);
        }
        card->BtnCancel1Click();
        // The cancelled card has to be gone before the next case, or ShowLabelKartDesign would
        // meet a designer that is still open. Only after that is the layout user withdrawn, as it
        // is a local of this pass.
        Application::instance().processMessages();
        ForgetLayoutUser(&folderUser);
    }
    Application::instance().setScreen(screen);
    exec("DELETE FROM DefineSprFields WHERE Id = 614");
    exec("DELETE FROM LabelCategory WHERE Id = 13");
}

} // namespace
