/*
 * Covers the list window of a user-defined table, from the model that builds its query to the
 * commands a module adds to it. A definition row in DefineSprInAnyTable gives the model its
 * columns, search, filter, opening script and rights, and the window shows the rows of the
 * resulting query. Most tests work on DISCOUNTLIST, with two open records and one closed, and
 * either ask the model alone or open a window with ShowAnyTableSprList. The last part adds
 * commands, replaced actions and status settings before the window is prepared, and checks menu,
 * keys and rights.
 */
#include "references/AnyTableList.h"

#include "AnyTableModuleFixture.h"
#include "ReferencesFixture.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableRecords.h"
#include "references/AnyTableKart.h"
#include "equipment/PrintQueueSchema.h"
#include "equipment/csScaner.h"
#include "references/SystemAnyTables.h"
#include "support/TempDir.h"
#include "support/UsersGridLayouts.h"
#include "ui/grids/GridSettingStore.h"
#include "core/data/ModifySettingU.h"
#include "trade/core/Shop.h"
#include "ui/grids/csStatusBar.h"
#include "support/RepaintRecorder.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace {

using namespace qx::ui;

// Sets up the shop, a user with a profile directory of his own and the discount list in a known
// state. MainShop points into this object, so it is cleared before the fixture goes.
class AnyTableListTest : public ReferencesFixture {
protected:
    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        // The profile directory lies in the test's temporary directory, so filter files written by
        // one test are not found by the next.
        user.ProfilePath = dir.path().string();
        MainShop = &shop;
        static bool created = false;
        // Creating the tables once is enough for the run, and the flag stays false if the creation
        // fails.
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DISCOUNTLIST'"));
        // Opening a list needs right 365 on the table's task.
        user.Rights.SetText("365=,36507," + std::to_string(GetAnyTableTask("ZATRAT")) + ",\r\n");
        // Columns that tests change in the definition are put back here, because the database
        // outlives a single test. IdTreeTask 7 makes the table's task 36507.
        exec("UPDATE DefineSprInAnyTable SET IdTreeTask = 7, AliasName = NULL, FilterText = NULL, AskFiltrInReestr = 0 "
             "WHERE Id = :Id",
             {{"Id", id}});
        exec("DELETE FROM DISCOUNTLIST");
        // Records 1 and 2 differ by the per cent sign against a zero, and by a discount of 5
        // against 0. Record 3 has a negative status and is therefore closed.
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (1, 0, 'Скидка 50% O''Brien', 1, 5)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (2, 0, 'Скидка 500 O''Brien', 2, 0)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (3, -1, 'Оптовая', 1, 0)");
        SetAnyTableFilterDialog({});
    }
    void TearDown() override {
        app().reset();
        SetAnyTableFilterDialog({});
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    // The rows of the model's query.
    static std::vector<std::string> names(TAnyTableListModel& m) {
        const TSqlCondition q = m.BuildQuery();
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName, q.Text, q.Params);
        for (size_t i = 0; i < r.Rows.size(); ++i) out.push_back(Trim(r.Field(i, "DISCOUNTLIST_NAME").asString()));
        return out;
    }

    qx::test::TempDir dir;
    TGenId gen;
    TShop shop;
    TUser user;
    int id = 0;
};

// Checks parts of the text and then runs the query, so both the hidden condition and the columns
// the grid relies on are covered.
TEST_F(AnyTableListTest, TheQueryOfADefinitionHasItsColumnsAndHidesClosedRecords) {
    TAnyTableListModel m(shop);
    m.IdTypeSpr = id;
    ASSERT_TRUE(m.InitList(dir.path().string()));
    EXPECT_EQ(m.BaseCaption, "Справочник. Скидки в документах");
    const TSqlCondition q = m.BuildQuery();
    EXPECT_NE(q.Text.find("SELECT DISCOUNTLIST.Id, DISCOUNTLIST.Id AS DISCOUNTLIST_Id"), std::string::npos) << q.Text;
    EXPECT_NE(q.Text.find("\nFROM DISCOUNTLIST\n"), std::string::npos) << q.Text;
    EXPECT_NE(q.Text.find("DISCOUNTLIST.Status >= 0"), std::string::npos);
    const TSelectedRows r = SelectRows(MainConnectionName, q.Text, q.Params);
    for (const char* column : {"DISCOUNTLIST_ID", "DISCOUNTLIST_STATUS", "DISCOUNTLIST_NAME", "DISCOUNTLIST_NPRICE",
                               "DISCOUNTLIST_PERCENTSKID", "RECORDCOLOR", "RECORDFONT"})
        EXPECT_GE(r.IndexOf(column), 0) << column;
    // The record "Оптовая" has status -1 and falls to the condition Status >= 0. ShowClosed takes
    // that condition out of the text and all three come back.
    EXPECT_EQ(names(m), (std::vector<std::string>{"Скидка 50% O'Brien", "Скидка 500 O'Brien"}));
    m.ShowClosed = true;
    EXPECT_EQ(names(m).size(), 3u);
    EXPECT_EQ(m.BuildQuery().Text.find("Status >= 0"), std::string::npos);
}

// Opening is enough here: a wrong column or join in a built-in definition makes the database
// refuse the statement, whatever rows there are.
TEST_F(AnyTableListTest, TheListQueryOfEveryBuiltInTableOpens) {
    // The receipt printers' references, made by their own reference set.
    CreatePrintQueueTables(conn->Attachment());
    // These definitions are inserted explicitly so that the loop below finds an id for them and
    // does not pass them over.
    for (const char* t : {"RESTAURANT_PRINTERMODELS", "RESTAURANT_STATIONS", "RESTAURANT_PRINTERS"})
        ASSERT_TRUE(QuaxelSystemSprInsert(shop, t)) << t;
    for (const std::string& table : SystemAnyTableNames()) {
        const int idSpr = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = :T", {{"T", table}}));
        // Kept only while its protocol is; the virtual one is a window of its own.
        if (idSpr == 0 || table == "MAINADDDOC") continue;
        TAnyTableListModel m(shop);
        m.IdTypeSpr = idSpr;
        ASSERT_TRUE(m.InitList(dir.path().string())) << table;
        const TSqlCondition q = m.BuildQuery();
        TReadQuery r;
        r.SetSQLConnection(conn);
        r.SetSQL(q.Text);
        r.SetParams(q.Params);
        std::string error;
        // The exception is turned into text so that the failure message names the table and its
        // SQL and the loop goes on to the next table.
        try {
            r.OpenRows();
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "") << table << "\n" << q.Text;
    }
}

