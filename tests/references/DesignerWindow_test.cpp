/*
 * Drives the reference designer window the way a user does and checks what reaches the database,
 * the card and the lists. The fixture stores one definition with one field, opens a window of the
 * ANYTABLE kind on it, and the tests move to a row, go into edit, change the card's controls and
 * save or cancel. Results are mostly read back with SQL of their own, so a value that merely stays
 * in a control does not pass. Tests for other kinds create further windows on the same shop, and
 * they must set Shop before calling SetKind. Several tests swap process-wide hooks such as the
 * card design hook, the memo presenter or the main shop, and put them back themselves.
 */
#include "references/DesignerWindow.h"

#include "DesignerFixture.h"
#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "ui/base/csCalcFormula.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"
#include "platform/ui/Menus.h"
#include "userfields/CardDesignHook.h"
#include "userfields/csCardDesignForm.h"
#include "userfields/csDesigner.h"
#include "support/CodeMemoInstalled.h"

#include <map>

using namespace qx::ui;

namespace {

class DesignerWindowTest : public DesignerFixture {
protected:
    // The two rows go in before SetKind, which fills the window's lists, so definition 40 can be
    // located at once. A test that adds rows later has to call InitQuery before it looks for them.
    // PAGECOUNT=2 and the field ADRES are relied on further down, for example in the vocabulary
    // test.
    void SetUp() override {
        DesignerFixture::SetUp();
        app().reset();
        exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName, Status, HideInMenu, InterfaceValues) "
             "VALUES (40, 'Склады', 'SKLADY', 'NAME', 0, 0, 'PAGECOUNT=2')");
        exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status) "
             "VALUES (400, 'ANYTABLE', 40, 'ADRES', 'Адрес', 0, 1, 0)");
        designer = app().createForm<TfrmDefineSpr>("frmDefineSpr_AnyTable");
        designer->Shop = shop.get();
        designer->setCaption("Настройка дополнительных справочников");
        designer->SetKind("anytable");
    }
    // The windows were given the bare pointer of the fixture's shop, so the application is reset
    // while the base fixture still stands; the base goes down last, in the reverse order of SetUp.
    void TearDown() override {
        app().reset();
        DesignerFixture::TearDown();
    }
    // Fits columns that have a text input: C is tested for null, but C->Edit is not, and a column
    // may have a check box or a combo instead. The assertion leaves this helper alone and the
    // calling test goes on after the failure.
    static void type(TfrmDefineSpr::CardControl* C, const std::string& Text) {
        ASSERT_NE(C, nullptr);
        C->Edit->setText(Text);
    }
    // Created through the application, so the fixture does not delete it. The layout test frees it
    // halfway and from then on works with windows of its own.
    TfrmDefineSpr* designer = nullptr;
};

// Follows one definition through insert, save and a second edit. The card does not store its
// values as typed: the table name goes to upper case, PAGECOUNT becomes a line of InterfaceValues,
// and the script gets its begin and end.
TEST_F(DesignerWindowTest, ANewDefinitionIsSavedFromItsCardAndItsIdIsFixedAfterwards) {
    designer->navBtnInsert();
    ASSERT_TRUE(designer->Editing());
    // The id is already given while the new row is in edit, before the save. It is kept here
    // because the row is searched by it afterwards.
    const int id = designer->CurrentId();
    EXPECT_GT(id, 0);
    EXPECT_FALSE(designer->Card("Id")->Edit->readOnly());
    type(designer->Card("Name"), "Машины");
    type(designer->Card("TableName"), "mashiny");
    type(designer->Card("FieldName"), "name");
    type(designer->Card("PAGECOUNT"), "3");
    // The box has the opposite sense of its column: unchecked means hidden, so the row is expected
    // to hold HideInMenu = 1.
    designer->Card("HideInMenu")->Check->setChecked(false);
    designer->FindScriptPage("OnActivateScript")->Memo->setText("FORM.CAPTION := 'x';");
    ASSERT_TRUE(designer->BtnOk1Click());
    EXPECT_FALSE(designer->Editing());
    const TSelectedRows rows = SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id",
                                          {{"Id", qx::db::Value(id)}});
    ASSERT_FALSE(rows.Empty());
    EXPECT_EQ(rows.Field(0, "NAME").asString(), "Машины");
    EXPECT_EQ(rows.Field(0, "TABLENAME").asString(), "MASHINY");
    EXPECT_EQ(rows.Field(0, "HIDEINMENU").asInt64(), 1);
    EXPECT_EQ(rows.Field(0, "INTERFACEVALUES").asString(), "PAGECOUNT=3");
    // The bare statement is wrapped in begin and end, and the stored lines are parted by CR LF,
    // whereas the memo gives its text with LF alone. Comparing a stored script with a memo's text
    // has to allow for that.
    EXPECT_EQ(rows.Field(0, "ONACTIVATESCRIPT").asString(), "begin\r\nFORM.CAPTION := 'x';\r\nend");
    // A script page that was left untouched is stored as NULL, not as an empty begin and end pair.
    EXPECT_TRUE(rows.Field(0, "ONWRITEDATASCRIPT").isNull());

    designer->navBtnEdit();
    ASSERT_TRUE(designer->Editing());
    EXPECT_TRUE(designer->Card("Id")->Edit->readOnly());
    // Setting the text from code gets past the read-only state of the input, which makes the check
    // stronger: even with 777 in the control, the save must leave the row under its first id and
    // make no second one.
    type(designer->Card("Id"), "777");
    ASSERT_TRUE(designer->BtnOk1Click());
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", qx::db::Value(id)}}), 1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Id = 777"), 0);
}

