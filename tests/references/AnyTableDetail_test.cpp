/*
 * Exercises a panel that edits the detail rows of a master record in a local table and writes them
 * back on saving. The fixture fills KKM_OPERATIONS with rows of two shifts, and the tests play the
 * part of the card: load the definition, clear the local table, set the master key, load, edit,
 * set the key again and save. Edits travel two ways, as the IsEdit mark on a local row and as ids
 * in the panel's DeletedIds. One test drives the panel through a real card window, and others
 * check sums, marks, reports and grid columns.
 */
#include "references/AnyTableDetail.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/base/qxInsertRecord.h"
#include "core/data/ReportVariables.h"
#include "references/AnyTablePick.h"

#include "ReferencesFixture.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "platform/ui/Application.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/SystemAnyTables.h"
#include "userfields/CardDesignHook.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace qx::ui;

// Puts MainShop and a local database named DBTEMP in place for one test and takes both away in
// TearDown. The panel depends on that registered name, so a test can make the panel fail just by
// withdrawing the registration.
class AnyTableDetailTest : public ReferencesFixture {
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
        MainShop = &shop;
        // The flag outlives the fixture object, so one successful creation serves the later tests
        // of the run. It is set after the assertion, so a failed creation is tried again by the
        // next test.
        static bool created = false;
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        // The registration takes a bare pointer while the fixture keeps ownership, so TearDown
        // must withdraw the name before the object is destroyed.
        RegisterLocalDatabase("DBTEMP", local.get());
        id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'KKM_OPERATIONS'"));
        resetRows();
    }
    // Every case starts from shift 10 with ids 1, 2 and 3 and shift 20 with id 4. The expected
    // maps in the tests are built on these four rows.
    void resetRows() {
        exec("DELETE FROM KKM_OPERATIONS");
        for (auto [row, shift, sum] : {std::tuple{1, 10, 100}, {2, 10, 200}, {3, 10, 300}, {4, 20, 400}})
            exec("INSERT INTO KKM_OPERATIONS (Id, IDSHIFT, SUMMA, IdUser, DateDoc) VALUES (:Id, :S, :Sum, 1, "
                 "'01.02.2024')",
                 {{"Id", row}, {"S", shift}, {"Sum", sum}});
        gen.CurrentId("KKM_OPERATIONS");
        // SET GENERATOR needs an existing generator in Firebird. With the value at 100 the next id
        // drawn is 101, which keeps new ids away from rows 1 to 4 and lets a test name them
        // beforehand.
        exec("SET GENERATOR KKM_OPERATIONS TO 100");
    }
    void TearDown() override {
        // The panel goes first, while its local database is still registered and alive.
        panel.reset();
        RegisterLocalDatabase("DBTEMP", nullptr);
        app().reset();
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    // Replaces the panel of an earlier call, so a reference from that call dangles afterwards. The
    // definition id, relation field and user field name are set before LoadDefinition runs.
    TShopAnyTableListingPanel& makePanel() {
        panel = std::make_unique<TShopAnyTableListingPanel>();
        panel->IdTypeSpr = id;
        panel->RelationField = "IDSHIFT";
        panel->UserFieldName = "OPERS";
        panel->LoadDefinition();
        return *panel;
    }
    // The card reads its record: the rows of the shift come into the local table.
    void read(TShopAnyTableListingPanel& p, int shift, bool copying = false) {
        // IsCopying is set before the key and the load, and on each call, so a copy read earlier
        // on the same panel does not leave its mode behind.
        p.ClearLocalTable();
        p.IsCopying = copying;
        p.SetMasterKey(shift);
        p.LoadFromDatabase();
    }
public:
    // Local columns carry the panel's prefix, so this reads the current panel and may be called
    // only after makePanel.
    std::string sumColumn() const { return panel->AliasPrefix + "SUMMA"; }
    // Shift -> "id:sum" of the database rows.
    std::map<int, std::vector<std::string>> database() {
        std::map<int, std::vector<std::string>> out;
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT Id, IDSHIFT, SUMMA FROM KKM_OPERATIONS ORDER BY Id");
        // The query sorts by Id, so the strings under a shift stand in ascending id order and can
        // be compared as a whole vector. Row 1 of shift 10 becomes "1:100".
        for (size_t i = 0; i < r.Rows.size(); ++i)
            out[int(r.Field(i, "IDSHIFT").asInt64())].push_back(std::to_string(r.Field(i, "ID").asInt64()) + ":" +
                                                                 std::to_string(r.Field(i, "SUMMA").asInt64()));
        return out;
    }
    // Public, like sumColumn, because the edit lambdas reach the fixture through a reference to
    // AnyTableDetailTest. A derived test class may not use protected members through a reference
    // to its base.
    void localExec(const std::string& sql) { local->execSql(sql); }

protected:

    // Members are destroyed in reverse order: the panel, then the local database, and last the
    // directory that holds its files.
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
    std::unique_ptr<TShopAnyTableListingPanel> panel;
    TGenId gen;
    TShop shop;
    TUser user;
    int id = 0;
};