TEST_F(AnyTableListTest, TheOpeningScriptSetsTheListsConditionAndAFailingOneIsShownAndChangesNothing) {
    std::vector<std::string> memos;
    // Replaces the window that shows script errors and collects its captions. The former presenter
    // is kept and put back at the end, since it is shared by the whole program.
    const InfoMemoPresenter before = SetInfoMemoPresenter([&](const std::vector<std::string>&, const std::string& c) {
        memos.push_back(c);
        return 0;
    });
    struct Case {
        const char* script;
        std::vector<std::string> found;
        bool failed;
    };
    // The first script works out IdTypeSpr - IdTypeSpr + 2, which is 2 for any id, and so shows
    // that the id arrives as a number. The second sets a condition before a syntax error; both
    // records are expected, so nothing of a failing script takes effect.
    const Case cases[] = {
        {"begin\r\n  if FORM.TABLENAME = 'DISCOUNTLIST' then\r\n    FORM.FIRSTFILTERTEXT := FORM.ALIASNAME + '.NPRICE = "
         "' + IntToStr(FORM.IdTypeSpr - FORM.IdTypeSpr + 2);\r\nend",
         {"Скидка 500 O'Brien"}, false},
        {"begin\r\n  FORM.FIRSTFILTERTEXT := 'DISCOUNTLIST.NPRICE = 2';\r\n  x := ;\r\nend",
         {"Скидка 50% O'Brien", "Скидка 500 O'Brien"}, true},
    };
    for (const Case& c : cases) {
        memos.clear();
        exec("UPDATE DefineSprInAnyTable SET OnShowReestrScript = :S WHERE Id = :Id", {{"S", std::string(c.script)}, {"Id", id}});
        TAnyTableListModel m(shop);
        m.IdTypeSpr = id;
        ASSERT_TRUE(m.InitList(dir.path().string()));
        EXPECT_EQ(names(m), c.found) << c.script;
        EXPECT_EQ(memos, c.failed ? std::vector<std::string>{"Ошибки при выполнении скрипта"} : std::vector<std::string>{})
            << c.script;
    }
    // The script is removed again because SetUp does not reset this column.
    exec("UPDATE DefineSprInAnyTable SET OnShowReestrScript = NULL WHERE Id = :Id", {{"Id", id}});
    SetInfoMemoPresenter(before);
}

// Opens the same table under two sets of rights and looks at the memo, the check box and the print
// buttons each time.
TEST_F(AnyTableListTest, AMemoFieldStandsBelowTheGridAYesNoFieldIsABoxAndPrintingNeedsItsRight) {
    const int books = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'BUHBOOKS'"));
    const std::string task = std::to_string(GetAnyTableTask("BUHBOOKS"));
    // Both fields are switched into the list for this test only, and the same statement with 0
    // undoes it at the end.
    exec("UPDATE DefineSprFields SET ShowInReestr = 1 WHERE IdTypeSpr = :I AND TableName = 'ANYTABLE' AND "
         "FieldName IN ('DESCRIPTION', 'ASKFILTR')",
         {{"I", books}});
    exec("DELETE FROM BUHBOOKS");
    exec("INSERT INTO BUHBOOKS (Id, Status, Name, AskFiltr, Description) VALUES (1, 0, 'Первая', 1, 'Строка один')");
    exec("INSERT INTO BUHBOOKS (Id, Status, Name, AskFiltr, Description) VALUES (2, 0, 'Вторая', 0, 'Строка два')");
    // With this switch on, printing asks for a right of its own, operation 24. Operations 1, 2 and
    // 3 do not include it.
    shop.UseRightsOnPrint = true;
    struct Case {
        const char* rights;
        bool print, packetDelete;
    };
    for (const Case& c : {Case{",1,2,3,", false, true}, Case{",1,24,", true, false}}) {
        // The first line lets the user open the table, the second gives the operations on its
        // records. Without the first no window would appear.
        user.Rights.SetText("365=," + task + ",\r\n" + task + "=" + c.rights + "\r\n");
        TfrmAnyTableSprList* list = ShowAnyTableSprList(0, "BUHBOOKS");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->btnPrint->enabled(), c.print) << c.rights;
        EXPECT_EQ(list->btnPreview->enabled(), c.print) << c.rights;
        EXPECT_EQ(list->itemPacketDelDoc->visible(), c.packetDelete) << c.rights;
        // The memo has no column; it follows the current row.
        EXPECT_EQ(list->grd->ColumnByField("BUHBOOKS_DESCRIPTION"), nullptr);
        ASSERT_EQ(list->MemoFields.size(), 1u);
        Memo* memo = list->MemoFields[0].second;
        EXPECT_TRUE(memo->readOnly());
        EXPECT_EQ(memo->font().name, "Courier New");
        // "Вторая" comes before "Первая", so record 2 is the current one on opening, and the step
        // forward reaches record 1.
        EXPECT_EQ(memo->text(), "Строка два");
        list->qSpr.next();
        EXPECT_EQ(memo->text(), "Строка один");
        auto* yesNo = dynamic_cast<TcsColumn*>(list->grd->ColumnByField("BUHBOOKS_ASKFILTR"));
        ASSERT_NE(yesNo, nullptr);
        EXPECT_TRUE(yesNo->GetIsCheckBox());
        GridColumn* status = list->grd->ColumnByField("BUHBOOKS_STATUS");
        ASSERT_NE(status, nullptr);
        // The status column carries the number of records in its footer.
        EXPECT_EQ(status->footerKind(), FooterKind::Count);
        list->close();
    }
    shop.UseRightsOnPrint = false;
    exec("UPDATE DefineSprFields SET ShowInReestr = 0 WHERE IdTypeSpr = :I AND TableName = 'ANYTABLE' AND "
         "FieldName IN ('DESCRIPTION', 'ASKFILTR')",
         {{"I", books}});
}

