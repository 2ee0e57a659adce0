/*
 * Checks the panels through which a form picks records of user-defined tables, dictionaries and
 * attributes: one holds a single record, the others a list of ids. A panel is added to a form,
 * given its table or kind by SetIdTypeSpr and, where it reads data, made ready by PrepareQueries.
 * Its pick dialogs are modal, so a test queues the user's answer with the application's responder
 * first and then opens the dialog. The results are read back from the panel and, for edits, from
 * the database.
 */
#include "references/AnyTablePanelCode.h"

#include "CharacteristicsFixture.h"
#include "platform/ui/Form.h"
#include "references/AnyTableMultiPick.h"
#include "references/AnyTablePick.h"
#include "platform/ui/Application.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace qx::ui;

// Both filters are trimmed and joined with "and", and the extra one is put in brackets so that an
// "or" inside it cannot widen the definition's condition. A blank part is left out, and two blank
// parts give an empty filter, with no dangling "and".
TEST(AnyTablePanelFilter, TheDefinitionsFilterAndTheExtraOneCompose) {
    struct Case {
        const char* definition;
        const char* extra;
        const char* filter;
    };
    for (const Case& c : {Case{"Status = 0", "IdGroup = 5", "Status = 0 and (IdGroup = 5)"},
                          Case{"", "IdGroup = 5", "(IdGroup = 5)"}, Case{" Status = 0 ", "", "Status = 0"},
                          Case{"", "  ", ""}})
        EXPECT_EQ(ComposeAnyTableFilter(c.definition, c.extra), c.filter) << c.definition << "|" << c.extra;
}

// The panels over the groups of characteristics, a user-defined table the
// program defines: its name is its only column to type.
class AnyTablePanelsTest : public CharacteristicsFixture {
protected:
    void SetUp() override {
        CharacteristicsFixture::SetUp();
        idGroups = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'PROPERTYGROUPS'"));
        // Gives the definition a filter of its own, so the tests can see it combined with the
        // panel's extra one.
        exec("UPDATE DefineSprInAnyTable SET FilterText = 'NAME is not null' WHERE Id = :Id", {{"Id", idGroups}});
        // A third group beside the two the tests use as 1 and 2. It shares NOrder 2 with group 2,
        // so the filter NORDER = 2 leaves both of them.
        exec("INSERT INTO PROPERTYGROUPS (Id, Name, NOrder) VALUES (3, 'Упаковка', 2)");
        form = std::make_unique<Form>();
        form->setBounds(0, 0, 500, 200);
    }
    void TearDown() override {
        // The form owns the panels added to it. It goes first, while the database their queries
        // use is still there, and the raw pointers held by a test end with it.
        form.reset();
        CharacteristicsFixture::TearDown();
    }
    int idGroups = 0;
    std::unique_ptr<Form> form;
};

TEST_F(AnyTablePanelsTest, TheCodePanelTakesEverythingFromTheDefinition) {
    auto* p = form->add<TShopAnyTableSprPanelCode>("pcGroup");
    p->setBounds(0, 0, 400, 24);
    // The order counts: the table and the extra filter are set before PrepareQueries, which builds
    // the queries from them.
    p->SetIdTypeSpr(idGroups);
    p->SetAddFilterText("NORDER = 2");
    p->PrepareQueries();
    EXPECT_EQ(p->TableName, "PROPERTYGROUPS");
    EXPECT_EQ(p->FilterText(), "NAME is not null and (NORDER = 2)");
    EXPECT_EQ(p->AliasName, "PROPGRPS");
    EXPECT_EQ(p->AliasPrefix, "PROPGRPS_");
    EXPECT_EQ(p->IdAfterSaveScript, 0);
    // No code column: the name is typed in one wide edit, as long as the name field.
    EXPECT_EQ(UpperCaseRus(p->FieldCode()), "NAME");
    // The code edit takes over the name, so the separate name edit is hidden and the length limit
    // of 50 applies to the code edit.
    EXPECT_FALSE(p->NameEdit()->visible());
    EXPECT_EQ(p->CodeEdit()->maxLength(), 50);
    EXPECT_EQ(p->hint(), "Справочник. Характеристики. Группы характеристик");
    // Setting an id looks the record up and shows its name. Group 2 passes the extra filter.
    p->SetIdValue(2);
    EXPECT_EQ(p->IdValue(), 2);
    EXPECT_EQ(p->EditCodeText(), "Прочее");
    // A record outside the extra filter is not found.
    p->SetCodeText("Размеры");
    // Размеры exists in the table but its order is not 2, so typing its name leaves the panel at
    // 0, the value for no record.
    EXPECT_EQ(p->IdValue(), 0);
}