// Two scripts are broken at once and the name is changed with them. The save must stop at the
// first broken page, show it, and write nothing, not even the valid new name.
TEST_F(DesignerWindowTest, ASyntaxErrorKeepsTheDefinitionInEditWithItsPageShown) {
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    designer->ShowCurrentRow();
    designer->navBtnEdit();
    ASSERT_TRUE(designer->Editing());
    auto* activate = designer->FindScriptPage("OnActivateScript");
    auto* write = designer->FindScriptPage("OnWriteDataScript");
    activate->Memo->setText("x := ;");
    write->Memo->setText("y := (;");
    type(designer->Card("Name"), "Склады 2");
    EXPECT_FALSE(designer->BtnOk1Click());
    EXPECT_TRUE(designer->Editing());
    EXPECT_EQ(designer->pgc->activePage(), activate->Page);
    EXPECT_EQ(activate->Memo->text(), "begin\nx := ;\nend");
    EXPECT_EQ(activate->Memo->caretY(), 1);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE Id = 40").asString(), "Склады");
    EXPECT_TRUE(value("SELECT OnActivateScript FROM DefineSprInAnyTable WHERE Id = 40").isNull());

    // Mended, the definition is saved.
    activate->Memo->setText("IDRECORD := FORM.IDRECORD;");
    // The second script was broken too, so it has to be cured as well; an emptied script does not
    // hold up the save.
    write->Memo->setText("");
    ASSERT_TRUE(designer->BtnOk1Click());
    EXPECT_EQ(value("SELECT Name FROM DefineSprInAnyTable WHERE Id = 40").asString(), "Склады 2");
}

// Going into edit fills the shared list that formula inputs offer. An entry has three parts split
// by semicolons: the name, its group and its meaning. PAGE2 is expected because the definition has
// PAGECOUNT=2, and ADRES.TEXT because field 400 belongs to it, with its note as the group's name.
TEST_F(DesignerWindowTest, EditingOffersTheVocabularyOfTheDefinition) {
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    designer->ShowCurrentRow();
    designer->navBtnEdit();
    const std::vector<std::string>& shared = FormulaVariablesList();
    // Tells whose names the shared list holds at present, here definition 40.
    EXPECT_EQ(designer->VariableListIdTypeSpr, 40);
    EXPECT_NE(std::find(shared.begin(), shared.end(), "FORM.PAGE2.CAPTION;Свойства формы;Заголовок страницы 2"),
              shared.end());
    EXPECT_NE(std::find(shared.begin(), shared.end(), "ADRES.TEXT;Поле <Адрес>;Введенный текст"), shared.end());
    designer->BtnCancel1Click();
    EXPECT_FALSE(designer->Editing());
}