// A text shorter than the set length only produces the hint. Letters are counted, not bytes: "ск"
// takes four bytes in UTF-8 and still asks for one more character.
TEST_F(AnyTableListTest, TheSearchStartsWithTheDefinitionsNumberOfLetters) {
    exec("UPDATE DefineSprInAnyTable SET NStartSearch = 3 WHERE Id = :Id", {{"Id", id}});
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    struct Case {
        const char* typed;
        int rows;
        const char* hint;
    };
    // The cases build on each other. "с" is too short to search, so the single row found by
    // "скидка 500" before it stays on show. A leading star looks for the text anywhere in the
    // name.
    for (const Case& c : {Case{"ск", 2, "Введите еще 1 символ"}, Case{"скидка 50", 2, ""}, Case{"скидка 500", 1, ""},
                          Case{"с", 1, "Введите еще 2 символа"}, Case{"*0% o", 1, ""}}) {
        list->edtIncrSearch->setText(c.typed);
        EXPECT_EQ(list->qSpr.recordCount(), c.rows) << c.typed;
        EXPECT_EQ(list->lblSearchHint->caption(), c.hint) << c.typed;
    }
    list->close();
    // SetUp does not touch this column, so the test puts it back itself.
    exec("UPDATE DefineSprInAnyTable SET NStartSearch = 0 WHERE Id = :Id", {{"Id", id}});
}

// Needs the global settings object and the grid user in place before a window opens. Both are
// restored at the end, because the settings object lives on this test's stack.
TEST_F(AnyTableListTest, TheUsersLayoutOfTheTablesGridComesBackWithTheNextWindow) {
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    TcsCommonSetting* const previous = ::csCommonSetting;
    ::csCommonSetting = &settings;
    const int previousUser = GridUserId;
    GridUserId = 1;
    TqxDBGrid::UseGridSetting();  // the switch exists once it was asked for
    {
        // Switches layouts on for the enclosing block only, so the windows are opened and closed
        // inside it.
        const qx::test::UsersGridLayoutsOn on(settings);
        ASSERT_TRUE(on.Switched);
        TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
        ASSERT_TRUE(list);
        list->grd->ColumnByField("DISCOUNTLIST_NAME")->setWidth(333);
        list->close();
        // Closing the window wrote one layout row, under a form name made of ANYSPR_ and the
        // definition id. Lists of different tables thus keep separate layouts.
        EXPECT_EQ(count("SELECT COUNT(*) FROM UsersGridSetting WHERE FormName = :F", {{"F", "ANYSPR_" + std::to_string(id)}}), 1);
        TfrmAnyTableSprList* again = ShowAnyTableSprList(id);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->grd->ColumnByField("DISCOUNTLIST_NAME")->width(), 333);
        // A sort by a column the grid does not have is not kept.
        again->grd->SetSortFieldName("DISCOUNTLIST_NOSUCH");
        again->close();
        TfrmAnyTableSprList* third = ShowAnyTableSprList(id);
        ASSERT_TRUE(third);
        // A stored sort by an unknown column would end up in the query and keep it from opening.
        // An active query with both records shows that the name was dropped.
        EXPECT_TRUE(third->qSpr.active());
        EXPECT_EQ(third->qSpr.recordCount(), 2);
        third->close();
    }
    exec("DELETE FROM UsersGridSetting");
    ::csCommonSetting = previous;
    GridUserId = previousUser;
}

// Search and filter exclude each other: setting one switches the other off. The caption names
// whichever is in force.
TEST_F(AnyTableListTest, SearchTextIsBoundAndReplacesTheFilter) {
    TAnyTableListModel m(shop);
    m.IdTypeSpr = id;
    ASSERT_TRUE(m.InitList(dir.path().string()));
    struct Case {
        const char* typed;
        std::vector<std::string> found;
    };
    // Search ignores case and matches from the start of the name, unless the text begins with a
    // star. The last case, a piece of SQL, finds nothing because it is compared as text.
    const Case cases[] = {
        // A quote and a per cent sign inside the text are searched for as text.
        {"скидка 50% o'b", {"Скидка 50% O'Brien"}},
        {"скидка 50", {"Скидка 50% O'Brien", "Скидка 500 O'Brien"}},
        {"*0% o'", {"Скидка 50% O'Brien"}},
        {"*o'brien", {"Скидка 50% O'Brien", "Скидка 500 O'Brien"}},
        {"' or ''='", {}},
    };
    for (const Case& c : cases) {
        m.SetSearch(c.typed);
        EXPECT_EQ(names(m), c.found) << c.typed;
    }
    // A lower bound of 1 leaves record 1 with its 5 per cent. Record 2 has 0.
    TAnyTableFilterValues v;
    v.Set("N_PERCENTSKID_1", "1");
    m.ApplyFilter(v);
    EXPECT_FALSE(m.SearchActive);
    EXPECT_EQ(names(m), (std::vector<std::string>{"Скидка 50% O'Brien"}));
    EXPECT_EQ(m.Caption(""), "Справочник. Скидки в документах Фильтр: (% скидки >= 1)");
    m.SetSearch("скид");
    // The new search has removed the filter set just before.
    EXPECT_FALSE(m.Filter.On());
    EXPECT_EQ(m.Caption("Наименование"),
              "Справочник. Скидки в документах Контекстный фильтр по полю Наименование: \"скид\"");
}

// Operations 1, 2, 3 and 4 on the task stand for editing, inserting, deleting and changing the
// status.
TEST_F(AnyTableListTest, RightsFollowTheTableTask) {
    struct Case {
        int task;
        const char* rights;
        bool edit, insert, remove, status;
    };
    // Without a task given the model uses 36500 + 7 = 36507, so rights on 36999 do not help in the
    // second case. With TaskId 36999 the very same task counts. Task 380 grants all four even with
    // an empty rights text.
    const Case cases[] = {
        {0, "36507=,1,3,\r\n", true, false, true, false},  // IdTreeTask 7 + 36500
        {0, "36999=,1,2,3,4,\r\n", false, false, false, false},
        {36999, "36999=,2,4,\r\n", false, true, false, true},
        {380, "", true, true, true, true},
    };
    for (const Case& c : cases) {
        user.Rights.SetText(c.rights);
        TAnyTableListModel m(shop);
        m.IdTypeSpr = id;
        m.TaskId = c.task;
        ASSERT_TRUE(m.InitList(dir.path().string()));
        EXPECT_EQ(m.CanEdit(), c.edit) << c.rights;
        EXPECT_EQ(m.CanInsert(), c.insert) << c.rights;
        EXPECT_EQ(m.CanDelete(), c.remove) << c.rights;
        EXPECT_EQ(m.CanChangeStatus(), c.status) << c.rights;
    }
}