// Each case edits the local table the way the grid would, saves, and compares the whole database
// table, so a write to a row that was not edited shows up as well.
TEST_F(AnyTableDetailTest, TheEditScriptWritesExactlyTheRowsChanged) {
    struct Case {
        const char* name;
        std::function<void(AnyTableDetailTest&, TShopAnyTableListingPanel&)> edit;
        std::map<int, std::vector<std::string>> expected;
    };
    const Case cases[] = {
        {"load only", [](auto&, auto&) {}, {{10, {"1:100", "2:200", "3:300"}}, {20, {"4:400"}}}},
        {"change",
         [](AnyTableDetailTest& t, TShopAnyTableListingPanel& p) {
             // IsEdit = 1 marks a loaded row as changed. Without the mark the new sum would have
             // nothing to tell the save about it.
             t.localExec("UPDATE " + p.LocalTableName + " SET " + t.sumColumn() + " = 150, IsEdit = 1 WHERE Id = 1");
         },
         {{10, {"1:150", "2:200", "3:300"}}, {20, {"4:400"}}}},
        {"insert",
         [](AnyTableDetailTest& t, TShopAnyTableListingPanel& p) {
             // IsEdit = 2 marks a new row. No shift is given here, yet the row is expected under
             // 10: the save supplies the relation field from the master key.
             t.localExec("INSERT INTO " + p.LocalTableName + " (Id, IsEdit, " + t.sumColumn() + ") VALUES (101, 2, 50)");
         },
         {{10, {"1:100", "2:200", "3:300", "101:50"}}, {20, {"4:400"}}}},
        {"delete", [](AnyTableDetailTest&, TShopAnyTableListingPanel& p) { p.DeleteLocalRow(2); },
         {{10, {"1:100", "3:300"}}, {20, {"4:400"}}}},
        {"insert and delete",
         [](AnyTableDetailTest& t, TShopAnyTableListingPanel& p) {
             t.localExec("INSERT INTO " + p.LocalTableName + " (Id, IsEdit, " + t.sumColumn() + ") VALUES (102, 2, 70)");
             // Row 102 never reached the database, so deleting it just drops the local row and
             // queues no id for the save.
             p.DeleteLocalRow(102);
             EXPECT_TRUE(p.DeletedIds.empty());
         },
         {{10, {"1:100", "2:200", "3:300"}}, {20, {"4:400"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetRows();
        TShopAnyTableListingPanel& p = makePanel();
        ASSERT_FALSE(p.Broken());
        read(p, 10);
        EXPECT_EQ(p.LocalRowCount(), 3);
        c.edit(*this, p);
        // The same key as the one read leaves the rows with their ids. A different key would turn
        // them into new rows, as the next test shows.
        p.SetMasterKey(10);
        p.SaveToDatabase();
        // A successful save leaves the local table empty, so a second save has no rows to write
        // twice.
        EXPECT_EQ(p.LocalRowCount(), 0);
        EXPECT_EQ(database(), c.expected);
    }
}

// The key set after loading differs from the key loaded in both halves. What separates them is
// IsCopying, which decides whether the source rows stay or are queued for deletion.
TEST_F(AnyTableDetailTest, TheMasterKeyOfACopyAndOfAChangedParent) {
    // A copy keeps the source's rows as new rows of the new record and deletes nothing.
    TShopAnyTableListingPanel& p = makePanel();
    read(p, 10, true);
    p.SetMasterKey(30);
    EXPECT_TRUE(p.DeletedIds.empty());
    p.SaveToDatabase();
    std::map<int, std::vector<std::string>> db = database();
    EXPECT_EQ(db[10], (std::vector<std::string>{"1:100", "2:200", "3:300"}));
    // The generator stood at 100, so the three copies get 101, 102 and 103 in the order of their
    // source rows.
    EXPECT_EQ(db[30], (std::vector<std::string>{"101:100", "102:200", "103:300"}));

    // A changed parent moves the rows: new ids under the new value, old rows deleted.
    read(p, 20);
    p.SetMasterKey(40);
    // Row 4 is queued as soon as the key changes from 20 to 40, before anything is saved.
    EXPECT_EQ(p.DeletedIds, std::vector<std::string>{"4"});
    p.SaveToDatabase();
    db = database();
    EXPECT_EQ(db.count(20), 0u);
    ASSERT_EQ(db[40].size(), 1u);
    // The new id depends on the numbers drawn so far, so only the part from the colon on is
    // compared.
    EXPECT_EQ(db[40][0].substr(db[40][0].find(':')), ":400");
}

// The dot becomes an underscore, letters become upper case, and the result is cut. In the long
// example the table name alone has 26 characters, so its last letter and the whole field name fall
// away.
TEST_F(AnyTableDetailTest, LocalColumnsAreCutTo25Characters) {
    struct Case {
        const char* entry;
        const char* column;
    };
    for (const Case& c : {Case{"KKMOPERS.SUMMA", "KKMOPERS_SUMMA"},
                          Case{"A_VERY_LONG_ADDITION_TABLE.FIELD_NAME", "A_VERY_LONG_ADDITION_TABL"},
                          Case{"abc.def", "ABC_DEF"}})
        EXPECT_EQ(AnyTableLocalColumn(c.entry), c.column) << c.entry;
    TShopAnyTableListingPanel& p = makePanel();
    // The entries have the form name=text, so the position of the equals sign is the length of the
    // name. An entry without the sign gives npos and fails the check too.
    for (const std::string& l : p.LocalColumnNames) EXPECT_LE(l.find('='), 25u) << l;
}

// The save has to be all or nothing: an update that succeeds, an insert that collides and a queued
// delete go into one call.
TEST_F(AnyTableDetailTest, AFailedSaveKeepsTheLocalRowsAndIsRaised) {
    TShopAnyTableListingPanel& p = makePanel();
    read(p, 10);
    localExec("UPDATE " + p.LocalTableName + " SET " + sumColumn() + " = 150, IsEdit = 1 WHERE Id = 1");
    // A new row whose id is taken already: the insert fails after the update went through.
    localExec("INSERT INTO " + p.LocalTableName + " (Id, IsEdit, " + sumColumn() + ") VALUES (4, 2, 50)");
    p.DeleteLocalRow(3);
    EXPECT_THROW(p.SaveToDatabase(), std::exception);
    // Three rows loaded, one added and one deleted leave three, and the queued id 3 stays too. The
    // user can correct the row and save again without losing an edit.
    EXPECT_EQ(p.LocalRowCount(), 3);
    EXPECT_EQ(p.DeletedIds, std::vector<std::string>{"3"});
    // Row 1 is back at 100, so the update that went through before the failing insert was rolled
    // back with it.
    EXPECT_EQ(database()[10], (std::vector<std::string>{"1:100", "2:200", "3:300"}));
}

TEST_F(AnyTableDetailTest, SumsMarksAndTheDeleteCommandWorkOnTheLocalRows) {
    TShopAnyTableListingPanel& p = makePanel();
    read(p, 10);
    // 100 + 200 + 300. The caller gives the plain field name and the panel adds its own prefix.
    EXPECT_DOUBLE_EQ(p.GetColumnSum("SUMMA"), 600.0);
    boxes.clear();
    EXPECT_DOUBLE_EQ(p.GetColumnSum("NOSUCH"), 0.0);
    EXPECT_EQ(boxes, (std::vector<std::string>{"В справочнике \"\" не найдено поле \"NOSUCH\""}));
    // The number column shows its sum under the rows.
    bool footer = false;
    for (int i = 0; i < p.Grid->columnCount(); ++i)
        if (p.Grid->Columns(i)->fieldName() == sumColumn())
            footer = p.Grid->Columns(i)->footerKind() == qx::ui::FooterKind::Sum;
    EXPECT_TRUE(footer);
    EXPECT_TRUE(p.Grid->showFooter());

    // Reports get the marked rows, or the current one alone.
    ASSERT_TRUE(p.LocalQuery.locate("ID", qx::db::Value(2)));
    // With nothing marked the result is the bare id of the current row. Marked ids each end with a
    // comma and come as 1 then 3, although 3 was marked first.
    EXPECT_EQ(p.InsertRecordList(), "2");
    p.Marks->MarkRecord(3);
    p.Marks->MarkRecord(1);
    EXPECT_EQ(p.InsertRecordList(), "1,3,");
    std::string previewed;
    // The hook is global and captures a local string by reference, so it must be cleared before
    // the test ends.
    PickListReportHooks().PreviewReports = [&](const std::string& List) { previewed = List; };
    p.RunReport("7,8");
    PickListReportHooks().PreviewReports = nullptr;
    EXPECT_EQ(previewed, "7,8");
    EXPECT_EQ(ReportVariables().Get("InsertRecordList"), ::Variant("1,3,"));
    EXPECT_EQ(ReportVariables().Get("TableLocal"), ::Variant(p.LocalTableName));

    // Deleting asks first; a forced read-only panel refuses.
    ASSERT_TRUE(p.LocalQuery.locate("ID", qx::db::Value(2)));
    p.SetForceReadOnly(true);
    // The forced switch wins over the ordinary one: asking for a writable panel has no effect
    // while the force is on.
    p.SetReadOnly(false);
    EXPECT_TRUE(p.ReadOnly());
    EXPECT_FALSE(p.DeleteCurrentRow());
    p.SetForceReadOnly(false);
    p.SetReadOnly(false);
    EXPECT_TRUE(p.DeleteCurrentRow());  // the question is answered "Да"
    EXPECT_EQ(boxes.back(), "Удалить текущую запись ?");
    EXPECT_EQ(p.DeletedIds, std::vector<std::string>{"2"});
    EXPECT_EQ(p.LocalRowCount(), 2);
    // Rows 1 and 3 remain, and the cursor lands on the row that followed the deleted one.
    EXPECT_EQ(p.CurrentId(), 3);
}

TEST_F(AnyTableDetailTest, ALocalTableThatCannotBeMadeDisablesThePanelOnly) {
    // Withdrawn before makePanel, because LoadDefinition is where the local table gets made.
    RegisterLocalDatabase("DBTEMP", nullptr);
    TShopAnyTableListingPanel& p = makePanel();
    EXPECT_TRUE(p.Broken());
    EXPECT_FALSE(p.enabled());
    ASSERT_FALSE(boxes.empty());
    // A find from the end limited to position 0 is a test for a prefix, so the rest of the message
    // may vary.
    EXPECT_EQ(boxes.back().rfind("Ошибка при создании временного файла", 0), 0u);
    // Reading and saving do nothing and fail nothing.
    read(p, 10);
    p.SaveToDatabase();
    EXPECT_EQ(database()[10].size(), 3u);
}

// The checks run inside the card while it is open, and the database is compared after the card has
// closed. The field definition written here is removed at the end, since other tests open cards of
// the same database.
TEST_F(AnyTableDetailTest, TheCardOfTheMasterEditsAndSavesItsDetailRows) {
    InstallAnyTableDetailPanel();
    const int shifts = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'KKM_SHIFTS'"));
    exec("DELETE FROM DefineSprFields WHERE Id = 99001");
    exec("DELETE FROM KKM_SHIFTS");
    exec("INSERT INTO KKM_SHIFTS (Id, IDKKM) VALUES (10, 1)");
    // A field of type 12 makes the card build the panel. FieldSpr carries the id of the operations
    // definition after the comma, and RelationFieldForParent names the column that holds the
    // shift.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldSpr, "
         "ParentFieldSpr, RelationFieldForParent, Status, IsVirtual, IsVisible, PageNumber, Nomer, ShowInReestr, "
         "OnChangeScript) VALUES (99001, 'ANYTABLE', :T, 'OPERS', 'Операции', 12, :Spr, 'ID', 'IDSHIFT', 0, 1, 1, 2, "
         "99, 0, 'FORM.CAPTION := ''Строки изменены'';')",
         {{"T", shifts}, {"Spr", "3," + std::to_string(id)}});
    // The field sits on page 2, so the card is given two pages.
    exec("UPDATE DefineSprInAnyTable SET INTERFACEVALUES = 'PAGECOUNT=2' WHERE Id = :T", {{"T", shifts}});
    user.Rights.SetText(std::to_string(GetAnyTableTask("KKM_SHIFTS")) + "=,1,2,3,4,\r\n");
    bool shown = false;
    // The action runs when the card appears, inside EditAnyTableRecord. An assertion that fails
    // here leaves only the lambda, and the flag checked afterwards proves that the action got past
    // finding the panel.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* p = dynamic_cast<TShopAnyTableListingPanel*>(kart.sbFields->findComponent("P_OPERS"));
        ASSERT_NE(p, nullptr);
        shown = true;
        EXPECT_EQ(p->LocalRowCount(), 3);
        // Card scripts set the packet input and the read-only switch by name.
        kart.Controls->Interpreter.Variables.Clear();
        kart.Controls->Interpreter.Variables.Set("OPERS.PI.SHOWCENA", ::Variant("1"));
        kart.Controls->Interpreter.Variables.Set("OPERS.ENABLED", ::Variant(false));
        // Names start with the field's name and a dot. Setting variables changes nothing by
        // itself; this call hands them to the panel.
        kart.Controls->ApplyScriptValues();
        EXPECT_EQ(p->PacketInputParam("SHOWCENA"), "1");
        EXPECT_TRUE(p->ForceReadOnly());
        ::Variant local;
        kart.Controls->GetScriptValue("OPERS.LOCALTABLENAME", local);
        EXPECT_EQ(local, ::Variant(p->LocalTableName));
        ::Variant answer;
        kart.Controls->GetScriptValue("OPERS.GETCOUNT", answer);
        EXPECT_EQ(answer, ::Variant(3));
        kart.Controls->GetScriptValue("OPERS.REFRESH", answer);
        EXPECT_EQ(answer, ::Variant(true));
        EXPECT_EQ(p->LocalRowCount(), 3);
        // The force set by the script is lifted, so what follows shows the effect of the page lock
        // alone.
        p->SetForceReadOnly(false);
        // A locked page of its own makes the rows read-only and keeps them in sight.
        kart.Controls->SetPageEditable(2, false);
        EXPECT_TRUE(p->ReadOnly());
        EXPECT_TRUE(p->enabled() && p->parent()->enabled());
        kart.Controls->SetPageEditable(2, true);
        EXPECT_FALSE(p->ReadOnly());
        // Leaving the rows is leaving the field: its change script runs.
        ASSERT_TRUE(p->Grid->OnExit);
        p->Grid->OnExit(p->Grid);
        EXPECT_EQ(kart.caption(), "Строки изменены");
        // Queues id 2. The later CLEARDATA empties the rows but not this queue, which is why the
        // saved shift ends with rows 1 and 3.
        p->DeleteLocalRow(2);
        // Nothing reaches the database before the card is saved.
        EXPECT_EQ(database()[10].size(), 3u);
        // Clearing empties the shown rows only: what the database holds is
        // not removed by it.
        kart.Controls->GetScriptValue("OPERS.CLEARDATA", answer);
        EXPECT_EQ(answer, ::Variant(true));
        EXPECT_EQ(p->LocalRowCount(), 0);
        kart.BtnOkClick();
    });
    EditAnyTableRecord("KKM_SHIFTS", shifts, 10, 10, false);
    EXPECT_TRUE(shown);
    EXPECT_EQ(database()[10], (std::vector<std::string>{"1:100", "3:300"}));
    exec("DELETE FROM DefineSprFields WHERE Id = 99001");
    exec("UPDATE DefineSprInAnyTable SET INTERFACEVALUES = NULL WHERE Id = :T", {{"T", shifts}});
    // The hooks are global, so they are emptied for the tests that follow.
    UserFieldDetailHooks() = {};
}

// The grid of the rows as the card shows it: list fields show their item,
// numbers their sum in the footer, the key and colour columns hidden; a row
// the program's own check refuses to delete is left without a question.
TEST_F(AnyTableDetailTest, TheGridShowsListItemsSumsAndHiddenKeyColumns) {
    // KindOper stores a number, and 2 is the number behind the item shown as "Выдача".
    exec("UPDATE KKM_OPERATIONS SET KindOper = 2 WHERE Id = 1");
    TShopAnyTableListingPanel& p = makePanel();
    read(p, 10);
    ASSERT_TRUE(p.LocalQuery.locate("ID", qx::db::Value(1)));
    qx::db::Field* kind = p.LocalQuery.findField(p.AliasPrefix + "KINDOPER");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->displayText(), "Выдача");
    // The date and time of the operation keeps its date.
    EXPECT_NE(p.LocalQuery.findField(p.AliasPrefix + "DATEDOC")->displayText().find("2024"), std::string::npos);
    // Reopened rows keep it.
    p.RefreshRows();
    // The field is looked up again after the refresh instead of reusing the pointer fetched before
    // it.
    EXPECT_EQ(p.LocalQuery.findField(p.AliasPrefix + "KINDOPER")->displayText(), "Выдача");
    std::map<std::string, bool> visible;
    std::string footer;
    for (int i = 0; i < p.Grid->columnCount(); ++i) {
        visible[p.Grid->Columns(i)->fieldName()] = p.Grid->Columns(i)->visible();
        if (p.Grid->Columns(i)->fieldName() == sumColumn()) footer = p.Grid->Columns(i)->footerFormat();
    }
    EXPECT_EQ(footer, ",0.###");
    for (const char* hidden : {"ID", "RECORDCOLOR", "RECORDFONT"}) {
        // The count comes first because operator[] creates an absent entry as false, and a column
        // that does not exist would then pass as hidden.
        ASSERT_EQ(visible.count(hidden), 1u) << hidden;
        EXPECT_FALSE(visible[hidden]) << hidden;
    }

    // The check refuses row 1 alone, which is the current row. Returning false before the question
    // explains the empty list of boxes.
    CanDeleteRecordCheck() = [](const std::string& Table, int Id) { return !(Table == "KKM_OPERATIONS" && Id == 1); };
    boxes.clear();
    EXPECT_FALSE(p.DeleteCurrentRow());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(p.LocalRowCount(), 3);
    CanDeleteRecordCheck() = nullptr;
}

// A sum of money over the local rows is what the person would add up: 1,000
// rows of 0.07 are 70, not the 69.99999999999966 that doubles add up to.
TEST_F(AnyTableDetailTest, AColumnSumOfMoneyIsRoundedToFourDecimals) {
    TShopAnyTableListingPanel& p = makePanel();
    read(p, 10);
    localExec("DELETE FROM " + p.LocalTableName);
    // Counts from 1 to 1000 in a recursive query and gives each row the sum 0.07, with IsEdit = 0
    // as for rows just loaded.
    localExec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) INSERT INTO " +
              p.LocalTableName + " (Id, IsEdit, " + sumColumn() + ") SELECT i, 0, 0.07 FROM n");
    // An exact comparison on purpose: the rounding has to give 70 itself and not a value close to
    // it.
    EXPECT_EQ(p.GetColumnSum("SUMMA"), 70.0);
}

} // namespace