TEST_F(DesignerWindowTest, EveryKindOfTheDesignerIsReachableFromItsMenuOpener) {
    // Every kind's menu item, whichever module's menu holds it, reaches the
    // designer's one opener, which only a real section code brings in.
    int registered = 0;
    // Section code to menu caption. The loop below needs the caption again, as the window's own
    // caption is built from it.
    std::map<int, std::string> opened;
    for (auto [module, section] : qx::modules::ModuleSections()) {
        // The opener function is what ties a section to the designer, so sections are picked by
        // comparing it and not by their captions or modules.
        if (section->Opener != DefineSprOpener) continue;
        EXPECT_GT(section->Code, 0);
        if (section->Open) ++registered;
        opened[section->Code] = section->Menu.Caption;
    }
    EXPECT_EQ(registered, 1);
    // The section request carries a code but no shop, so the opener is given the fixture's shop
    // through the global pointer for the length of the loop.
    TShop* previousShop = MainShop;
    MainShop = shop.get();
    struct Case {
        int Code;
        const char* Window;
    };
    for (const Case& c : {Case{383, "frmDefineSpr_Commonspr"}, Case{388, "frmDefineSpr_UserReport"},
                          Case{389, "frmDefineSpr_Main"}, Case{390, "frmDefineSpr_Label"},
                          Case{392, "frmDefineSpr_LabelByBatch"}, Case{394, "frmDefineSpr_AnyTable"}}) {
        EXPECT_TRUE(opened.count(c.Code)) << c.Code;
        TSectionRequest r;
        r.Code = c.Code;
        OpenDefineSprSection(r);
        // The cast gives null both when no window of that name is open and when it is of another
        // type, so the one assertion below covers both.
        auto* w = dynamic_cast<TfrmDefineSpr*>(app().findForm(c.Window));
        ASSERT_NE(w, nullptr) << c.Code;
        EXPECT_EQ(w->SprKind, DesignerKindOfSection(c.Code)->Kind);
        // F1 opens the kind's help topic.
        EXPECT_EQ(helpContext(*w), c.Code);
        // The two codes are left out of the caption check; for the other four the caption is the
        // fixed beginning followed by the menu caption found above.
        if (c.Code != 392 && c.Code != 394) {
            EXPECT_EQ(w->caption(), "Настройка полей. " + opened[c.Code]);
        }
        w->close();
    }
    // The same window can be opened by kind and title instead of by section code. The title given
    // here ends up in the caption just as the menu caption did.
    TfrmDefineSpr* openedReports = OpenDefineSpr("USERREPORT", "Дополнительные отчеты");
    MainShop = previousShop;
    ASSERT_NE(openedReports, nullptr);
    EXPECT_EQ(openedReports->name(), "frmDefineSpr_UserReport");
    EXPECT_EQ(openedReports->SprTableName, "UserReportList");
    EXPECT_EQ(openedReports->caption(), "Настройка полей. Дополнительные отчеты");
    // The page object exists for reports too, so it can be looked up without a null test; it is
    // its tab that is hidden for this kind.
    EXPECT_FALSE(openedReports->FindScriptPage("OnDeleteScript")->Page->tabVisible());
}



TEST_F(DesignerWindowTest, TheCategorysNameFormulaIsTypedIntoTheCodeMemo) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    // The window must be made while codeMemo is in force, because SetKind builds the card's inputs
    // and takes the kind of memo that is installed at that moment.
    auto* categories = app().createForm<TfrmDefineSpr>("frmDefineSpr_Label");
    categories->Shop = shop.get();
    categories->SetKind("label");
    TfrmDefineSpr::CardControl* formula = categories->Card("FullNameFormula");
    ASSERT_NE(formula, nullptr);
    auto* code = dynamic_cast<TfrSyntaxMemo*>(formula->Memo);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->name(), "memFullNameFormula");
    // A formula's memo keeps a place and a width of its own on the card and does not fill its
    // parent.
    EXPECT_EQ(code->align(), Align::None);
    EXPECT_EQ(code->width(), 400);
}