// Follows one window through a user's session: open from the section table, search, show closed
// records, set a filter, close, and open again with the state kept.
TEST_F(AnyTableListTest, TheSectionOpensTheListWithSearchSwitchAndSavedFilter) {
    // An old filter file of SQL text is never run.
    std::ofstream(dir.path() / ("FiltrText_AnySpr_" + std::to_string(id) + ".SQL")) << "1=0\n";
    TSectionRequest r;
    r.Code = 36507;
    r.Id1 = id;
    bool opened = false;
    // Looks for the section as the main window's menu would, by its opener and by a code range
    // that contains 36507. The flag catches the case that no section fits.
    for (auto [module, section] : qx::modules::ModuleSections())
        if (section->Opener == "ShowAnyTableSprList" && section->Open && section->Code <= 36507 && section->CodeTo >= 36507) {
            section->Open(r);
            opened = true;
        }
    ASSERT_TRUE(opened);
    TfrmAnyTableSprList* list = AnyTableSprListWindow;
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Model.RightsTask(), 36507);
    EXPECT_EQ(list->caption(), "Справочник. Скидки в документах");
    // Two records prove that the old file was left alone, since its condition 1=0 would have shown
    // none.
    EXPECT_EQ(list->qSpr.recordCount(), 2);
    ASSERT_TRUE(list->grd->ColumnByField("DISCOUNTLIST_NAME"));
    EXPECT_EQ(list->grd->ColumnByField("DISCOUNTLIST_NAME")->title(), "Наименование");

    list->edtIncrSearch->setText("Скидка 50% O'Brien");
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    EXPECT_NE(list->caption().find("Контекстный фильтр"), std::string::npos);
    // Switching the filter off also ends the search by name.
    list->navBtnFilterOff();
    EXPECT_EQ(list->qSpr.recordCount(), 2);

    list->btnShowClosed->click();
    EXPECT_TRUE(list->btnShowClosed->down());
    EXPECT_EQ(list->qSpr.recordCount(), 3);
    list->btnShowClosed->click();
    EXPECT_EQ(list->qSpr.recordCount(), 2);

    // A filter set on the filter card is saved on closing and in force again
    // at the next opening; the closed-records switch too.
    SetAnyTableFilterDialog([](const std::vector<TUserFieldDefinition>&, int, const std::string&, TAnyTableFilterValues& v) {
        // Stands in for the filter card: it throws away the values passed in, sets an upper bound
        // of 0 and answers yes.
        v = {};
        v.Set("N_PERCENTSKID_2", "0");
        return true;
    });
    {
        // The texts of the filter are built under a wait window.
        const qx::test::RepaintRecorder seen;
        list->navBtnFilter();
        EXPECT_TRUE(seen.Saw("Фильтрация данных"));
    }
    // A discount of at most 0 fits records 2 and 3. Record 3 is closed, so one row shows now and
    // two once closed records are switched on.
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    list->btnShowClosed->click();
    EXPECT_EQ(list->qSpr.recordCount(), 2);
    list->close();

    // Cancelling the filter card keeps the filter in force.
    SetAnyTableFilterDialog([](const std::vector<TUserFieldDefinition>&, int, const std::string&, TAnyTableFilterValues&) {
        return false;
    });
    // Opened by name this time, in lower case and with id 0; the definition is found all the same.
    TfrmAnyTableSprList* again = ShowAnyTableSprList(0, "discountlist");
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->btnShowClosed->down());
    EXPECT_EQ(again->caption(), "Справочник. Скидки в документах Фильтр: (% скидки <= 0)");
    EXPECT_EQ(again->qSpr.recordCount(), 2);
    again->navBtnFilter();
    EXPECT_EQ(again->qSpr.recordCount(), 2);
    again->close();
}

// ZATRAT has no status column, so there is nothing to hide by. A condition on Status would make
// its query fail.
TEST_F(AnyTableListTest, ATableWithoutStatusShowsEveryRecordAndNoSwitch) {
    exec("DELETE FROM ZATRAT");
    exec("INSERT INTO ZATRAT (Id, Code, Name) VALUES (1, 'A', 'Доставка')");
    TfrmAnyTableSprList* list = ShowAnyTableSprList(0, "ZATRAT");
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->Model.HasStatusColumn);
    EXPECT_FALSE(list->btnShowClosed->visible());
    EXPECT_FALSE(list->Model.CanChangeStatus());
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    list->close();
}

// In both cases the caller gets a null pointer and must check it: once for an id that is not
// defined, once because the user declined the filter asked for at opening.
TEST_F(AnyTableListTest, AMissingDefinitionOrACancelledOpeningFilterShowsNoWindow) {
    EXPECT_EQ(ShowAnyTableSprList(999999), nullptr);
    EXPECT_EQ(boxes.back(), "Справочник не найден в списке");
    exec("UPDATE DefineSprInAnyTable SET AskFiltrInReestr = 1 WHERE Id = :Id", {{"Id", id}});
    SetAnyTableFilterDialog([](const std::vector<TUserFieldDefinition>&, int, const std::string&, TAnyTableFilterValues&) {
        return false;
    });
    EXPECT_EQ(ShowAnyTableSprList(id), nullptr);
}

