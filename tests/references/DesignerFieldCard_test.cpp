/*
 * Exercises the designer window together with the card that edits one field of a definition, and
 * the trial run of the finished cards. SetUp stores definition 40 with the field ADRES, opens the
 * designer on it and selects its row; field actions then work on the current rows of qSpr and
 * qDefineSprFields. The field card is a dialog, so a test registers what to do with it first and
 * then calls the designer's action, which shows it. Results are read from the tables, and the
 * texts of message boxes from boxes.
 */
#include "references/DesignerFieldCard.h"

#include "DesignerFixture.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "references/DesignerWindow.h"
#include "references/DesignerCardTest.h"
#include "references/AnyTableKart.h"
#include "references/SprKart.h"
#include "core/data/CommonUtil.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/ReferenceSets.h"
#include "ui/base/csMaskEdit.h"

#include <algorithm>

using namespace qx::ui;

namespace {

class DesignerFieldCardTest : public DesignerFixture {
protected:
    // The order matters: the definition and its field are stored before the designer opens, and
    // the row is located before ShowCurrentRow. ADRES sits on page 1 of two, which the page tests
    // rely on.
    void SetUp() override {
        DesignerFixture::SetUp();
        app().reset();
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName, Status, HideInMenu, InterfaceValues) "
             "VALUES (40, 'Склады', 'SKLADY', 'NAME', 0, 0, 'PAGECOUNT=2')");
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status, "
             "PageNumber, IsVisible) VALUES (400, 'ANYTABLE', 40, 'ADRES', 'Адрес', 0, 1, 0, 1, 1)");
        InstallReferenceCardTests();
        designer = app().createForm<TfrmDefineSpr>("frmDefineSpr_AnyTable");
        designer->Shop = shop.get();
        designer->SetKind("anytable");
        ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
        designer->ShowCurrentRow();
    }
    // The forms are dropped while the fixture's shop and database are still there, as the designer
    // holds a pointer to the shop.
    void TearDown() override {
        app().reset();
        DesignerFixture::TearDown();
    }
    // The next showing of the card runs Fill and presses OK.
    void onCard(std::function<void(TfrmDefineSprFieldsKart&)> Fill) {
        // Fill is captured by value because the action runs after onCard has returned, when a
        // reference to its parameter would be dangling.
        app().responder().whenShown("frmDefineSprFieldsKart").action([Fill](Form& f) {
            auto& card = dynamic_cast<TfrmDefineSprFieldsKart&>(f);
            Fill(card);
            card.BtnOk1Click();
        }).result(mr::Cancel);
    }
    // Looks the field up by name in the whole table, and names are stored in capitals. Empty rows
    // mean that nothing was saved.
    TSelectedRows field(const std::string& Name) {
        return SelectRows(MainConnectionName, "SELECT * FROM DefineSprFields WHERE FieldName = :Name",
                          {{"Name", qx::db::Value(Name)}});
    }
    TfrmDefineSpr* designer = nullptr;
};