// Works in two steps. A recording hook first shows what the button passes on: the kind in upper
// case although SetKind got it in lower case, the id, and whether the filter card is meant. Then
// the real designer is hooked in and looked at while it is open.
TEST_F(DesignerWindowTest, TheDesignerButtonOpensTheCardOfTheDefinitionInTheDesigner) {
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    ASSERT_NE(designer->btnDesigner, nullptr);
    std::vector<std::string> asked;
    // The hook is process-wide and this lambda refers to a local vector, so it must not outlive
    // the test; it is replaced below and cleared at the end.
    CardDesignHook() = [&](std::string_view Kind, int Id, bool Filter) {
        asked.push_back(std::string(Kind) + ":" + std::to_string(Id) + (Filter ? ":filter" : ""));
    };
    designer->btnDesigner->click();
    EXPECT_TRUE(designer->btnDesignerClick(true));
    EXPECT_EQ(asked, (std::vector<std::string>{"ANYTABLE:40", "ANYTABLE:40:filter"}));

    // The program's own designer: the card of the kind with a handle per field.
    CardDesignHook() = [](std::string_view Kind, int Id, bool Filter) { ShowCardDesigner(Kind, Id, Filter); };
    bool shown = false;
    // The reply is set up before the click, because the card is designed and closed within it.
    // What can be seen only while the card is open is noted in shown and judged after the click
    // returns; Cancel then ends the card.
    app().responder().whenShown("TfrmCardDesign").action([&](Form& f) {
        auto& card = dynamic_cast<TfrmCardDesign&>(f);
        shown = card.Designer->Designing() && card.Designer->HandleOf("E_ADRES") != nullptr;
    }).result(mr::Cancel);
    designer->btnDesigner->click();
    EXPECT_TRUE(shown);
    CardDesignHook() = nullptr;
}

// After a design run the definitions list has the focus and the field list
// shows the order and places the design stored, on the field it stood on. A
// parallel card index has no card: "Дизайнер" only reloads its fields and
// "Тест формы" opens the scripts window alone.
TEST_F(DesignerWindowTest, TheDesignerReloadsTheFieldListOnItsFieldAndAParallelCardIndexOpensNoCard) {
    // Field 401 is second at first, with Nomer 2 after Nomer 1 of field 400. The design run below
    // turns that order round.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status) "
         "VALUES (401, 'ANYTABLE', 40, 'TELEFON', 'Телефон', 0, 2, 0)");
    designer->InitQuery();
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    designer->show();
    designer->ShowCurrentRow();
    // The focus is put on the fields so that its move to the definitions after the design run can
    // be told from a focus that was there from the start.
    designer->grd->setFocus();
    ASSERT_EQ(designer->NavigatedList(), designer->grd);
    ASSERT_TRUE(designer->qDefineSprFields.locate("Id", qx::db::Value(401)));
    int designed = 0;
    // Plays a design run by writing a new order and place to the database behind the window's
    // back. With Nomer 0 field 401 comes before field 400, which has 1.
    CardDesignHook() = [&](std::string_view, int, bool) {
        ++designed;
        exec("UPDATE DefineSprFields SET Nomer = 0, InterfaceValues = 'TOP=8' WHERE Id = 401");
    };
    designer->btnDesigner->click();
    EXPECT_EQ(designed, 1);
    EXPECT_EQ(designer->NavigatedList(), designer->grdSpr);
    EXPECT_EQ(designer->CurrentFieldId(), 401);
    EXPECT_EQ(designer->qDefineSprFields.findField("Nomer")->asInteger(), 0);
    // Record numbers start at 1. The list must have been read again, since 401 was the second
    // record, and must also have gone back to the field it stood on, since that field is now the
    // first.
    EXPECT_EQ(designer->qDefineSprFields.recNo(), 1);

    // Definitions of this kind are rows of BatchList, while their fields share DefineSprFields
    // with the other kinds and are told apart by TableName together with IdTypeSpr.
    exec("INSERT INTO BatchList (Id, Name, FieldName) VALUES (3, 'Партии', 'SERTNUM')");
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status) "
         "VALUES (402, 'LABELBYBATCH', 3, 'SROK', 'Срок', 0, 1, 0)");
    auto* batch = app().createForm<TfrmDefineSpr>("frmDefineSpr_LabelByBatch");
    batch->Shop = shop.get();
    batch->SetKind("labelbybatch");
    ASSERT_TRUE(batch->qSpr.locate("Id", qx::db::Value(3)));
    batch->ShowCurrentRow();
    // Changed past the window on purpose: the new note can appear in its list only if the button
    // reads the fields again.
    exec("UPDATE DefineSprFields SET FieldNote = 'Годен до' WHERE Id = 402");
    batch->btnDesigner->click();
    // Still 1 from the first window, so the hook was not called for the parallel card index.
    EXPECT_EQ(designed, 1);
    EXPECT_EQ(batch->qDefineSprFields.findField("FieldNote")->asString(), "Годен до");
    ASSERT_TRUE(batch->btnTestForm->visible());
    batch->btnTestForm->click();
    ASSERT_NE(batch->ScriptTester, nullptr);
    EXPECT_TRUE(batch->ScriptTester->visible());
    EXPECT_EQ(batch->TestCard, nullptr);
    CardDesignHook() = nullptr;
}