// Covers the order of steps when a list is opened by name: the definition is looked up, or written
// for a built-in table, and the right is asked. The checks after the loop look at what the
// openings left in the database.
TEST_F(AnyTableListTest, OpeningByNameNeedsTheRightAndWritesAMissingBuiltInDefinition) {
    struct Case {
        const char* name;
        const char* table;
        int task;
        std::function<void()> arrange;
        bool opened;
        const char* box;  // the last box shown, "" for none
    };
    // Where a definition is removed, its field rows go before the row they belong to, as the id is
    // needed to find them. COALESCE gives 0 when there is no definition, so the deletes then match
    // nothing.
    const Case cases[] = {
        {"without right 365", "DISCOUNTLIST", 0, [&] { user.Rights.SetText("36507=,1,2,3,4,\r\n"); }, false,
         "Уточните свои права у администратора"},
        {"with it", "discountlist", 0, [&] { user.Rights.SetText("365=,36507,\r\n"); }, true, ""},
        {"a built-in table without its definition", "CurrencyList", 357,
         [&] {
             user.Rights.SetText("365=,357,\r\n");
             const int cur = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'CURRENCYLIST'"));
             exec("DELETE FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :Id", {{"Id", cur}});
             exec("DELETE FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", cur}});
         },
         true, ""},
        {"the costs, whose table the schema made before their definition", "ZATRAT", 356,
         [&] {
             user.Rights.SetText("365=,356,\r\n");
             const int cur = int(count("SELECT COALESCE(MAX(Id), 0) FROM DefineSprInAnyTable WHERE TableName = 'ZATRAT'"));
             exec("DELETE FROM DefineSprFields WHERE TableName = 'ANYTABLE' AND IdTypeSpr = :Id", {{"Id", cur}});
             exec("DELETE FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", cur}});
         },
         true, ""},
        {"the discount scales by document sum, made with their steps' table", "SKIDKASCALEBYDOCLIST", 362,
         [&] { user.Rights.SetText("365=,362,\r\n"); }, true, ""},
        {"another table without a definition", "NOSUCHTABLE", 357, [] {}, false,
         "Не найдено определение справочника <NOSUCHTABLE> (IdTypeSpr=0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Rights stay as the case before left them. The last case therefore runs with a right on
        // 362 only and still reports the unknown definition, so that check does not wait for the
        // right on 357.
        c.arrange();
        TfrmAnyTableSprList* list = ShowAnyTableSprList(0, c.table, c.task);
        EXPECT_EQ(list != nullptr, c.opened);
        EXPECT_EQ(boxes.empty() ? std::string() : boxes.back(), c.box);
        if (list) list->close();
    }
    // Exactly one definition: it was written again after the delete and not doubled.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'CURRENCYLIST'"), 1);
    // Opening SKIDKASCALEBYDOCLIST also brought in the definition and the table of its steps.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = 'SKIDKASCALEBYDOCSUM'"), 1);
    EXPECT_FALSE(CatalogueFields(*conn, "SKIDKASCALEBYDOCLIST").empty());
    EXPECT_FALSE(CatalogueFields(*conn, "SKIDKASCALEBYDOCSUM").empty());
    // The table existed before its definition, so writing the definition has to add columns the
    // table does not have yet. MAKELABELSEB must be there afterwards.
    bool madeColumn = false;
    for (const TCatalogueField& f : CatalogueFields(*conn, "ZATRAT")) madeColumn = madeColumn || f.Name == "MAKELABELSEB";
    EXPECT_TRUE(madeColumn);
    // A definition without field rows would give an empty list, so its fields are checked as well.
    EXPECT_GT(count("SELECT COUNT(*) FROM DefineSprFields df JOIN DefineSprInAnyTable d ON d.Id = df.IdTypeSpr "
                    "WHERE df.TableName = 'ANYTABLE' AND d.TableName = 'CURRENCYLIST'"),
              0);
}

// The card opened from a list must ask the task the list was opened under, here 357, where the
// user may insert but has no other operation.
TEST_F(AnyTableListTest, AListsNewRecordCardAsksTheListsRightsAndGoesWithTheMainWindow) {
    // The currency list is opened under its own task; its cards ask that task too.
    user.Rights.SetText("365=,357,\r\n357=,2,\r\n");
    auto* main = app().createForm<Form>("frmMain");
    // Set before the list opens, so that the card kept for reuse belongs to this window and goes
    // with it.
    app().setMainForm(main);
    TfrmAnyTableSprList* list = ShowAnyTableSprList(0, "CurrencyList", 357);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->Model.CanInsert());
    bool shown = false;
    // Cancelling ends the card at once; the test only needs to know that it was shown and not
    // refused.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        shown = true;
        f.setModalResult(mr::Cancel);
    });
    boxes.clear();
    list->navBtnInsert();
    EXPECT_TRUE(shown);
    // The text after the check is evaluated only when it fails, and then there is a last box to
    // print.
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    list->close();
    const auto cards = [] {
        int n = 0;
        for (Form* f : app().forms()) n += f->isClass("TfrmAnyTableSprKart") ? 1 : 0;
        return n;
    };
    EXPECT_EQ(cards(), 1);  // kept for the next record
    // Freeing the main window must take the hidden card along; otherwise it would outlive the
    // program's windows.
    main->free();
    EXPECT_EQ(cards(), 0);
}

// Uses the real card as the filter dialog, which SetUp made possible by clearing the replacement.
TEST_F(AnyTableListTest, TheFilterIsSetOnTheTablesCardInFilterMode) {
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->qSpr.recordCount(), 2);
    struct Case {
        const char* name;
        const char* upperPercent;  // typed into the upper bound of the percent
        ModalResult answer;
        int rows;
        const char* captionEnd;
    };
    // The window stays open between the cases, so the order counts: after Cancel the bound is
    // still 3 from the first case, not the 10 that was typed.
    const Case cases[] = {
        {"OK sets the filter", "3", mr::Ok, 1, "Фильтр: (% скидки <= 3)"},
        {"cancel keeps it", "10", mr::Cancel, 1, "Фильтр: (% скидки <= 3)"},
        {"a bound of 0 counts", "0", mr::Ok, 1, "Фильтр: (% скидки <= 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
            shown = true;
            EXPECT_EQ(kart.caption(), "Установка фильтра. Справочник. Скидки в документах");
            EXPECT_EQ(kart.Mode(), 1);
            EXPECT_TRUE(kart.BtnOk1->visible());
            // In filter mode a number field has two inputs, named N_ with the field name and _1 or
            // _2. They match the names of the filter values.
            auto* upper = dynamic_cast<Control*>(kart.sbFields->findComponent("N_PercentSkid_2"));
            ASSERT_TRUE(upper);
            EXPECT_TRUE(kart.sbFields->findComponent("N_PercentSkid_1"));
            upper->setText(c.upperPercent);
            // OK goes through the card's own handler, which gathers the values. Cancel just closes
            // the card with that answer.
            if (c.answer == mr::Ok) {
                EXPECT_TRUE(kart.BtnOkClick());
            } else {
                kart.setModalResult(c.answer);
            }
        });
        list->navBtnFilter();
        EXPECT_TRUE(shown);
        EXPECT_EQ(list->qSpr.recordCount(), c.rows);
        const std::string caption = list->caption();
        // Only the end of the caption is compared, because the table's title stands before the
        // filter text.
        EXPECT_EQ(caption.substr(caption.size() - std::string(c.captionEnd).size()), c.captionEnd) << caption;
    }
    // Nothing was written by the filter card.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DISCOUNTLIST"), 3);
    // DocAction is empty too, so confirming the card in this mode was not treated as saving a
    // record.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
    list->close();
}