// F2 opens the table's pick list captioned with the panel's hint and given
// its parameters; choosing the record the panel shows reads it again, as it
// may have been edited in the list.
TEST_F(AnyTablePanelsTest, TheListButtonChoosesARecordAndReadsTheShownOneAgain) {
    auto* p = form->add<TShopAnyTableSprPanelCode>("pcGroup");
    p->setBounds(0, 0, 400, 24);
    p->SetIdTypeSpr(idGroups);
    p->PrepareQueries();
    p->setHint("Группа");
    p->Params = {"IDGROUP=7"};
    TShopAnyTableForm* shown = nullptr;
    std::string caption;
    // Queues one answer and presses the button. The handler takes the open list from the panel's
    // components, runs the optional statement, moves to record 3 and confirms. An empty Edit runs
    // no statement.
    auto choose = [&](const char* Edit) {
        app().responder().whenShown("*").action([&, Edit](Form& f) {
            shown = dynamic_cast<TShopAnyTableForm*>(p->findComponent("AnyTablePick"));
            caption = f.caption();
            // An edit made in the list while it is open.
            if (*Edit) exec(Edit);
            if (shown) shown->ListQuery()->locate("Id", qx::db::Value(3));
        }).result(mr::Ok);
        p->ListButton()->click();
    };
    choose("");
    // Stops here if the dialog was not the expected pick list, since the lines below read through
    // the pointer.
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(caption, "Группа");
    EXPECT_EQ(shown->Params, std::vector<std::string>{"IDGROUP=7"});
    EXPECT_EQ(p->IdValue(), 3);
    EXPECT_EQ(p->EditCodeText(), "Упаковка");
    // The id stays 3 while the name changes in the database. A panel that skipped reading because
    // the id is the same would still show Упаковка.
    choose("UPDATE PROPERTYGROUPS SET Name = 'Тара' WHERE Id = 3");
    EXPECT_EQ(p->IdValue(), 3);
    EXPECT_EQ(p->EditCodeText(), "Тара");
}