// F7 on the list brings up the context input, and leaving it turns the text into a search with a
// star in front, which stands for a match inside the name. Here "ашин" leaves "Машины" of the two
// definitions.
TEST_F(DesignerWindowTest, ContextSearchFindsNamesContainingTheTextAndTheStatusBarFollowsTheList) {
    exec("INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName, Status, HideInMenu) "
         "VALUES (41, 'Машины', 'MASHINY', 'NAME', 0, 0)");
    designer->InitQuery();
    ASSERT_EQ(designer->qSpr.recordCount(), 2);
    KeyCode key = vk::F7;
    designer->grdSpr->OnKeyDown(designer->grdSpr, key, shift::None);
    EXPECT_TRUE(designer->edtContext->visible());
    designer->edtContext->setText("ашин");
    designer->ContextSearchExit();
    EXPECT_FALSE(designer->edtContext->visible());
    EXPECT_EQ(designer->edtSearch->text(), "*ашин");
    EXPECT_EQ(designer->qSpr.recordCount(), 1);
    EXPECT_EQ(designer->CurrentId(), 41);

    // The list's enter handler is called directly, so the check does not depend on the window
    // being shown or focused. The popup menu behind the status bar has to change with the list.
    designer->ListEnter(designer->grd);
    EXPECT_EQ(designer->StatusBar->SourcePopupMenu.get(), designer->FieldsPopup);
    designer->ListEnter(designer->grdSpr);
    EXPECT_EQ(designer->StatusBar->SourcePopupMenu.get(), designer->SprPopup1);
}

TEST_F(DesignerWindowTest, EachKindKeepsTheUsersOwnLayoutOfItsLists) {
    // Layouts are kept under this shop setting, so it is turned on before the width is changed and
    // saved.
    shop->UseGridSetting = true;
    designer->grdSpr->ColumnByField("Name")->setWidth(333);
    designer->SaveLayouts();
    // The window is freed so that the next one of the same name is built anew and can get the
    // width 333 from the stored layout alone.
    designer->free();
    auto open = [&](const char* Name, const char* Kind) {
        auto* w = app().createForm<TfrmDefineSpr>(Name);
        w->Shop = shop.get();
        w->SetKind(Kind);
        return w;
    };
    TfrmDefineSpr* again = open("frmDefineSpr_AnyTable", "ANYTABLE");
    EXPECT_EQ(again->grdSpr->ColumnByField("Name")->width(), 333);
    TfrmDefineSpr* other = open("frmDefineSpr_Commonspr", "COMMONSPR");
    // If the kinds shared one layout, the 333 saved above would turn up here; 260 shows that this
    // kind still has its own width.
    EXPECT_EQ(other->grdSpr->ColumnByField("Name")->width(), 260);
}