// Scanner and person are told apart by the pace of the keys. Times are passed in with each key, so
// the cases need no waiting and give the same result on a slow machine.
TEST_F(AnyTableListTest, AKeyboardScannersCodeIsTakenAndAPersonsTypingPassesThrough) {
    struct Key {
        char32_t ch;  // 0: only time passes
        double at;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* searchText;  // what reached the focused search box
        const char* captionEnd;  // "" when no filter
    };
    // Gaps of 4 to 6 ms with a closing Enter make a code, a gap of 20 ms makes typing. A fast "12"
    // without Enter is held back at first and handed to the search box by the tick at 30 ms. The
    // code "2" becomes an id filter, while eight digits go to the search.
    const Case cases[] = {
        {"a short code with Enter filters by id", {{'2', 0}, {'\r', 6}}, "", " Фильтр: Id = 2"},
        {"a long code searches", {{'1', 0}, {'2', 4}, {'3', 8}, {'4', 12}, {'5', 16}, {'6', 20}, {'7', 24}, {'8', 28},
                                   {'\r', 32}},
         "12345678", ""},
        {"keys 20 ms apart are typing", {{'1', 0}, {'2', 20}, {0, 45}}, "12", ""},
        {"a fast code without Enter is typing", {{'1', 0}, {'2', 5}, {0, 30}}, "12", ""},
        {"a code 0 is ignored", {{'0', 0}, {'\r', 5}}, "", ""},
        {"a letter starts nothing", {{'x', 0}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
        ASSERT_TRUE(list);
        const std::string base = list->caption();
        // The search box has the focus, so keys that turn out to be typing must end up there.
        list->setActiveControl(list->edtIncrSearch);
        for (const Key& k : c.keys) {
            if (k.ch == 0) {
                list->ScanTick(k.at);
                continue;
            }
            char32_t ch = k.ch;
            // A key that ScanKey takes is not passed on. One it declines goes to the box, as an
            // ordinary key press would.
            if (!list->ScanKey(ch, k.at)) list->edtIncrSearch->keyPress(ch);
        }
        // A letter typed by a person goes to the box as well.
        const std::string typed = list->edtIncrSearch->text();
        EXPECT_EQ(typed == "x" ? std::string() : typed, c.searchText);
        if (std::string(c.captionEnd).empty()) {
            EXPECT_EQ(list->caption().find(" Фильтр: Id"), std::string::npos);
        } else {
            EXPECT_EQ(list->caption(), base + c.captionEnd);
            EXPECT_EQ(list->qSpr.recordCount(), 1);
        }
        list->close();
    }
}

// Reaches the same id filter in two ways, through a typed number and through a scanner device.
TEST_F(AnyTableListTest, SearchByIdAsksTheIdAndTheScannerServesTheActiveList) {
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    const std::string base = list->caption();
    // Answers the number dialog in advance: the action fills in 1 and checks the caption, then the
    // dialog ends with OK.
    app().responder().whenShown("frmMsgInputInteger").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Введите штрихкод");
        auto* edit = dynamic_cast<Control*>(f.findComponent("edtQuantity"));
        ASSERT_TRUE(edit);
        edit->setText("1");
    }).result(mr::Ok);
    list->btnSearchById->click();
    EXPECT_EQ(list->caption(), base + " Фильтр: Id = 1");
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    // No prepared answer is left over, so the dialog really did appear.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);

    TcsEquipment devices;
    devices.Scaner->SetPresent(true);
    std::string elsewhere;
    // Takes the codes no window claims. It shows where a code goes once the list is no longer
    // active.
    devices.DefaultBarCode = [&](std::string& Code) { elsewhere = Code; };
    shop.Devices = &devices;
    list->activate();
    devices.Scaner->DeliverBarCode("2");
    EXPECT_EQ(list->caption(), base + " Фильтр: Id = 2");
    // After this the code 3 must reach the default handler, and the list keeps its filter on
    // record 2.
    list->deactivate();
    devices.Scaner->DeliverBarCode("3");
    EXPECT_EQ(elsewhere, "3");
    EXPECT_EQ(list->caption(), base + " Фильтр: Id = 2");
    list->close();
    // The devices object is local to the test while the shop lives in the fixture, so the pointer
    // is cleared before it dangles.
    shop.Devices = nullptr;
}

// A report gets into the menu through its id: 41 stands in the user's report rights, in
// ListReports and in the definition's ReportForms.
TEST_F(AnyTableListTest, ReportHotKeysOfTheTablesReportsAreOnThePopupMenu) {
    shop.UseHotKeyOnReports = true;
    user.ReportRights.SetText(",41,");
    exec("DELETE FROM ListReports");
    exec("INSERT INTO ListReports (Id, Parent, Name, HotKey) VALUES (41, 7, 'Список скидок', 'Ctrl+F5')");
    exec("UPDATE DefineSprInAnyTable SET ReportForms = ',41,' WHERE Id = :Id", {{"Id", id}});
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    std::string previewed;
    // Catches the preview in place of running the report and keeps the id it was asked for.
    list->OnPreviewReport = [&](const std::string& report) { previewed = report; };
    MenuItem* more = list->ppp->items().find("Дополнительно");
    ASSERT_TRUE(more);
    ASSERT_EQ(more->count(), 1);
    more->items().front()->click();
    EXPECT_EQ(previewed, "41");
    list->close();
}

} // namespace