TEST_F(AnyTablePanelsTest, TheMultiPickMarksTheListedIdsAndTakesTheCurrentRowWithoutMarks) {
    auto* p = form->add<TShopAnyTableSprPanelFewCode>("pfcGroups");
    p->setBounds(0, 30, 400, 24);
    p->SetIdTypeSpr(idGroups);
    p->PrepareQueries();
    EXPECT_EQ(p->FilterText(), "NAME is not null");
    EXPECT_EQ(p->AliasPrefix, "PROPGRPS_");
    // 0 and text items mark nothing.
    p->SetIdList("1,0,abc,3");
    // The list is kept with a comma at both ends, and items that are not positive numbers drop
    // out: "1,0,abc,3" becomes ",1,3,".
    EXPECT_EQ(p->GetIdList(), ",1,3,");

    // With OK and no marks the current row is taken; with marks they count and the current row
    // does not. Cancel leaves the ids as they were, so "1" comes back as ",1,".
    struct Case {
        const char* before;
        const char* extra;
        ModalResult result;
        const char* after;
    };
    // The list is by name: Прочее (2), Размеры (1), Упаковка (3).
    for (const Case& c : {Case{"", "", mr::Ok, ",2,"}, Case{"1,3", "", mr::Ok, ",1,3,"},
                          Case{"1", "", mr::Cancel, ",1,"}, Case{"", "NORDER = 2", mr::Ok, ",2,"}}) {
        // The extra filter takes effect when the queries are prepared again, so it is set before
        // that call.
        p->AddFilterText = c.extra;
        p->PrepareQueries();
        p->SetIdList(c.before);
        // The query may still be open from the previous round with its cursor elsewhere. The
        // cursor goes to the first row, Прочее, which the cases without marks expect.
        if (p->ListQuery() && p->ListQuery()->active()) p->ListQuery()->first();
        app().responder().whenShown("*").result(c.result);
        p->ChooseDialog();
        EXPECT_EQ(p->GetIdList(), c.after) << c.before << " " << c.extra;
    }

    // The choose button opens the table's own pick list, captioned with the
    // panel's, given its parameters and rights task.
    p->AddFilterText.clear();
    p->PrepareQueries();
    p->SetIdList("");
    p->Params = {"IDGROUP=7"};
    p->IdTreeTask = 356;
    TShopAnyTableForm* shown = nullptr;
    std::string caption;
    // No ids are marked, so the row the handler moves to, record 3, is the one that OK returns.
    app().responder().whenShown("*").action([&](Form& f) {
        shown = dynamic_cast<TShopAnyTableForm*>(p->findComponent("AnyTablePick"));
        caption = f.caption();
        if (shown) shown->ListQuery()->locate("Id", qx::db::Value(3));
    }).result(mr::Ok);
    p->ChooseButton()->click();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(caption, "Справочник. Характеристики. Группы характеристик");
    EXPECT_EQ(shown->Params, std::vector<std::string>{"IDGROUP=7"});
    // The panel's rights task reaches the list as its preset right code, beside the parameters and
    // the caption.
    EXPECT_EQ(shown->PresetRightCode, 356);
    EXPECT_EQ(p->GetIdList(), ",3,");
}

// These two panels read one table shared by many dictionaries, so the kind itself is the base
// filter, and an extra filter is added to it in brackets. No queries are prepared, as the test
// looks at the composed text.
TEST_F(AnyTablePanelsTest, TheAnalyticAndAttributePanelsNarrowToTheirKind) {
    auto* a = form->add<TShopCommonSprPanelFewCode>("pfcSpr");
    a->SetIdTypeSpr(4);
    EXPECT_EQ(a->FilterText(), "Id_Type=4");
    a->SetAddFilterText("Status = 0");
    EXPECT_EQ(a->FilterText(), "Id_Type=4 and (Status = 0)");
    auto* s = form->add<TShopSprAttrPanelFewCode>("pfcAttr");
    s->SetIdTypeSpr(7);
    EXPECT_EQ(s->FilterText(), "IdTypeSpr=7");
    EXPECT_EQ(s->TableName, "SprAttr");
}

// The attribute pick list adds and renames entries of the panel's
// dictionary, as the rights on the dictionaries allow.
TEST_F(AnyTablePanelsTest, TheAttributePickListAddsAndRenamesEntriesOfItsDictionary) {
    // The tables are emptied so that the fixed ids 1 and 11 are free and the final count sees this
    // test's entries.
    exec("DELETE FROM SprAttr");
    exec("DELETE FROM DefineSprAttr");
    exec("INSERT INTO DefineSprAttr (Id, Name, Status) VALUES (1, 'Страховые компании', 0)");
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (11, 1, 'Альфа', 0, 0)");
    auto* p = form->add<TShopSprAttrPanelFewCode>("pfcAttr");
    p->setBounds(0, 60, 400, 24);
    p->SetIdTypeSpr(1);
    p->CanBeEdited = true;
    std::string typed;
    // Replaces the prompt for a name: it returns whatever typed holds at that moment and reports
    // the prompt as confirmed. The handler below therefore sets typed just before it presses a
    // button.
    p->AskName = [&](const std::string&, std::string& Name) {
        Name = typed;
        return true;
    };
    struct Case {
        const char* rights;
        bool insert, edit;
    };
    // Rights 1 and 3 show Edit without Insert, and right 2 shows Insert without Edit. The first
    // round thus renames entry 11 and the second adds Бета.
    for (const Case& c : {Case{"364=,1,3,\r\n", false, true}, Case{"364=,2,\r\n", true, false}}) {
        user.Rights.SetText(c.rights);
        bool insertShown = false, editShown = false;
        // The checks run inside the open dialog, where the buttons can be pressed. The dialog is
        // then cancelled, yet the entries stay changed, because cancelling drops the choice and
        // not the edits.
        app().responder().whenShown("*").action([&](Form&) {
            TDBNavigator1* nav = p->List()->Navigator;
            insertShown = nav->Buttons(nbInsert1)->visible();
            editShown = nav->Buttons(nbEdit1)->visible();
            if (insertShown) {
                typed = "Бета";
                nav->BtnClick(nbInsert1);
            }
            if (editShown) {
                typed = "Альфа 2";
                nav->BtnClick(nbEdit1);
            }
        }).result(mr::Cancel);
        p->ChooseDialog();
        EXPECT_EQ(insertShown, c.insert) << c.rights;
        EXPECT_EQ(editShown, c.edit) << c.rights;
    }
    EXPECT_EQ(Trim(value("SELECT Name FROM SprAttr WHERE Id = 11").asString()), "Альфа 2");
    // The new entry has to belong to dictionary 1, stand at the top level with parent 0 and have
    // an id of its own, so that the renamed entry cannot be counted for it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SprAttr WHERE Name = 'Бета' AND IdTypeSpr = 1 AND IdParent = 0 AND Status = 0 "
                    "AND Id <> 11"),
              1);
}