// Follows one field through its whole life, each step working on what the step before has stored.
TEST_F(DesignerFieldCardTest, AFieldIsAddedEditedCopiedAndDeletedFromTheFieldList) {
    onCard([](TfrmDefineSprFieldsKart& c) {
        // PAGECOUNT=2 gives two pages, with an empty choice before them, so the item index equals
        // the page number.
        EXPECT_EQ(c.cmbPageNumber->items(), (std::vector<std::string>{"", "Страница 1", "Страница 2"}));
        c.edtNomer->setText("2");
        c.cmbFieldName->setText("telefon");
        c.edtFieldNote->setText("Телефон");
        c.cmbFieldType->setItemIndex(3);
        // Which inputs are on view depends on the type and on the list checkbox, so the form is
        // refreshed after each of the two before the length and the width are filled in.
        c.RefreshForm();
        c.edtFieldLength->setText("15,20");
        c.chbShowInReestr->setChecked(true);
        c.RefreshForm();
        c.edtWidthInReestr->setText("80");
        c.cmbShowSummary->setItemIndex(4);
        c.memoScript->setText("FORM.CAPTION := 'x';");
    });
    ASSERT_TRUE(designer->itemFieldInsertClick());
    // The name was typed in small letters and is stored as TELEFON.
    TSelectedRows row = field("TELEFON");
    ASSERT_FALSE(row.Empty());
    EXPECT_EQ(row.Field(0, "TABLENAME").asString(), "ANYTABLE");
    EXPECT_EQ(row.Field(0, "IDTYPESPR").asInt64(), 40);
    EXPECT_EQ(row.Field(0, "FIELDTYPE").asInt64(), 3);
    // The typed "15,20" is stored with a point and without the trailing zero.
    EXPECT_EQ(row.Field(0, "FIELDLENGTH").asString(), "15.2");
    EXPECT_EQ(row.Field(0, "SHOWINREESTR").asInt64(), 1);
    EXPECT_EQ(row.Field(0, "WIDTHINREESTR").asInt64(), 80);
    EXPECT_EQ(row.Field(0, "SHOWSUMMARY").asInt64(), 4);
    EXPECT_EQ(row.Field(0, "ISVISIBLE").asInt64(), 1);
    // The script was typed without begin and end; saving adds them.
    EXPECT_EQ(row.Field(0, "ONCHANGESCRIPT").asString(), "begin\r\nFORM.CAPTION := 'x';\r\nend");
    EXPECT_TRUE(designer->IsChanged);
    const int id = int(row.Field(0, "ID").asInt64());
    // Edit, copy and delete have no id argument and act on the current row, so the cursor is
    // placed before each of them.
    ASSERT_TRUE(designer->qDefineSprFields.locate("Id", qx::db::Value(id)));

    // Editing: an emptied script is stored as none.
    onCard([](TfrmDefineSprFieldsKart& c) {
        // Opening the card for editing must show the stored forms of the name and length, not
        // those typed.
        EXPECT_EQ(c.cmbFieldName->text(), "TELEFON");
        EXPECT_EQ(c.edtFieldLength->text(), "15.2");
        c.edtFieldNote->setText("Телефон склада");
        c.memoScript->setText("begin\r\n\r\nend");
    });
    ASSERT_TRUE(designer->itemFieldEditClick());
    row = field("TELEFON");
    EXPECT_EQ(row.Field(0, "FIELDNOTE").asString(), "Телефон склада");
    EXPECT_TRUE(row.Field(0, "ONCHANGESCRIPT").isNull());

    // A copy gets its own id and the note marked; the card may rename it.
    ASSERT_TRUE(designer->qDefineSprFields.locate("Id", qx::db::Value(id)));
    onCard([](TfrmDefineSprFieldsKart& c) { c.cmbFieldName->setText("telefon2"); });
    ASSERT_TRUE(designer->itemFieldCopyClick());
    row = field("TELEFON2");
    ASSERT_FALSE(row.Empty());
    EXPECT_NE(row.Field(0, "ID").asInt64(), id);
    EXPECT_EQ(row.Field(0, "FIELDNOTE").asString(), "Телефон склада (Копия)");

    // Deleting asks first; a system field is refused.
    ASSERT_TRUE(designer->qDefineSprFields.locate("Id", qx::db::Value(id)));
    // The question lands in boxes and the row is then deleted.
    ASSERT_TRUE(designer->itemFieldDeleteClick());
    EXPECT_TRUE(field("TELEFON").Empty());
    EXPECT_EQ(boxes.back(), "Удалить запись ?");
    // FieldKind 1 is what makes the row a system field; the refusal names the field and returns
    // false.
    exec("UPDATE DefineSprFields SET FieldKind = 1 WHERE Id = 400");
    ASSERT_TRUE(designer->qDefineSprFields.locate("Id", qx::db::Value(400)));
    EXPECT_FALSE(designer->itemFieldDeleteClick());
    EXPECT_EQ(boxes.back(), "Поле <ADRES> является системным и не подлежит удалению");
    EXPECT_FALSE(field("ADRES").Empty());
}