// ------------------------------------------------------------------ a module's list

namespace {

using namespace qx::ui;

// Adds helpers that turn menus and status bars into plain strings, so a test can compare captions
// and order.
class AnyTableListExtensionTest : public AnyTableModuleFixture {
protected:
    static std::vector<std::string> captions(const PopupMenu& Menu) {
        std::vector<std::string> out;
        for (const MenuItem* i : Menu.items().items()) out.push_back(i->caption());
        return out;
    }
    static std::vector<std::string> hints(const TcsStatusBar& Bar) {
        std::vector<std::string> out;
        // Panels without text are left out, so positions in the result are not panel numbers.
        for (const StatusPanel& p : Bar.panels())
            if (!p.text.empty()) out.push_back(p.text);
        return out;
    }
    // Gives null when no button has the caption; callers assert on it before use.
    static ToolButton* button(ToolBar& Bar, const std::string& Caption) {
        for (ToolButton* b : Bar.buttons())
            if (b->caption() == Caption) return b;
        return nullptr;
    }
};

// One window gets four entries that differ in place, key, rights and toolbar button. The test
// checks where they stand and then sets them off by key, menu item and button.
TEST_F(AnyTableListExtensionTest, ModuleCommandsStandAtTheirPlacesAndRunFromTheirKeysWithTheirRights) {
    std::vector<std::string> ran;
    TfrmAnyTableSprList* seen = nullptr;
    TfrmAnyTableSprList* list = openList([&](TfrmAnyTableSprList& l) {
        l.Extension.ViewCaption = "Просмотр решения";
        // Position counts from 0 in the list's own menu, so 1 puts "Первая" right after
        // "Сортировка". A position past the end, such as 99, puts the entry last. AnyOf is met by
        // a single operation: {3, 25} passes on 3, {25} alone does not.
        l.Extension.Commands = {
            {.Name = "itemFirst", .Caption = "Первая", .ShortCut = "F8", .Position = 1,
             .Run = [&](TfrmAnyTableSprList& w) {
                 seen = &w;
                 ran.push_back("Первая " + std::to_string(w.CurrentId()));
                 // The marks are the command's to clear.
                 w.InsertRecord->UnmarkRecord(1);
             }},
            {.Caption = "-", .Position = 2},
            // Operation 25 is not the user's.
            {.Name = "itemMake", .Caption = "Сформировать", .ShortCut = "Ctrl+I", .Position = 3,
             .Rights = {.AnyOf = {25}}, .Run = [&](TfrmAnyTableSprList&) { ran.push_back("Сформировать"); }},
            {.Name = "Last", .Caption = "Последняя", .ShortCut = "F7", .Position = 99, .BarButton = true,
             .Hint = "Последняя (F7)", .Rights = {.AnyOf = {3, 25}},
             .Run = [&](TfrmAnyTableSprList& w) {
                 ran.push_back("Последняя " + std::to_string(w.ChooseWorkList("Последняя").size()));
             }},
        };
    });
    ASSERT_TRUE(list);
    std::vector<std::string> items = captions(*list->ppp);
    // The navigator's menu (F12) and its separator stand above the list's own items.
    ASSERT_GE(items.size(), 7u);
    EXPECT_EQ(items[0], "Меню");
    EXPECT_EQ(items[1], "-");
    // The two navigator entries are taken off so that the indexes below match the positions given
    // in the commands.
    items.erase(items.begin(), items.begin() + 2);
    EXPECT_EQ(items[0], "Сортировка");
    EXPECT_EQ(items[1], "Первая");
    EXPECT_EQ(items[2], "-");
    EXPECT_EQ(items[3], "Сформировать");
    EXPECT_EQ(items[4], "Скрывать закрытые записи");
    EXPECT_EQ(items.back(), "Последняя");
    // CommandItems keeps the order of the commands and counts the separator, so "Сформировать" is
    // number 2 and "Последняя" number 3.
    EXPECT_EQ(shortCutToText(list->CommandItems[0]->shortCut()), "F8");
    EXPECT_EQ(list->CommandItems[0]->name(), "itemFirst");
    EXPECT_FALSE(list->CommandItems[2]->enabled());
    EXPECT_TRUE(list->CommandItems[3]->enabled());
    EXPECT_EQ(list->itemEnter->caption(), "Просмотр решения");
    ToolButton* last = button(*list->tbMain, "Последняя");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->hint(), "Последняя (F7)");
    EXPECT_TRUE(last->enabled());
    EXPECT_EQ(list->CommandButtons, std::vector<ToolButton*>{last});
    // The plain keys of the popup, the new caption among them.
    const std::vector<std::string> bar = hints(*list->StatusBar);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.front(), "Enter: Просмотр решения");
    EXPECT_NE(std::find(bar.begin(), bar.end(), "F8: Первая"), bar.end());
    EXPECT_NE(std::find(bar.begin(), bar.end(), "F7: Последняя"), bar.end());

    // Key by key on the grid.
    list->InsertRecord->MarkRecord(1);
    list->pressKey(vk::F8);
    EXPECT_EQ(seen, list);
    // The command itself removed the mark. With nothing marked, the later work list consists of
    // the current record alone, hence the size 1.
    EXPECT_EQ(list->InsertRecord->GetMarkedCount(), 0);
    boxes.clear();
    // The key of a command without rights gives the message and does not run it.
    list->pressKey('I', shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{"Уточните свои права у администратора"});
    // A click on the disabled item does nothing; the list of runs below has no entry for it.
    list->CommandItems[2]->click();
    list->pressKey(vk::F7);
    last->click();
    EXPECT_EQ(ran, (std::vector<std::string>{"Первая 1", "Последняя 1", "Последняя 1"}));
    list->close();
}