// The attribute pick list prints its grid through the grids' report; the
// print is locked without right 24 where rights on printing are used.
TEST_F(AnyTablePanelsTest, TheAttributePickListPrintsItsEntriesAsTheRightsAllow) {
    exec("DELETE FROM SprAttr");
    exec("DELETE FROM DefineSprAttr");
    exec("INSERT INTO DefineSprAttr (Id, Name, Status) VALUES (1, 'Страховые компании', 0)");
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (11, 1, 'Альфа', 0, 0)");
    exec("INSERT INTO SprAttr (Id, IdTypeSpr, Name, Status, IdParent) VALUES (12, 1, 'Бета', 0, 0)");
    // The print hook is shared by all grids of the process, so the old one is kept and put back at
    // the end. The replacement refers to a local vector that is gone after the test.
    auto savedPrint = GridPrintHooks().Print;
    std::vector<DataGrid*> printed;
    GridPrintHooks().Print = [&](DataGrid& Grid, const std::string&) { printed.push_back(&Grid); };
    auto* p = form->add<TShopSprAttrPanelFewCode>("pfcAttr");
    p->setBounds(0, 60, 400, 24);
    p->SetIdTypeSpr(1);

    // With the rights switch off, printing is open even to a user without rights. With it on,
    // rights 1 to 3 do not unlock Print, and 24 does.
    const struct {
        bool useRights;
        const char* rights;
        bool locked;
    } cases[] = {
        {false, "", false},
        {true, "364=,1,2,3,\r\n", true},
        {true, "364=,24,\r\n", false},
    };
    for (const auto& c : cases) {
        shop.UseRightsOnPrint = c.useRights;
        user.Rights.SetText(c.rights);
        printed.clear();
        // The button is pressed in the locked case too, which shows that the lock stops the
        // command itself as well as marking the button.
        app().responder().whenShown("*").action([&](Form&) { p->List()->Navigator->BtnClick(nbPrint1); }).result(mr::Cancel);
        p->ChooseDialog();
        ASSERT_NE(p->List(), nullptr);
        TNavButton1* print = p->List()->Navigator->Buttons(nbPrint1);
        EXPECT_TRUE(print->visible()) << c.rights;
        EXPECT_EQ(print->Locked(), c.locked) << c.rights;
        // When allowed, exactly one print is expected, of the list's own grid. When locked,
        // nothing may be recorded.
        EXPECT_EQ(printed, c.locked ? std::vector<DataGrid*>{} : std::vector<DataGrid*>{p->List()->Grid}) << c.rights;
    }
    shop.UseRightsOnPrint = false;
    GridPrintHooks().Print = savedPrint;
}

} // namespace