// The cards of the kinds explain their short captions in hints.
TEST_F(DesignerWindowTest, TheCardsHintWhatTheirShortCaptionsMean) {
    const struct {
        const char* Kind;
        const char* Column;
        const char* Hint;
    } cases[] = {
        {"COMMONSPR", "AutoCodeLength", "Если необходимо автоматически формировать код, то указать его длину"},
        {"COMMONSPR", "WriteToFileWhenEdit",
         "При изменении записей записывать в файл для быстрого восстановления в случае сбоя сервера"},
        {"USERREPORT", "Id", "Код (идентификатор) отчета - ID соответствующей ветки в дереве отчетов"},
        {"USERREPORT", "IdTreeTask", "ID ветки отчета. Значение должно быть в диапазоне 501 - 950"},
        {"MAIN", "Id", "Код (идентификатор) реестра"},
        {"LABEL", "IsService",
         "Тип категории: ТМЦ/ Услуги (Вести картотеку с остатками/ Нет). Не рекомендуется изменять при наличии "
         "документов с ТМЦ этой категории"},
        {"LABEL", "DefaultNDS", "Ставка НДС по умолчанию (при добавлении нового ТМЦ)"},
        {"ANYTABLE", "IsHideClosed", "Если \"Да\" то при входе в справочник будет установлен фильтр (Status >= 0)"},
        {"ANYTABLE", "WriteToFileWhenEdit",
         "При изменении записей записывать в файл для быстрого восстановления в случае сбоя сервера"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A running number gives each case a window name of its own, since the windows of earlier
        // cases stay open.
        auto* w = app().createForm<TfrmDefineSpr>("frmDefineSpr_Hints" + std::to_string(++n));
        w->Shop = shop.get();
        w->SetKind(c.Kind);
        TfrmDefineSpr::CardControl* card = w->Card(c.Column);
        ASSERT_TRUE(card) << c.Kind << " " << c.Column;
        // A card column has one of several inputs, and the hint sits on whichever is there. The
        // casts give the three branches one common type, which the conditional needs.
        Control* input = card->Edit ? static_cast<Control*>(card->Edit)
                         : card->Check ? static_cast<Control*>(card->Check)
                                       : static_cast<Control*>(card->Combo);
        ASSERT_TRUE(input) << c.Column;
        EXPECT_EQ(input->hint(), c.Hint) << c.Kind << " " << c.Column;
    }
}

// Report 7 has no branch, so the key may only complain. Report 8 names branch 5000, which
// ListReports does not hold yet although report 5001 already has it as its parent, so the branch
// has to be made before a report can be chosen.
TEST_F(DesignerWindowTest, CtrlF2InAReportsLaunchScriptInsertsTheCallOfAReportOfItsBranch) {
    exec("INSERT INTO UserReportList (Id, Name, IdTreeTask, Status) VALUES (7, 'Без ветки', 0, 0)");
    exec("INSERT INTO UserReportList (Id, Name, IdTreeTask, Status) VALUES (8, 'Остатки', 5000, 0)");
    exec("INSERT INTO ListReports (Id, Parent, Name, Status) VALUES (5001, 5000, 'Накладная', 0)");
    auto* w = app().createForm<TfrmDefineSpr>("frmDefineSpr_UserReport");
    w->Shop = shop.get();
    w->SetKind("USERREPORT");
    Memo* memo = w->FindScriptPage("OnWriteDataScript")->Memo;
    // Calls the memo's key handler directly, so the memo needs no focus. It is used for both
    // reports, because the window keeps one memo per script.
    auto ctrlF2 = [&] {
        KeyCode key = vk::F2;
        memo->OnKeyDown(memo, key, shift::Ctrl);
    };

    ASSERT_TRUE(w->qSpr.locate("Id", qx::db::Value(7)));
    w->ShowCurrentRow();
    w->navBtnEdit();
    // Emptied so that the comparison below sees just the message of this key press.
    boxes.clear();
    ctrlF2();
    EXPECT_EQ(boxes, std::vector<std::string>{"Не задан код ветки отчета"});
    EXPECT_EQ(Trim(memo->text()), "");
    w->BtnCancel1Click();

    // The branch is made on the user's yes; the report chosen in its list is called.
    ASSERT_TRUE(w->qSpr.locate("Id", qx::db::Value(8)));
    w->ShowCurrentRow();
    w->navBtnEdit();
    app().responder().whenShown("TfrmBranchReportChoice").action([](Form& f) {
        auto* grid = dynamic_cast<TqxDBGrid*>(f.findComponent("grdReports"));
        ASSERT_NE(grid, nullptr);
        // The choice offers the reports under the branch, not the branch itself, so 5001 is the
        // single record.
        ASSERT_EQ(grid->dataSet()->recordCount(), 1);
        f.setModalResult(mr::Ok);
    });
    ctrlF2();
    // The new branch takes its id from the report's IdTreeTask and its name from the report.
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM ListReports WHERE Id = 5000 AND Name = 'Остатки'"), 1);
    EXPECT_NE(memo->text().find("fr_PreviewReport(5001)  //Накладная"), std::string::npos) << memo->text();
    w->BtnCancel1Click();
}

}  // namespace