// A module's key that hides one of the list's own keys is a programming mistake, so it is raised
// while the window is prepared and not left for a user to find.
TEST_F(AnyTableListExtensionTest, AShortCutTheListUsesItselfIsRefusedWhenTheWindowIsPrepared) {
    struct Case {
        const char* key;
        bool hideStatus;
        bool raises;
    };
    // Ctrl+H appears twice: it clashes while the item for closed records exists and is free once
    // status handling is hidden.
    const Case cases[] = {
        {"Ctrl+U", false, true},   // "Снять блокировку с записи"
        {"Enter", false, true},    // "Просмотр записи"
        {"Ctrl+A", false, true},   // marks every record
        {"Ctrl+H", false, true},   // "Скрывать закрытые записи"
        {"Ctrl+H", true, false},   // hidden with the status handling
        {"Ctrl+F12", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Creates the window without preparing it, which leaves room to set the model and the
        // commands before InitList reads them.
        TfrmAnyTableSprList* list = NewAnyTableSprList(id);
        list->Model.HideStatus = c.hideStatus;
        list->Extension.Commands = {{.Caption = "Команда", .ShortCut = c.key, .Run = [](TfrmAnyTableSprList&) {}}};
        if (c.raises) EXPECT_THROW(list->InitList(), std::logic_error);
        else EXPECT_NO_THROW(list->InitList());
        list->free();
    }
}

// Both windows show the same table at the same time. The commands belong to the window and not to
// the definition, so the second has none.
TEST_F(AnyTableListExtensionTest, TwoRegistersOfOneTableCarryTheirOwnCommands) {
    TfrmAnyTableSprList* first = openList([](TfrmAnyTableSprList& l) {
        l.Extension.Commands = {{.Caption = "Только здесь", .ShortCut = "F8", .Run = [](TfrmAnyTableSprList&) {}}};
    });
    TfrmAnyTableSprList* second = openList();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->ppp->items().find("Только здесь"));
    EXPECT_FALSE(second->ppp->items().find("Только здесь"));
    EXPECT_TRUE(second->CommandItems.empty());
}

// The module's handlers take the place of the built-in actions behind the same buttons and keys.
TEST_F(AnyTableListExtensionTest, ReplacedRecordCommandsRunInsteadOfTheListsOwn) {
    std::vector<std::string> ran;
    TfrmAnyTableSprList* list = openList([&](TfrmAnyTableSprList& l) {
        l.Model.HideStatus = true;
        l.Extension.Insert = [&](TfrmAnyTableSprList&) { ran.push_back("insert"); };
        l.Extension.Edit = [&](TfrmAnyTableSprList& w) { ran.push_back("edit " + std::to_string(w.CurrentId())); };
        l.Extension.Delete = [&](TfrmAnyTableSprList& w) { ran.push_back("delete " + std::to_string(w.CurrentId())); };
        l.Extension.Status = [&](TfrmAnyTableSprList&) { ran.push_back("status"); };
        l.Extension.StatusRights = {.AnyOf = {4, 18}};
    });
    ASSERT_TRUE(list);
    boxes.clear();
    list->btnInsert->click();
    list->btnEdit->click();
    list->btnDelete->click();
    // The status item comes back for the module although the list's own status handling is off.
    EXPECT_TRUE(list->itemStatus->visible());
    list->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(ran, (std::vector<std::string>{"insert", "edit 1", "delete 1", "status"}));
    EXPECT_TRUE(boxes.empty());
    // The three records are still there although delete ran, and DocAction is empty: the list's
    // own actions did not run beside the replacements.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRETENSIONDECISIONS"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction"), 0);
    list->close();

    // Without the status rights the item is disabled and its key refused.
    grant("1,2,3,");
    // The first part left entries in the list; they must go before the refusal can be read from
    // its being empty.
    ran.clear();
    list = openList([&](TfrmAnyTableSprList& l) {
        l.Extension.Status = [&](TfrmAnyTableSprList&) { ran.push_back("status"); };
        // The user now has operations 1, 2 and 3, and neither 4 nor 18 is among them.
        l.Extension.StatusRights = {.AnyOf = {4, 18}};
    });
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->itemStatus->enabled());
    list->pressKey(vk::Return, shift::Ctrl);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
}

// HideStatus and DocumentMode act on the same parts of the window, so all four combinations are
// tried.
TEST_F(AnyTableListExtensionTest, StatusHandlingOffRemovesTheStatusColumnIconsAndItems) {
    struct Case {
        const char* name;
        bool hideStatus, documents;
        bool column, icon, closedSwitch, closeDoc;
    };
    // In document mode the status column stays, but the icon and the switch for closed records go
    // and the command to close a document appears. HideStatus takes that away as well.
    const Case cases[] = {
        {"the list's own", false, false, true, true, true, false},
        {"off", true, false, false, false, false, false},
        {"documents", false, true, true, false, false, true},
        {"documents, off", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmAnyTableSprList* list = openList([&](TfrmAnyTableSprList& l) {
            l.Model.HideStatus = c.hideStatus;
            l.Model.DocumentMode = c.documents;
        });
        ASSERT_TRUE(list);
        // Closed records have to be on show for the closed picture to turn up. Where the switch is
        // hidden the list stays at its two open records.
        if (list->btnShowClosed->visible()) list->btnShowClosed->click();
        GridColumn* status = list->grd->ColumnByField("PRETENSDECS_STATUS");
        EXPECT_EQ(status != nullptr, c.column);
        // The closed decision shows the closed picture.
        bool icon = false;
        // The picture may stand in any column, so all cells are searched for image 2.
        for (int col = 0; col < list->grd->ColumnCount(); ++col)
            for (int row = 0; row < list->grd->rowCount(); ++row)
                icon = icon || list->grd->cellImageIndex(row, col) == 2;
        EXPECT_EQ(list->qSpr.recordCount(), c.closedSwitch ? 3 : 2);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(list->btnShowClosed->visible(), c.closedSwitch);
        EXPECT_EQ(list->itemHideStatus->visible(), c.closedSwitch);
        EXPECT_EQ(list->itemCloseDoc->visible(), c.closeDoc);
        EXPECT_EQ(list->itemStatus->visible(), !c.hideStatus);
        list->close();
    }
}

} // namespace