TEST_F(DesignerFieldCardTest, ControlsFollowTheFieldType) {
    // The card is used here without being shown as a dialog, so the test supplies the host
    // definition itself: kind, table, id, page count and table name. All of it is set before
    // FormShow.
    TfrmDefineSprFieldsKart& c = *designer->FieldsKart;
    c.Shop = shop.get();
    ASSERT_TRUE(c.LoadRow(400));
    c.HostKind = "ANYTABLE";
    c.DefinitionTable = "DefineSprInAnyTable";
    c.IdTypeSpr = 40;
    c.PageCount = 2;
    c.HostTableName = "SKLADY";
    c.FormShow();
    struct Case {
        int type;
        bool length, reference, listItems, inList, defaultValue;
    };
    const Case cases[] = {
        {0, true, false, false, true, true},    // text
        {1, true, true, false, true, true},     // text from a reference
        {3, true, false, false, true, true},    // number
        {5, true, false, true, true, true},     // list
        {7, false, false, false, true, false},  // memo of a user-defined table is shown in its list
        {11, false, true, false, false, false}, // a set shown as a table
        {12, false, true, false, false, false}, // detail table
    };
    // The type code is used directly as the item index of the type list.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        c.cmbFieldType->setItemIndex(k.type);
        // The virtual mark is cleared for every row, so that one left by another type cannot
        // affect what is visible.
        c.chbIsVirtual->setChecked(false);
        c.RefreshForm();
        EXPECT_EQ(c.edtFieldLength->visible(), k.length);
        EXPECT_EQ(c.cmbSpr->visible(), k.reference);
        EXPECT_EQ(c.memoListValues->visible(), k.listItems);
        EXPECT_EQ(c.chbShowInReestr->visible(), k.inList);
        EXPECT_EQ(c.edtDefaultValue->visible(), k.defaultValue);
    }
    // A detail table is virtual and takes only the user-defined tables.
    c.cmbFieldType->setItemIndex(12);
    c.cmbTypeSpr->setItemIndex(1);
    // The handler is called by hand after the selection. It puts the list back from index 1 to 3,
    // the only kind a detail table accepts, and says so in a box.
    c.cmbTypeSprChange();
    EXPECT_EQ(c.cmbTypeSpr->itemIndex(), 3);
    EXPECT_EQ(boxes.back(),
              "Для типа <Перечисление (Строки)> допустим только один вид справочника: Дополнительный справочник");
    EXPECT_TRUE(c.chbIsVirtual->checked());
    // The mark is checked and locked, so the user cannot turn a detail table into a stored column.
    EXPECT_FALSE(c.chbIsVirtual->enabled());
    EXPECT_TRUE(c.cmbFieldType->IsItemDisabled(16));
}

TEST_F(DesignerFieldCardTest, RefusalsKeepTheCardOpenAndAMemoBesideAFieldOffersANewPage) {
    // The fill step makes the card invalid in one way. A null message means that a box must appear
    // but its text is not compared.
    struct Case {
        const char* name;
        std::function<void(TfrmDefineSprFieldsKart&)> fill;
        const char* message;
    };
    const Case cases[] = {
        {"own value table",
         [](TfrmDefineSprFieldsKart& c) { c.cmbAdditionTableName->setText("SKLADY"); }, "Недопустимое название таблицы"},
        {"table without a page",
         [](TfrmDefineSprFieldsKart& c) {
             c.cmbFieldType->setItemIndex(11);
             c.RefreshForm();
             c.cmbPageNumber->setItemIndex(0);
         },
         "Компонент <Множество из справочника - таблица> работает только с многостраничными формами"},
        {"script that does not compile", [](TfrmDefineSprFieldsKart& c) { c.memoScript->setText("x := ;"); }, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starts as true, so the check below also fails if the card was never shown and its button
        // never pressed.
        bool closed = true;
        // OK is pressed inside the action and its answer kept. The final Cancel just ends a card
        // that the refusal has left open.
        app().responder().whenShown("frmDefineSprFieldsKart").action([&](Form& f) {
            auto& card = dynamic_cast<TfrmDefineSprFieldsKart&>(f);
            card.cmbFieldName->setText("kod");
            k.fill(card);
            closed = card.BtnOk1Click();
        }).result(mr::Cancel);
        // Cleared before the action, so that the first box is the one this case caused.
        boxes.clear();
        EXPECT_FALSE(designer->itemFieldInsertClick());
        EXPECT_FALSE(closed);
        ASSERT_FALSE(boxes.empty());
        if (k.message) {
            EXPECT_EQ(boxes.front(), k.message);
        }
        EXPECT_TRUE(field("KOD").Empty());
    }
    // A memo on the page of the address: refused, and the new page asked
    // for is written at once although the card is then cancelled.
    app().responder().whenShown("frmDefineSprFieldsKart").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmDefineSprFieldsKart&>(f);
        card.cmbFieldName->setText("primech");
        card.cmbFieldType->setItemIndex(7);
        card.RefreshForm();
        // Index 1 is page 1, where ADRES already stands.
        card.cmbPageNumber->setItemIndex(1);
        EXPECT_FALSE(card.BtnOk1Click());
        // The card moves the memo to the page just added: the list now holds the empty choice and
        // pages 1 to 3.
        EXPECT_EQ(card.cmbPageNumber->itemIndex(), 3);
    }).result(mr::Cancel);
    boxes.clear();
    EXPECT_FALSE(designer->itemFieldInsertClick());
    // The refusal comes first and the offer of a new page second.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Добавить новую страницу на диалоговую форму?");
    // The page count has gone from 2 to 3 in the definition, while the field itself is not stored.
    EXPECT_EQ(value("SELECT InterfaceValues FROM DefineSprInAnyTable WHERE Id = 40").asString(), "PAGECOUNT=3");
    EXPECT_TRUE(field("PRIMECH").Empty());
}