namespace {

// The bottom bar checks every definition against the database and opens the
// attribute dictionaries.
TEST_F(DesignerWindowTest, TheBottomBarChecksTheStructureAndOpensTheAttributeDictionaries) {
    // The definition's field has no length: the report names it.
    std::vector<std::string> report;
    // The report is caught in a local vector instead of being shown. The previous presenter goes
    // back right after the click, before anything else can call the lambda.
    InfoMemoPresenter previous =
        SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string&) { report = Lines; });
    designer->btnCheckStructure->click();
    SetInfoMemoPresenter(previous);
    // The lines are joined because the field may be named on any line of the report; it is looked
    // for as kind and field name, <ANYTABLE.ADRES>.
    std::string all;
    for (const std::string& line : report) all += line + "\n";
    EXPECT_NE(all.find("<ANYTABLE.ADRES>"), std::string::npos) << all << ::testing::PrintToString(boxes);
    designer->btnSprAttr->click();
    bool opened = false;
    for (Form* f : app().openForms()) opened = opened || f->className() == "TfrmSprAttr";
    EXPECT_TRUE(opened);
}

TEST_F(DesignerWindowTest, TheFieldsListShowsEachColumnOfTheFieldWithTheTypeByName) {
    // Changed before the definition's row is shown, so that the fields are read with the new type.
    exec("UPDATE DefineSprFields SET FieldType = '3', Is_Always = 1 WHERE Id = 400");
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    designer->ShowCurrentRow();
    std::vector<std::string> titles;
    for (int i = 0; i < designer->grd->columnCount(); ++i) titles.push_back(designer->grd->column(i)->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Статус", "Номер", "Имя поля", "Тип", "Подпись", "Длина",
                                                "Обязательное", "Показывать в реестре", "Виртуальное",
                                                "Скрипт на изменение", "Номер страницы",
                                                "Таблица для хранения значений", "Показывать в карточке",
                                                "Уникальное значение", "Ширина столбца в реестре"}));
    ASSERT_FALSE(designer->qDefineSprFields.isEmpty());
    EXPECT_EQ(designer->qDefineSprFields["FieldType"].displayText(), "Число");
    // Columns are counted from 0, so column 6 is "Обязательное", the seventh title above.
    EXPECT_TRUE(designer->grd->column(6)->isCheckBox());
}

// The navigator follows the list that has the focus: on the fields it
// inserts, moves and deletes fields (no filter off there); the fields list
// shows the current field's change script under it and takes its keys.
TEST_F(DesignerWindowTest, TheNavigatorFollowsTheListWithTheFocus) {
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, Nomer, Status, "
         "OnChangeScript) VALUES (401, 'ANYTABLE', 40, 'TELEFON', 'Телефон', 0, 2, 0, 'begin ShowMessage(1); end')");
    designer->InitQuery();
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    designer->ShowCurrentRow();
    TDBNavigator1& nav = *designer->DBNavigator;
    EXPECT_EQ(nav.GetDataSource(), &designer->dsSpr);
    EXPECT_FALSE(nav.Buttons(nbFilterOff1)->Locked());
    EXPECT_EQ(nav.Buttons(nbPreview1)->hint(), "Дизайнер форм");
    designer->ListEnter(designer->grd);
    EXPECT_EQ(nav.GetDataSource(), &designer->dsDefineSprFields);
    EXPECT_TRUE(nav.Buttons(nbFilterOff1)->Locked());
    // Field 401 has Nomer 2 and so is the last one; the button moves within the fields because the
    // navigator's source was switched just before.
    nav.BtnClick(nbLast1);
    EXPECT_EQ(designer->CurrentFieldId(), 401);
    EXPECT_EQ(designer->memoOnChangeScript->text(), "begin ShowMessage(1); end");
    // Ctrl+Up moves the field before the first.
    ASSERT_NE(designer->FieldsPopup->items().findShortCut(textToShortCut("Ctrl+Up")), nullptr);
    designer->FieldsPopup->items().findShortCut(textToShortCut("Ctrl+Up"))->click();
    EXPECT_EQ(intValue("SELECT Nomer FROM DefineSprFields WHERE Id = 401"), 1);
    answer = 1;
    // The move reordered the list, so the field is located again before the deletion; otherwise
    // the current record might be another one.
    ASSERT_TRUE(designer->qDefineSprFields.locate("Id", qx::db::Value(401)));
    nav.BtnClick(nbDelete1);
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprFields WHERE Id = 401"), 0);
    // The definition must outlive the deletion: it shows that the button worked on the list of
    // fields and not on the definition above it.
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Id = 40"), 1);
    designer->ListEnter(designer->grdSpr);
    EXPECT_EQ(nav.GetDataSource(), &designer->dsSpr);
    // "Выполнение SQL " and "SQL - запрос" are not there for report parameters.
    EXPECT_TRUE(designer->btnExecSql->visible());
    EXPECT_EQ(designer->btnDefineAnySpr->caption(), "Представления");
    auto* reports = app().createForm<TfrmDefineSpr>("frmDefineSpr_UserReport");
    reports->Shop = shop.get();
    reports->SetKind("USERREPORT");
    EXPECT_FALSE(reports->btnExecSql->visible());
    EXPECT_FALSE(reports->FieldsPopup->items().find("SQL - запрос")->visible());
    ASSERT_NE(designer->FieldsPopup->items().find("Справочник атрибутов"), nullptr);
}

// The packet input's settings of a user-defined table stand on the card only
// while packet input is used, the second Space only with the first; saving
// without packet input stores neither Space.
TEST_F(DesignerWindowTest, ThePacketInputSettingsStandOnlyWhileItIsUsed) {
    designer->InitQuery();
    ASSERT_TRUE(designer->qSpr.locate("Id", qx::db::Value(40)));
    designer->ShowCurrentRow();
    TfrmDefineSpr::CardControl* use = designer->Card("UsePacketInput");
    TfrmDefineSpr::CardControl* space = designer->Card("PIUseSpace");
    TfrmDefineSpr::CardControl* second = designer->Card("PIUseSecondSpace");
    ASSERT_TRUE(use && space && second);
    EXPECT_FALSE(designer->Card("PIFieldName")->Edit->visible());
    EXPECT_FALSE(space->Check->visible());
    designer->navBtnEdit();
    use->Check->setChecked(true);
    // Setting the mark from code is followed by a call of the click handler, as it is that handler
    // which shows and hides the dependent inputs.
    use->Check->OnClick(use->Check);
    EXPECT_TRUE(designer->Card("PIFieldName")->Edit->visible());
    EXPECT_TRUE(space->Check->visible());
    EXPECT_FALSE(second->Check->visible());
    // The card of a user-defined table has its pages: the table, the
    // packet input and, while Space adds records, the Space script.
    auto* pages = designer->find<PageControl>("pgcAnyTableCard");
    ASSERT_NE(pages, nullptr);
    // The count takes in the Space script's page, whose tab is still hidden at this point.
    ASSERT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(pages->pages()[0]->caption(), "Настройка справочника");
    EXPECT_EQ(pages->pages()[1]->caption(), "Настройка пакетного ввода");
    TabSheet* spacePage = designer->FindScriptPage("OnSpaceScript")->Page;
    EXPECT_EQ(spacePage->pageControl(), pages);
    EXPECT_EQ(spacePage->caption(), "Скрипт на добавление записей по пробелу");
    // The inputs stand in a container of their own on the page, so the tab sheet is two parents
    // up.
    EXPECT_EQ(space->Check->parent()->parent(), pages->pages()[1]);
    EXPECT_EQ(designer->Card("Name")->Edit->parent()->parent(), pages->pages()[0]);
    EXPECT_FALSE(spacePage->tabVisible());
    space->Check->setChecked(true);
    space->Check->OnClick(space->Check);
    EXPECT_TRUE(second->Check->visible());
    EXPECT_TRUE(spacePage->tabVisible());
    // Marked while it is visible and left so. Both Space boxes are still set when packet input is
    // turned off, so the zeros read at the end come from the save and not from cleared boxes.
    second->Check->setChecked(true);
    use->Check->setChecked(false);
    use->Check->OnClick(use->Check);
    EXPECT_FALSE(second->Check->visible());
    EXPECT_FALSE(spacePage->tabVisible());
    designer->BtnOk1Click();
    EXPECT_EQ(intValue("SELECT PIUseSpace FROM DefineSprInAnyTable WHERE Id = 40"), 0);
    EXPECT_EQ(intValue("SELECT PIUseSecondSpace FROM DefineSprInAnyTable WHERE Id = 40"), 0);
}

}  // namespace