// A mismatch between the field's type and the real column gives a warning and does not stop the
// saving, unlike the refusals of the previous test.
TEST_F(DesignerFieldCardTest, AFieldOverAColumnOfAnotherKindIsSavedWithAWarning) {
    // This is the table that definition 40 names. Kod is an integer there and the card will
    // declare it as text.
    exec("CREATE TABLE SKLADY (Id INTEGER NOT NULL, Name VARCHAR(100), Kod INTEGER)");
    onCard([](TfrmDefineSprFieldsKart& c) {
        // The name list offers the columns that the real table has.
        EXPECT_NE(c.cmbFieldName->indexOf("KOD"), -1);
        c.cmbFieldName->setText("KOD");
        c.cmbFieldType->setItemIndex(0);
        c.RefreshForm();
        c.edtFieldLength->setText("10");
    });
    boxes.clear();
    ASSERT_TRUE(designer->itemFieldInsertClick());
    EXPECT_FALSE(field("KOD").Empty());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(),
              "Внимание!!! Несоответствие типов данных.\rПоле  <SKLADY.KOD> должен иметь тип СТРОКА (CHAR или VARCHAR)");
    // The table is removed again because the other tests use the same definition without a real
    // table behind it.
    exec("DROP TABLE SKLADY");
}



TEST_F(DesignerFieldCardTest, AModulesReferenceSetIsOfferedWhereItAppliesAndMarksTheDefinitionsChanged) {
    int runs = 0;
    bool usable = true;
    // The callbacks hold references to the local variables, so the test can count the runs and
    // switch the module off while it is registered.
    RegisterReferenceSetInstaller({.ItemName = "itemTestSet",
                                   .Caption = "Формирование записей по справочникам (Тест)",
                                   .AnyTableOnly = true,
                                   .Usable = [&](TShop&) { return usable; },
                                   .Install = [&](TShop&) { ++runs; }});
    // Asks the registry anew at each call, so a change of the usable flag shows at once.
    auto offered = [&](const std::string& Kind) {
        for (const TReferenceSetInstaller* i : ReferenceSetInstallersFor(Kind, *shop))
            if (i->ItemName == "itemTestSet") return true;
        return false;
    };
    EXPECT_TRUE(offered("ANYTABLE"));
    EXPECT_FALSE(offered("COMMONSPR"));
    // Cleared first, so that a true value afterwards can only come from running the set.
    designer->IsChanged = false;
    EXPECT_TRUE(designer->itemReferenceSetClick("itemTestSet"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(designer->IsChanged);
    // Running the set leaves the designer on the same definition.
    EXPECT_EQ(designer->CurrentId(), 40);
    // A module whose setting is off offers nothing.
    usable = false;
    EXPECT_FALSE(offered("ANYTABLE"));
    // The click checks the setting again: it returns false and the count of runs stays at 1.
    EXPECT_FALSE(designer->itemReferenceSetClick("itemTestSet"));
    EXPECT_EQ(runs, 1);
    // The earlier callbacks refer to variables that end with this test. The same item name is
    // registered again with a callback that captures nothing and answers that the set is not
    // usable.
    RegisterReferenceSetInstaller({.ItemName = "itemTestSet", .Usable = [](TShop&) { return false; }});
}



TEST_F(DesignerFieldCardTest, TheCardIsTriedOutBesideItsScriptsAndAChangedScriptIsStored) {
    // The card reads its table; the table stays for the rest of the suite.
    exec("UPDATE DefineSprInAnyTable SET TableName = 'SKLADY_TEST' WHERE Id = 40");
    exec("CREATE TABLE SKLADY_TEST (Id INTEGER NOT NULL, Name VARCHAR(100), Adres VARCHAR(100))");
    // The table name was changed directly in the database, so the designer has to reload the row
    // before it can open the card.
    designer->navBtnRefresh();
    // This change comes after the reload, and yet the editor is offered this text below: the
    // script is read when the trial begins.
    exec("UPDATE DefineSprFields SET OnChangeScript = 'begin\r\nFORM.CAPTION := ''a'';\r\nend' WHERE Id = 400");
    EXPECT_TRUE(designer->btnTestForm->visible());
    ASSERT_TRUE(designer->btnTestFormClick());
    TfrmEditScript* scripts = designer->ScriptTester;
    Form* card = designer->TestCard;
    ASSERT_NE(scripts, nullptr);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->visible());
    EXPECT_EQ(scripts->left(), 200);
    // Buttons are indexed from 0 and EditScriptClick counts from 1, so Buttons[3] and
    // EditScriptClick(4) are the same script.
    EXPECT_EQ(scripts->Buttons[3]->hint(), "Скрипт на изменение значения");
    auto* ok = dynamic_cast<TfrmAnyTableSprKart*>(card)->BtnOk1;
    // With OK disabled, the card can be filled in and watched but not saved.
    EXPECT_FALSE(ok->enabled());

    std::string offered;
    std::string answer;
    // Stands in for the text editor: it records the caption and text offered, hands back the
    // prepared answer and reports acceptance. The variables are captured by reference, so changing
    // answer between clicks changes the next edit.
    scripts->EditText = [&](const std::string& Caption, std::string& Text) {
        offered = Caption + ": " + Text;
        Text = answer;
        return true;
    };
    // The focused field's change script.
    Control* address = dynamic_cast<Control*>(scripts->Builder->FieldControls.ControlOf("ADRES"));
    ASSERT_NE(address, nullptr);
    // The change script belongs to a field, and the one edited is that of the card's active
    // control.
    card->setActiveControl(address);
    answer = "begin\r\nFORM.CAPTION := 'b';\r\nend";
    EXPECT_TRUE(scripts->EditScriptClick(4));
    EXPECT_EQ(offered, "Скрипт на изменение значения (ADRES): begin\r\nFORM.CAPTION := 'a';\r\nend");
    EXPECT_EQ(value("SELECT OnChangeScript FROM DefineSprFields WHERE Id = 400").asString(), answer);
    // The open card's own copy changes along with the stored script, so the new text applies
    // without opening the card again.
    EXPECT_EQ(LinesToText(scripts->Builder->ChangeScripts["ADRES"]), answer);
    // The activation script: an unchanged text stores nothing.
    answer = "";
    // The definition has no activation script, so an empty answer equals what was offered and the
    // call returns false.
    EXPECT_FALSE(scripts->EditScriptClick(1));
    answer = "begin\r\nFORM.CAPTION := 'c';\r\nend";
    EXPECT_TRUE(scripts->EditScriptClick(1));
    EXPECT_EQ(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = 40").asString(), answer);

    // The scripts window stays while the card is open; closing the card closes both.
    EXPECT_FALSE(scripts->closeQuery());
    card->close();
    EXPECT_FALSE(scripts->visible());
}



// The trial card is made here directly by the maker registered for the kind, without the
// designer's button and scripts window.
TEST_F(DesignerFieldCardTest, AnAnalyticKindsCardIsTriedOutWithoutSaving) {
    exec("DELETE FROM DefineSpr WHERE Id = 77");
    exec("INSERT INTO DefineSpr (Id, Name, Status) VALUES (77, 'Клиенты', 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status, "
         "IsVisible) VALUES (770, 'COMMONSPR', 77, 'INN', 'ИНН', 0, 1, 0, 1)");
    const TCardTestMaker* maker = FindCardTestMaker("COMMONSPR");
    ASSERT_NE(maker, nullptr);
    const TCardTestCard test = (*maker)(designer, 77, false);
    ASSERT_NE(test.Card, nullptr);
    ASSERT_NE(test.Builder, nullptr);
    // The builder holds a control for INN, so the field stored above did reach the card.
    EXPECT_NE(test.Builder->FieldControls.ControlOf("INN"), nullptr);
    EXPECT_FALSE(dynamic_cast<TfrmSprKart*>(test.Card)->BtnOk1->enabled());
    // No window has taken charge of this card, so the test frees it.
    test.Card->free();
}



// The document-fields vocabulary offers the markup sum only while some group
// of objects of accounting keeps prices of kind 0.
TEST_F(DesignerFieldCardTest, TheDocumentFieldsVocabularyOffersTheMarkupSumWithRetailPrices) {
    exec("DELETE FROM ReestrListFields WHERE Id = 5");
    exec("INSERT INTO ReestrListFields (Id, Name, Status) VALUES (5, 'Доп. сведения', 0)");
    const std::string markup = "SUMMA_NAC.VALUE;Документ;Сумма наценки по документу";
    for (const bool retail : {false, true}) {
        // The flag is set before the window is made and the row is opened for editing, after which
        // the word list is read.
        shop->HasShopsKindCena0 = retail;
        auto* w = app().createForm<TfrmDefineSpr>("frmDefineSpr_Main");
        w->Shop = shop.get();
        w->SetKind("MAIN");
        ASSERT_TRUE(w->qSpr.locate("Id", qx::db::Value(5)));
        w->ShowCurrentRow();
        w->navBtnEdit();
        const std::vector<std::string>& lines = w->VariableList;
        // Compares presence with the flag, so both directions are tested: absent when false,
        // present when true.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), markup) != lines.end(), retail);
        // Cancel ends the editing that navBtnEdit began before the window is freed.
        w->BtnCancel1->click();
        w->free();
    }
    // The loop ends with the flag on, so it is switched off again.
    shop->HasShopsKindCena0 = false;
}

TEST_F(DesignerFieldCardTest, TheDocumentFieldsCardIsTriedOutAsTheChosenKindOfForm) {
    exec("DELETE FROM ReestrListFields WHERE Id = 5");
    exec("INSERT INTO ReestrListFields (Id, Name, Status) VALUES (5, 'Доп. сведения', 0)");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status, "
         "IsVisible) VALUES (950, 'MAIN', 5, 'DOPNOTE', 'Особые отметки', 0, 1, 0, 1)");
    auto* w = app().createForm<TfrmDefineSpr>("frmDefineSpr_Main");
    w->Shop = shop.get();
    w->SetKind("MAIN");
    EXPECT_TRUE(w->btnTestForm->visible());
    EXPECT_TRUE(w->cmbDesignerMode->visible());
    ASSERT_TRUE(w->qSpr.locate("Id", qx::db::Value(5)));
    w->ShowCurrentRow();
    // Mode 0 tries the document form and mode 1 the filter form. The card has the same class in
    // both, and the difference shows in the builder's FilterMode.
    for (const int mode : {0, 1}) {
        w->cmbDesignerMode->setItemIndex(mode);
        ASSERT_TRUE(w->btnTestFormClick()) << mode;
        ASSERT_NE(w->TestCard, nullptr);
        EXPECT_EQ(w->TestCard->className(), "TfrmDocFields");
        ASSERT_NE(w->ScriptTester->Builder, nullptr);
        EXPECT_EQ(w->ScriptTester->Builder->FilterMode, mode == 1);
        EXPECT_NE(w->ScriptTester->Builder->FieldControls.ControlOf("DOPNOTE"), nullptr);
        // The button is found by name, since the card is held here as a plain form.
        auto* ok = dynamic_cast<Control*>(w->TestCard->findComponent("BtnOk1"));
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->enabled());
        // Closing the card also hides the scripts window, which leaves the designer ready for the
        // next mode.
        w->TestCard->close();
        EXPECT_FALSE(w->ScriptTester->visible());
    }
    // A user report's parameters have no filter form.
    auto* reports = app().createForm<TfrmDefineSpr>("frmDefineSpr_UserReport");
    reports->Shop = shop.get();
    reports->SetKind("USERREPORT");
    // The mode is set to 1 on purpose: the kind outweighs it, so FilterFormMode stays false while
    // the choice is hidden.
    reports->cmbDesignerMode->setItemIndex(1);
    EXPECT_FALSE(reports->cmbDesignerMode->visible());
    EXPECT_FALSE(reports->FilterFormMode());
}

}  // namespace
