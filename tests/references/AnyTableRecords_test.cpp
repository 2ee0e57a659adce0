/*
 * Takes records of user-defined tables through their life against a real database: creating,
 * copying, editing, viewing, locking, changing status, deleting and writing to an exchange file.
 * Tests call the record functions directly, drive the list form, or open the record card, where a
 * responder script queued beforehand plays the user. Message boxes go to a replaceable handler,
 * and a test that installs its own puts the fixture's back. The database outlives each test, so
 * SetUp restores the shared rows and tests undo the other definitions they change. Conflicts
 * between users are staged with a second Workstation or with statements sent through db.
 */
#include "references/AnyTableRecords.h"
#include "references/ReferenceSettings.h"

#include "ReferencesFixture.h"
#include "platform/ui/CardPageControl.h"
#include "ui/base/csPanelEditMemo.h"
#include "core/data/GenId.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/AnyTablePick.h"
#include "references/AnyTablePanelCode.h"
#include "references/SystemAnyTables.h"
#include "references/csRelation.h"
#include "core/data/CommonSql.h"
#include "platform/os/CodePage.h"
#include "platform/db/ClientDataSet.h"
#include "core/data/ReportVariables.h"
#include "core/script/Script.h"
#include "script/library/csScripter.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csPanelCode.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "userfields/csControlsFromBase.h"
#include "users/User.h"

#include "support/RepaintRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <iterator>
#include <fstream>
#include <filesystem>

namespace {

using namespace qx::ui;

// Another workstation: its own attachment, user and business object.
struct Workstation {
    // Connects with the parameters given but under its own connection name, user id and computer
    // name, so a lock taken here belongs to someone other than the fixture's user 1 on KASSA1.
    Workstation(const std::string& name, const qx::db::ConnectParams& params) : conn(name) {
        conn.Params = params;
        conn.Open();
        gen.DataBaseName = name;
        user.DataBaseName = name;
        user.UserId = 2;
        user.ComputerName = name + "-PC";
        shop.SetDatabaseName(name);
        shop.MainDatabase = &conn;
        shop.GenId = &gen;
        shop.User = &user;
        shop.ComputerName = user.ComputerName;
    }
    // Declared first and so destroyed last: the shop keeps its address, and the other members
    // refer to it by name.
    TqxSqlConnection conn;
    TGenId gen;
    TUser user;
    TShop shop;
};

class AnyTableRecordsTest : public ReferencesFixture {
protected:
    // One test calls this again before each of its cases without a TearDown between, so every step
    // has to bear repeating: old rows are deleted before inserts, and the shared object row is
    // written with UPDATE OR INSERT.
    void SetUp() override {
        ReferencesFixture::SetUp();
        gen.DataBaseName = MainConnectionName;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        user.ComputerName = "KASSA1";
        user.ProfilePath = dir.path().string();
        // Rights are lines of a code and a comma-enclosed list of numbers. For 36507 the tests
        // below rely on 1 for editing and 3 for deleting. IdTreeTask = 7, set further down, ties a
        // definition to this code, which is why tests that use other tables give their definitions
        // the same 7.
        user.Rights.SetText("36507=,1,2,3,4,\r\n365=,36507,\r\n");
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = conn;
        shop.GenId = &gen;
        shop.User = &user;
        shop.ComputerName = user.ComputerName;
        MainShop = &shop;
        // The enterprise's view of the objects of accounting, which cards'
        // object fields pick from.
        exec("UPDATE OR INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldCode, FieldName, DefaultOrder, "
             "Status) VALUES (9301, 'Объекты учета', 'TYPE_OPER', 'Id', 'Code', 'Name', 'Name', 0) MATCHING (Id)");
        static bool created = false;
        if (!created) {
            ASSERT_TRUE(CreateSystemAnyTables(shop, false));
            created = true;
        }
        relation.DataBaseName = MainConnectionName;
        relation.Prepare();
        shop.csRelation = &relation;
        id = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DISCOUNTLIST'"));
        exec("UPDATE DefineSprInAnyTable SET IdTreeTask = 7, OnDeleteScript = NULL WHERE Id = :Id", {{"Id", id}});
        // Locks, constraints and the action log are emptied too, because tests count rows of whole
        // tables and expect exact numbers.
        for (const char* t : {"DISCOUNTLIST", "EditedRecord", "SprConstraints", "DocAction", "EDLIST"})
            exec(std::string("DELETE FROM ") + t);
        // The three rows stand for the three statuses the tests tell apart: 0 is a draft, 1 a
        // clean copy and -1 a closed record.
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (1, 0, 'Открытая', 1, 5)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (2, 1, 'Чистовая', 1, 3)");
        exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (3, -1, 'Закрытая', 2, 10)");
        app().reset();
    }
    void TearDown() override {
        // Forms go first, while the relation and the shop can still be reached; the pointers to
        // these members are cleared afterwards.
        app().reset();
        shop.csRelation = nullptr;
        MainShop = nullptr;
        ReferencesFixture::TearDown();
    }
    static bool exists(int Id) { return count("SELECT COUNT(*) FROM DISCOUNTLIST WHERE Id = :Id", {{"Id", Id}}) == 1; }
    static int64_t status(int Id) { return count("SELECT Status FROM DISCOUNTLIST WHERE Id = :Id", {{"Id", Id}}); }

    qx::test::TempDir dir;
    TGenId gen;
    TUser user;
    TShop shop;
    TcsRelation relation;
    int id = 0;
};

// Each case puts one obstacle in the way of a deletion. A refusal must leave the row, give its
// reason and release the lock this workstation took on the way.
TEST_F(AnyTableRecordsTest, TheDeleteFlowRefusesWhatMustStay) {
    Workstation other("OTHER", db->params());
    struct Case {
        const char* name;
        int record;
        // When set, only the clean copy is refused. Drafts and closed records go, so this is not a
        // test for status 0 alone.
        bool draftsOnly;
        std::function<void()> arrange;
        bool deleted;
        const char* error;  // the start of the reason
    };
    const Case cases[] = {
        {"no right", 1, false, [&] { user.Rights.SetText("36507=,1,2,\r\n"); }, false, "Уточните свои права"},
        {"referred to", 1, false,
         [&] {
             // Row 1 of Main points at discount 1 through IdSpr1. The constraint added below names
             // that column, which is how the delete flow finds the reference.
             exec("DELETE FROM Main");
             exec("INSERT INTO Main (Id, IdSpr1) VALUES (1, 1)");
             relation.MainTableName = "Main";
             relation.AddConstraint("IdSpr1", 0, nullptr, "Скидка", "S", 0, "DISCOUNTLIST");
         },
         false, "Нельзя удалять запись: "},
        {"locked elsewhere", 1, false, [&] { ASSERT_TRUE(other.shop.LockDoc("DISCOUNTLIST", 1, false, 0)); }, false,
         "Запись заблокирована"},
        {"the script stops", 1, false,
         [&] {
             // The script answers through variables: a non-zero FORM.STOPDELETE stops the
             // deletion, and the message variable supplies the reason.
             exec("UPDATE DefineSprInAnyTable SET OnDeleteScript = :S WHERE Id = :Id",
                  {{"S", std::string("FORM.STOPDELETE := 1; FORM.STOPDELETEMESSAGE := 'Используется';")}, {"Id", id}});
         },
         false, "Нельзя удалять запись: "},
        {"drafts only: a clean copy stays", 2, true, [] {}, false, "Нельзя удалять запись:  Удаляются записи только"},
        {"drafts only: a draft goes", 1, true, [] {}, true, ""},
        {"drafts only: a closed record goes", 3, true, [] {}, true, ""},
        {"anything goes without drafts only", 2, false, [] {}, true, ""},
    };
    for (const Case& c : cases) {
        // Brings back the rows, rights and definition that the case before may have changed or
        // deleted.
        SetUp();
        c.arrange();
        std::string error;
        EXPECT_EQ(DeleteAnyTableRecordSilent(shop, "discountlist", id, c.record, error, c.draftsOnly), c.deleted) << c.name;
        // rfind from position 0 matches only at the start, so the table needs just the beginning
        // of a reason. An empty expected text accepts any reason.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(exists(c.record), !c.deleted) << c.name;
        // Nothing of this workstation stays locked; the other's lock stays.
        EXPECT_FALSE(shop.HoldsLock("DISCOUNTLIST", c.record)) << c.name;
        other.shop.UnLockDoc("DISCOUNTLIST", 1);
    }
    // Three cases delete a record, yet one entry is expected: SetUp empties DocAction before each
    // case, so only the deletion of the last one is left to count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdAction = 3"), 1);
}

// A draft made a clean copy on another workstation while its deletion of
// drafts only runs (here: while the delete script talks) stays.
TEST_F(AnyTableRecordsTest, ADraftMadeACleanCopyElsewhereDuringItsDeletionStays) {
    exec("UPDATE DefineSprInAnyTable SET OnDeleteScript = :S WHERE Id = :Id",
         {{"S", std::string("ShowMessage('Удаляется');")}, {"Id", id}});
    // The script's message opens the gap: the deletion has begun, the row is still there, and the
    // handler makes it a clean copy from outside. A status read only at the start would still say
    // draft and let the record go.
    MessageHandler fixture = SetMessageHandler([&](const MessageRequest&) {
        db->exec({"UPDATE DISCOUNTLIST SET Status = 1 WHERE Id = 1"});
        return 1;
    });
    std::string error;
    const bool deleted = DeleteAnyTableRecordSilent(shop, "discountlist", id, 1, error, true);
    // The fixture's handler comes back before the checks, so later messages no longer change the
    // record.
    SetMessageHandler(fixture);
    exec("UPDATE DefineSprInAnyTable SET OnDeleteScript = NULL WHERE Id = :Id", {{"Id", id}});
    EXPECT_FALSE(deleted);
    EXPECT_EQ(error, "Нельзя удалять запись:  Удаляются записи только со статусом \"Черновик\"");
    EXPECT_TRUE(exists(1));
    EXPECT_FALSE(shop.HoldsLock("DISCOUNTLIST", 1));
}

TEST_F(AnyTableRecordsTest, TheAskingDeleteTakesTheAnswerAndReleasesItsLock) {
    int answer = 2;  // the second button, "Нет"
    // The lambda reads the variable by reference, so assigning to answer later changes the reply
    // without installing another handler.
    MessageHandler fixture = SetMessageHandler([&](const MessageRequest&) { return answer; });
    EXPECT_FALSE(DeleteAnyTableRecord(shop, nullptr, "Скидки", "DISCOUNTLIST", id, 1));
    EXPECT_TRUE(exists(1));
    answer = 1;
    EXPECT_TRUE(DeleteAnyTableRecord(shop, nullptr, "Скидки", "DISCOUNTLIST", id, 1));
    SetMessageHandler(fixture);
    EXPECT_FALSE(exists(1));
    // Covers both calls: neither the declined question nor the finished deletion may leave a lock
    // row behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord"), 0);
}

// The delete script runs once for a deletion the user asked for: before the
// question, not again when the record goes.
TEST_F(AnyTableRecordsTest, TheAskingDeleteRunsTheDeleteScriptOnce) {
    exec("UPDATE DefineSprInAnyTable SET OnDeleteScript = :S WHERE Id = :Id",
         {{"S", std::string("ShowMessage('Удаляется');")}, {"Id", id}});
    std::vector<std::string> shown;
    MessageHandler fixture = SetMessageHandler([&](const MessageRequest& r) {
        shown.push_back(r.text);
        return 1;
    });
    const bool deleted = DeleteAnyTableRecord(shop, nullptr, "Скидки", "DISCOUNTLIST", id, 1);
    SetMessageHandler(fixture);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(exists(1));
    // The handler receives the question as well as the script's message, so the script's own text
    // is counted, not the number of boxes.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::string("Удаляется")), 1) << shown.size();
    exec("UPDATE DefineSprInAnyTable SET OnDeleteScript = NULL WHERE Id = :Id", {{"Id", id}});
}

// Record id 0 inserts a row and returns its new id; another id updates that row and is returned
// unchanged. Values are given as FIELD=text and matched to the field definitions.
TEST_F(AnyTableRecordsTest, WritingKeepsStatusAndFailsWhole) {
    const std::vector<TUserFieldDefinition> fields = ReadFieldDefinitions("ANYTABLE", id);
    TRecordStrings values;
    values.Add("NAME=Новая");
    values.Add("NPRICE=2");
    // Written with a decimal comma, as a user would type it.
    values.Add("PERCENTSKID=7,5");
    const int created = WriteAnyTableRecord(shop, "DISCOUNTLIST", id, 0, fields, values);
    EXPECT_GT(created, 3);
    EXPECT_EQ(status(created), 0);
    EXPECT_EQ(Trim(value("SELECT Name FROM DISCOUNTLIST WHERE Id = :Id", {{"Id", created}}).asString()), "Новая");
    // An edited closed record stays closed.
    values.Clear();
    values.Add("NAME=Закрытая и измененная");
    EXPECT_EQ(WriteAnyTableRecord(shop, "DISCOUNTLIST", id, 3, fields, values), 3);
    EXPECT_EQ(status(3), -1);
    // A value kept in an addition table that cannot be written leaves nothing.
    std::vector<TUserFieldDefinition> withApart = fields;
    // Sends ISWEIGHT to EDLIST, so one save has to write two tables. The text "не число" cannot be
    // stored there as a number, which makes the save fail on the addition table's part.
    TUserFieldDefinition apart;
    apart.TableName = "ANYTABLE";
    apart.FieldName = "ISWEIGHT";
    apart.FieldType = 0;
    apart.AdditionTableName = "EDLIST";
    withApart.push_back(apart);
    values.Clear();
    values.Add("NAME=Половина");
    values.Add("ISWEIGHT=не число");
    const int64_t before = count("SELECT COUNT(*) FROM DISCOUNTLIST");
    // For a new record neither table may keep a row. The count is compared with the one taken just
    // before, since earlier steps have added a record.
    EXPECT_ANY_THROW(WriteAnyTableRecord(shop, "DISCOUNTLIST", id, 0, withApart, values));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DISCOUNTLIST"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EDLIST"), 0);
    values.Clear();
    values.Add("NAME=Переименована");
    values.Add("ISWEIGHT=не число");
    // The same failure on an update: the new name must be taken back together with the failed
    // value, so both tables have to be written as one unit.
    EXPECT_ANY_THROW(WriteAnyTableRecord(shop, "DISCOUNTLIST", id, 1, withApart, values));
    EXPECT_EQ(Trim(value("SELECT Name FROM DISCOUNTLIST WHERE Id = 1").asString()), "Открытая");
}

// Another workstation saves a record of the same unique name after this
// card's check found the name free: the card's save is refused with the
// card's text and the name stays with one record.
TEST_F(AnyTableRecordsTest, AUniqueValueSavedOnAnotherWorkstationAfterTheCheckIsNotSavedAgain) {
    // Starts with the value that fails the test, so a card that never opens cannot pass as a
    // refused save.
    bool saved = true;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"))->setText("Летняя");
        // The probe is called with the name of the step just finished. Inserting the rival row at
        // "values checked" puts it after the card's uniqueness check and before its write, so the
        // refusal has to come from the write itself.
        kart.StepProbe = [&](const char* Step) {
            if (std::string_view(Step) == "values checked")
                db->exec({"INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (7, 0, 'Летняя', 1, 2)"});
        };
        boxes.clear();
        saved = kart.BtnOkClick();
        // A refused save does not close the card, so the script ends the modal loop itself.
        f.setModalResult(mr::Cancel);
    });
    int added = 0;
    InsertAnyTableRecord("DISCOUNTLIST", id, added);
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Параметр <Наименование> нарушает условие уникальности"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DISCOUNTLIST WHERE Name = 'Летняя'"), 1);
}

// Walks one card through editing, copying, viewing, a missing right and a virtual table. The steps
// depend on their order: rights are cut down near the end, and the virtual table is tried with
// that reduced set.
TEST_F(AnyTableRecordsTest, TheCardEditsUnderTheLockAndNeedsTheRight) {
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        // The record is locked while its card is open.
        EXPECT_TRUE(shop.HoldsLock("DISCOUNTLIST", 3));
        EXPECT_EQ(kart.Mode(), 1);
        EXPECT_EQ(ReportVariables().Get("TABLENAME").toString(), "DISCOUNTLIST");
        EXPECT_EQ(ReportVariables().Get("IdTypeSpr").asIntOr(0), id);
        dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"))->setText("Правка");
        kart.BtnOkClick();
    });
    // The two numbers are the record to write and the record whose values fill the card. Equal ids
    // mean editing in place.
    EditAnyTableRecord("DISCOUNTLIST", id, 3, 3, false);
    EXPECT_EQ(LastAnyTableRecordId, 3);
    EXPECT_EQ(Trim(value("SELECT Name FROM DISCOUNTLIST WHERE Id = 3").asString()), "Правка");
    EXPECT_EQ(status(3), -1);
    EXPECT_FALSE(shop.HoldsLock("DISCOUNTLIST", 3));

    // A copy: a new id and the source's values.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* name = dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"));
        EXPECT_EQ(name->text(), "Открытая");
        // The name is unique in this table.
        name->setText("Копия");
        kart.BtnOkClick();
    });
    // Goes in as the id of the record to copy and comes out as the id of the new one; 0 would ask
    // for an empty card.
    int copied = 1;
    InsertAnyTableRecord("DISCOUNTLIST", id, copied);
    EXPECT_GT(copied, 3);
    EXPECT_EQ(Trim(value("SELECT Name FROM DISCOUNTLIST WHERE Id = :Id", {{"Id", copied}}).asString()), "Копия");
    EXPECT_EQ(count("SELECT PercentSkid FROM DISCOUNTLIST WHERE Id = :Id", {{"Id", copied}}), 5);
    EXPECT_EQ(status(copied), 0);

    // Viewing takes no lock and writes nothing.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        // Mode -1 is viewing with no way into editing: the edit button is hidden and the save
        // handler itself returns false, so a call that bypasses the button writes nothing either.
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        EXPECT_EQ(kart.Mode(), -1);
        EXPECT_FALSE(kart.btnEditKart->visible());
        EXPECT_FALSE(kart.BtnOkClick());
        EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord"), 0);
    }).result(mr::Cancel);
    ViewAnyTableRecord("DISCOUNTLIST", id, 1);

    // Without the right to edit no card opens.
    user.Rights.SetText("36507=,3,\r\n");
    boxes.clear();
    EditAnyTableRecord("DISCOUNTLIST", id, 1, 1, false);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Уточните свои права у администратора");
    // No script was queued for the refused card, so zero here also confirms that the scripts
    // before it were used up.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);

    // The card of a virtual table is a dialog writing no row: it opens
    // without the table's rights.
    exec("UPDATE DefineSprInAnyTable SET IsVirtual = 1 WHERE Id = :Id", {{"Id", id}});
    bool shown = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&shown](Form&) { shown = true; }).result(mr::Cancel);
    boxes.clear();
    EditAnyTableRecord("DISCOUNTLIST", id, 0, 0, false);
    exec("UPDATE DefineSprInAnyTable SET IsVirtual = 0 WHERE Id = :Id", {{"Id", id}});
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

// Mode is 1 for editing, 0 for viewing that can switch to editing, and -1 for viewing only. Direct
// editing comes from either the program setting or the definition's own flag, and a view-only
// request overrides both, as the last case shows with both switched on.
TEST_F(AnyTableRecordsTest, AnExistingRecordOpensForViewingOrEditingByTheSettingAndTheDefinition) {
    struct Case {
        const char* name;
        bool editByF4;
        int directEdit;
        bool viewOnly;
        int mode;
        const char* captionStart;
        bool editButton;
    };
    const Case cases[] = {
        {"F4 needed", false, 0, false, 0, "Просмотр записи. ", true},
        {"edited directly", false, 1, false, 1, "Редактирование записи. ", false},
        {"the setting on", true, 0, false, 1, "Редактирование записи. ", false},
        {"view only", true, 1, true, -1, "Просмотр записи. ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shop.Service<TReferenceSettings>().EDITBYPRESSKEYF4 = c.editByF4;
        exec("UPDATE DefineSprInAnyTable SET IsNotSeeForF4 = :D WHERE Id = :Id", {{"D", c.directEdit}, {"Id", id}});
        bool shown = false;
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
            shown = true;
            EXPECT_EQ(kart.Mode(), c.mode);
            EXPECT_EQ(kart.caption().rfind(c.captionStart, 0), 0u) << kart.caption();
            EXPECT_EQ(kart.btnEditKart->visible(), c.editButton);
            // The Cancel button has the focus unless the card opens in editing, where the user is
            // meant to type at once.
            EXPECT_EQ(kart.activeControl() == kart.BtnCancel1, c.mode != 1);
            if (c.mode == 0) {
                // F4 switches to editing.
                kart.pressKey(vk::F4, shift::None);
                EXPECT_EQ(kart.Mode(), 1);
                EXPECT_EQ(kart.caption().rfind("Редактирование записи. ", 0), 0u);
            }
        }).result(mr::Cancel);
        EditAnyTableRecord("DISCOUNTLIST", id, 1, 1, c.viewOnly);
        EXPECT_TRUE(shown);
    }
}

TEST_F(AnyTableRecordsTest, TheCardIsAsTallAsItsFieldsUpToTheScreenAndCentred) {
    struct Case {
        int screenHeight;
        int height, top;
    };
    // At 96 dpi the first card is 250 + 59 = 309 high, so its top is (1080 - 309) / 2 = 385.5. On
    // the screen of 150 the height is cut to 50 and the top is (150 - 50) / 2 = 50.
    const Case cases[] = {
        {1080, 250 + app().scaleByDpi(59), 386},  // three fields: the least height; 385.5 rounds to even
        {150, 50, 50},                            // the fields scroll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        app().setScreen({1920, c.screenHeight, 96});
        auto* kart = app().createForm<TfrmAnyTableSprKart>("");
        kart->TableName = "DISCOUNTLIST";
        kart->IdTypeSpr = id;
        kart->RecordId = 1;
        kart->SourceId = 1;
        kart->BeforeFormShow();
        EXPECT_EQ(kart->height(), c.height);
        EXPECT_EQ(kart->top(), c.top);
        kart->free();
    }
    // The screen belongs to the application object, so the default one is put back for the tests
    // that follow.
    app().setScreen({});
}

// One card object serves two definitions in turn, as a kept card does. Its place must be stored
// under the definition it leaves and read for the one it enters.
TEST_F(AnyTableRecordsTest, TheCardKeepsItsPlacePerDefinitionForTheLoggedInUser) {
    struct LayoutUser : TLayoutUser {
        std::string Dir;
        int LayoutUserId() const override { return 1; }
        std::string LayoutProfilePath() const override { return Dir; }
    } logged;
    logged.Dir = dir.path().string();
    // A global pointer to a local object; it has to be cleared before the test returns.
    FormLayoutDefaultUser = &logged;
    const int units = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'EDLIST'"));
    auto* kart = app().createForm<TfrmAnyTableSprKart>("");
    // Prepares the card without showing it. BeforeFormShow is the point where the bounds set for
    // the previous definition are put away and those of the next one applied.
    auto open = [&](int Definition, const char* Table) {
        kart->TableName = Table;
        kart->IdTypeSpr = Definition;
        kart->RecordId = 0;
        kart->SourceId = 0;
        kart->BeforeFormShow();
        return std::vector<int>{kart->left(), kart->top(), kart->width(), kart->height()};
    };
    open(id, "DISCOUNTLIST");
    kart->setBounds(20, 30, 500, 400);
    // EDLIST has no stored place yet, so it must not take over the bounds just given to the other
    // definition.
    EXPECT_NE(open(units, "EDLIST"), (std::vector<int>{20, 30, 500, 400}));
    kart->setBounds(40, 50, 600, 300);
    EXPECT_EQ(open(id, "DISCOUNTLIST"), (std::vector<int>{20, 30, 500, 400}));
    EXPECT_EQ(open(units, "EDLIST"), (std::vector<int>{40, 50, 600, 300}));
    kart->free();
    FormLayoutDefaultUser = nullptr;
}

TEST_F(AnyTableRecordsTest, ASavedRecordGoesToTheExchangeFileWhenItsDefinitionSaysSo) {
    shop.PathToWriteDocInTXT = dir.path().string() + "/";
    // The bracketed part of the pattern is replaced by the table's name.
    shop.FormulaTXTFileName = "[TABLENAME].txt";
    // The save without the flag comes first. Both saves succeed, so the single header counted
    // below can only come from the second.
    for (const int flag : {0, 1}) {
        SCOPED_TRACE(flag);
        exec("UPDATE DefineSprInAnyTable SET WriteToFileWhenEdit = :F WHERE Id = :Id", {{"F", flag}, {"Id", id}});
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
            dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"))->setText(flag ? "В файл" : "Не в файл");
            EXPECT_TRUE(kart.BtnOkClick());
        });
        EditAnyTableRecord("DISCOUNTLIST", id, 1, 1, false);
    }
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".txt" || e.path().extension() == ".TXT") {
            std::ifstream in(e.path());
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
    // One line: the save of the definition without the flag wrote none.
    size_t lines = 0;
    // Counts the record headers; the search resumes one character after each hit, so two saves
    // would give 2.
    for (size_t p = text.find("<TABLENAME=DISCOUNTLIST;UNIQUEKEY=ID>;"); p != std::string::npos;
         p = text.find("<TABLENAME=DISCOUNTLIST;UNIQUEKEY=ID>;", p + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_NE(text.find("DISCOUNTLIST.ID=1;"), std::string::npos) << text;

    // A field kept in an addition table sends that table's row after the record.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "CREATE TABLE DISCOUNTLISTADD (Id INTEGER NOT NULL PRIMARY KEY, "
                                                "KX_NOTE VARCHAR(20))"));
    // A user field whose AdditionTableName sends its value to the table just created. The card
    // names the control after the field, here E_KX_NOTE.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
         "AdditionTableName, IsVisible, PageNumber, Nomer, Status, IsVirtual) VALUES (99501, 'ANYTABLE', :T, "
         "'KX_NOTE', 'Примечание', 0, '20', 'DISCOUNTLISTADD', 1, 1, 99, 0, 0)",
         {{"T", id}});
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        dynamic_cast<Control*>(kart.sbFields->findComponent("E_KX_NOTE"))->setText("Отдельно");
        EXPECT_TRUE(kart.BtnOkClick());
    });
    // The definition still has the flag set by the last turn of the loop, so this save is written
    // out too.
    EditAnyTableRecord("DISCOUNTLIST", id, 1, 1, false);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".txt" || e.path().extension() == ".TXT") {
            std::ifstream in(e.path());
            const std::string all((std::istreambuf_iterator<char>(in)), {});
            // Keeps the text that mentions the addition table, whichever file it went to.
            if (all.find("DISCOUNTLISTADD") != std::string::npos) text = all;
        }
    EXPECT_NE(text.find("<TABLENAME=DISCOUNTLISTADD;UNIQUEKEY=ID>;"), std::string::npos) << text;
    // The exchange file is in the Windows Cyrillic code page.
    EXPECT_NE(text.find("DISCOUNTLISTADD.KX_NOTE=" + qx::os::utf8ToCp1251("Отдельно") + ";"), std::string::npos);
    exec("DELETE FROM DefineSprFields WHERE Id = 99501");
}

// A key released on the card reaches the picture page of its user fields.
TEST_F(AnyTableRecordsTest, AKeyReleasedOnTheCardReachesItsPicturePage) {
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, IsVisible, "
         "PageNumber, Nomer, Status, IsVirtual) VALUES (99502, 'ANYTABLE', :T, 'KX_PIC', 'Снимок', 8, 1, 2, 99, 0, 1)",
         {{"T", id}});
    // The picture field is put on page 2, so the definition needs two pages.
    exec("UPDATE DefineSprInAnyTable SET INTERFACEVALUES = 'PAGECOUNT=2' WHERE Id = :Id", {{"Id", id}});
    bool shown = false;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* memo = dynamic_cast<TcsPanelEditMemo*>(kart.sbFields->findComponent("P_KX_PIC"));
        ASSERT_TRUE(memo && memo->Viewer);
        // An ASSERT inside the lambda leaves only the lambda. Setting the flag after it lets the
        // check outside notice that the script stopped early.
        shown = true;
        memo->Viewer->Magnifier = true;
        // Set to a known value first, so the zoom cursor can only be the effect of the key
        // released below.
        memo->Viewer->ImageCursor = ViewerCursor::Default;
        // Page indexes count from 0, so this is the field's page 2.
        kart.Controls->PageControl->setActivePageIndex(1);
        kart.dispatchKeyUp(vk::Control, shift::None);
        EXPECT_EQ(memo->Viewer->ImageCursor, ViewerCursor::ZoomPlus);
        f.setModalResult(mr::Cancel);
    });
    ViewAnyTableRecord("DISCOUNTLIST", id, 1);
    EXPECT_TRUE(shown);
    exec("DELETE FROM DefineSprFields WHERE Id = 99502");
    exec("UPDATE DefineSprInAnyTable SET INTERFACEVALUES = NULL WHERE Id = :Id", {{"Id", id}});
}

TEST_F(AnyTableRecordsTest, OnlyOnesOwnLockIsRemovedWithoutTheAdministratorsRight) {
    Workstation other("OTHER2", db->params());
    ASSERT_TRUE(shop.LockDoc("DISCOUNTLIST", 1, false, 0));
    EXPECT_TRUE(UnlockAnyTableRecord(shop, "DISCOUNTLIST", 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord"), 0);

    ASSERT_TRUE(other.shop.LockDoc("DISCOUNTLIST", 2, false, 0));
    // The fixture's user does not hold the administrator's right, so another user's lock is
    // refused and its row must still be there.
    EXPECT_FALSE(UnlockAnyTableRecord(shop, "DISCOUNTLIST", 2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord WHERE IdRecord = 2"), 1);
    other.shop.UnLockDoc("DISCOUNTLIST", 2);
}

// The arguments after the record id are the status the caller believes it has and the status
// wanted. The first is compared with the database, so a list that was read some time ago cannot
// overwrite a newer change.
TEST_F(AnyTableRecordsTest, StatusChangesCheckTheStatusInTheDatabase) {
    std::string reason;
    EXPECT_TRUE(ChangeAnyTableRecordStatus(shop, "DISCOUNTLIST", 1, 0, -1, reason)) << reason;
    EXPECT_EQ(status(1), -1);
    // The list still shows 0, another workstation closed it meanwhile.
    EXPECT_FALSE(ChangeAnyTableRecordStatus(shop, "DISCOUNTLIST", 1, 0, -1, reason));
    EXPECT_EQ(reason, "Статус записи, вероятно, изменен на другой рабочей станции");
    // Here the believed status is right but equals the wanted one, which gets its own message
    // rather than the one about another workstation.
    EXPECT_FALSE(ChangeAnyTableRecordStatus(shop, "DISCOUNTLIST", 3, -1, -1, reason));
    EXPECT_EQ(reason, "Запись уже в статусе Закрыт");
    EXPECT_FALSE(ChangeAnyTableRecordStatus(shop, "DISCOUNTLIST", 99, 0, -1, reason));
    EXPECT_EQ(reason, "Запись не найдена в базе данных  (Возможно удалена с другой рабочей станции)");
}

TEST_F(AnyTableRecordsTest, ScannedCodesFilterByIdOrSearch) {
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    list->BarCodeEvent("1");
    EXPECT_EQ(list->qSpr.recordCount(), 1) << list->qSpr.SqlText();
    EXPECT_EQ(list->caption(), "Справочник. Скидки в документах Фильтр: Id = 1");
    // None of these is a positive whole number and none is long enough to be searched for, so the
    // filter on Id = 1 stays and the count is still one.
    list->BarCodeEvent("0");
    list->BarCodeEvent("-5");
    list->BarCodeEvent("1 OR 1");
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    // A long code is searched for as text.
    list->BarCodeEvent("1 OR 1=1");
    EXPECT_EQ(list->qSpr.recordCount(), 0);
    // A word works as a code too: it is searched for in the names and leads to record 2.
    list->BarCodeEvent("Чистовая");
    EXPECT_EQ(list->qSpr.recordCount(), 1);
    EXPECT_EQ(list->CurrentId(), 2);
    list->close();
}

TEST_F(AnyTableRecordsTest, PacketDeletionGoesOnPastAFailureAndCountsBoth) {
    Workstation other("OTHER3", db->params());
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (4, 0, 'Четвертая', 1, 1)");
    // The list has read its rows before the lock is taken and the marks are set, so the packet
    // works from what the user would see.
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    std::vector<MessageRequest> shown;
    MessageHandler fixture = SetMessageHandler([&](const MessageRequest& r) {
        shown.push_back(r);
        return 1;  // "Да" to the question
    });
    // Nothing marked: the command says what it is for and deletes nothing.
    list->itemPacketDelDocClick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Режим предназначен для пакетного удаления. Не найдено отмеченных записей");
    // Drops the first message, so that the indexes below refer only to the question and the
    // summary.
    shown.clear();
    ASSERT_TRUE(other.shop.LockDoc("DISCOUNTLIST", 2, false, 0));
    for (int each : {1, 2, 4}) list->InsertRecord->MarkRecord(each);
    // Has to exist before the command runs, because the wait window's texts are seen only while
    // they are painted.
    const qx::test::RepaintRecorder seen;
    // The counter is painted before each attempt. Record 4 shows 1 and 0; after it goes, the
    // locked record 2 shows 2 and 1; that one fails, so record 1 shows 3 and 1. The last deletion
    // appears only in the summary, as 3 and 2.
    list->itemPacketDelDocClick();
    // The wait window counts as it goes, from the last marked record.
    for (const char* line : {"Удаление записей. Обработано: 1 Удалено: 0", "Удаление записей. Обработано: 2 Удалено: 1",
                             "Удаление записей. Обработано: 3 Удалено: 1"})
        EXPECT_TRUE(seen.Saw(line)) << line;
    other.shop.UnLockDoc("DISCOUNTLIST", 2);
    SetMessageHandler(fixture);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Внимание!!! Предпринимается попытка удалить 3 записей.\nУдалять? ");
    EXPECT_EQ(shown[1].caption, "Пакетное удаление записей");
    EXPECT_EQ(shown[1].text, "Обработано: 3 Удалено: 2\nОшибки при удалении записей: \nId = 2: Запись заблокирована");
    EXPECT_FALSE(exists(1));
    EXPECT_TRUE(exists(2));
    EXPECT_FALSE(exists(4));
    // Only the record that stayed keeps its mark.
    EXPECT_EQ(list->InsertRecord->Marks(), std::vector<std::string>{"2"});
    EXPECT_TRUE(list->Modified);
    list->close();
}

TEST_F(AnyTableRecordsTest, APostedDocumentIsNeitherEditedNorDeletedFromTheListAndPacketDeletionWaitsForMarks) {
    exec("UPDATE DefineSprInAnyTable SET IsStatusAsDocument = 1 WHERE Id = :Id", {{"Id", id}});
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    // The open list keeps what it read from the definition, so the flag is put back at once,
    // before an assertion can end the test and leave it set.
    exec("UPDATE DefineSprInAnyTable SET IsStatusAsDocument = 0 WHERE Id = :Id", {{"Id", id}});
    ASSERT_TRUE(list);
    // Row 2 has status 1, which counts as posted under this flag. Going back to row 1 checks that
    // the buttons are enabled again and do not just stay off.
    for (auto [row, editable] : {std::pair{1, true}, {2, false}, {1, true}}) {
        ASSERT_TRUE(list->qSpr.locate("DISCOUNTLIST_ID", qx::db::Value(row)));
        EXPECT_EQ(list->btnEdit->enabled(), editable) << row;
        EXPECT_EQ(list->btnDelete->enabled(), editable) << row;
    }
    EXPECT_EQ(list->itemPacketDelDoc->shortCut(), textToShortCut("Ctrl+Del"));
    EXPECT_FALSE(list->itemPacketDelDoc->enabled());
    list->InsertRecord->MarkRecord(1);
    // The menu works out its items when it opens, so the mark alone does not enable the command.
    list->ppp->popup(0, 0);
    EXPECT_TRUE(list->itemPacketDelDoc->enabled());
    EXPECT_EQ(list->itemSearchById->shortCut(), textToShortCut("Ctrl+F7"));
    list->close();
}

TEST_F(AnyTableRecordsTest, StatusChangeTakesTheCurrentOrTheMarkedRecords) {
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (4, 0, 'Четвертая', 1, 1)");
    struct Case {
        const char* name;
        int answer;  // 1 "Текущий", 2 "Отмеченные", 3 "Отмена"
        std::vector<int> marks;
        // Record 3 is closed from the start, so its -1 is no sign of a change; the cases differ in
        // records 1 and 4.
        std::vector<int64_t> statuses;  // of 1, 2, 3, 4 afterwards
        std::string errors;
    };
    const Case cases[] = {
        {"the current one only", 1, {1, 4}, {-1, 1, -1, 0}, ""},
        {"the marked ones", 2, {1, 4}, {-1, 1, -1, -1}, ""},
        {"cancelled", 3, {1, 4}, {0, 1, -1, 0}, ""},
        // The closed record is not shown in this list; it stays as it was.
        {"a marked record outside the list", 2, {1, 3}, {-1, 1, -1, 0}, " Запись не найдена текущем массиве записей"},
    };
    for (const Case& c : cases) {
        // The previous case may have closed these two, and the loop does not run SetUp again.
        exec("UPDATE DISCOUNTLIST SET Status = 0 WHERE Id IN (1, 4)");
        TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
        ASSERT_TRUE(list);
        // Makes record 1 the current one, which is what the answer 1 acts on even though record 4
        // is marked as well.
        ASSERT_TRUE(list->qSpr.locate("DISCOUNTLIST_ID", qx::db::Value(1))) << c.name;
        for (int each : c.marks) list->InsertRecord->MarkRecord(each);
        std::vector<MessageRequest> shown;
        MessageHandler fixture = SetMessageHandler([&](const MessageRequest& r) {
            shown.push_back(r);
            return c.answer;
        });
        const qx::test::RepaintRecorder seen;
        list->itemStatusClick();
        SetMessageHandler(fixture);
        // Both marked records are counted, including the one the list does not show: a record that
        // fails is still one that was handled.
        if (c.answer == 2) {
            EXPECT_TRUE(seen.Saw("Изменение статуса: 2")) << c.name;
        }
        std::vector<int64_t> statuses;
        for (int each : {1, 2, 3, 4}) statuses.push_back(status(each));
        EXPECT_EQ(statuses, c.statuses) << c.name;
        ASSERT_FALSE(shown.empty()) << c.name;
        EXPECT_EQ(shown[0].caption, "Изменение статуса на <Закрыт>") << c.name;
        if (c.errors.empty()) {
            EXPECT_EQ(shown.size(), 1u) << c.name;
        } else {
            ASSERT_EQ(shown.size(), 2u) << c.name;
            EXPECT_EQ(shown[1].caption, "Ошибки при изменение статуса на Закрыт") << c.name;
            EXPECT_EQ(shown[1].text, c.errors) << c.name;
        }
        list->close();
        // Clears the application's forms, so the next case opens its list anew and without these
        // marks.
        app().reset();
    }
}

TEST_F(AnyTableRecordsTest, TheAfterSaveScriptRunsAfterTheCommitAndSeesTheWrittenId) {
    ASSERT_TRUE(CommonQuery(MainConnectionName,
                            "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text) "
                            "MATCHING (Id)",
                            {{"Id", qx::db::Value(77)},
                             {"Name", qx::db::Value(std::string("AfterSave"))},
                             {"Text", qx::db::Value(std::string("var Result: Integer; begin Result := 1; end."))}}));
    // A local object, so the shop's pointer to it is reset as soon as the card has closed.
    TcsScripter scripter;
    scripter.DatabaseName = MainConnectionName;
    shop.Scripter = &scripter;
    // Set to 0 first, so that the new record's id found there afterwards must come from this save.
    ReportVariables().Set("IDSPR", ::Variant(0));
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"))->setText("Со скриптом");
        kart.BtnOkClick();
    });
    int created = 0;
    // The last argument is the id of the stored script to run after saving.
    InsertAnyTableRecord("DISCOUNTLIST", id, created, 77);
    shop.Scripter = nullptr;
    ASSERT_GT(created, 3);
    EXPECT_EQ(ReportVariables().Get("IDSPR").asIntOr(0), created);
    // The engine is found under the script's name in upper case. Its Result variable keeps the
    // value 1, which proves the script ran to its end.
    ASSERT_TRUE(scripter.Engine("AFTERSAVE"));
    EXPECT_EQ(scripter.Engine("AFTERSAVE")->variable("Result").toInt(), 1);

    // A cancelled card runs nothing.
    ReportVariables().Set("IDSPR", ::Variant(0));
    // IDSPR was set back to 0 above; if it is still 0 after the cancelled card, neither the id nor
    // the script was handled.
    app().responder().whenShown("TfrmAnyTableSprKart").result(mr::Cancel);
    shop.Scripter = &scripter;
    int none = 0;
    InsertAnyTableRecord("DISCOUNTLIST", id, none, 77);
    shop.Scripter = nullptr;
    EXPECT_EQ(ReportVariables().Get("IDSPR").asIntOr(0), 0);
}

TEST_F(AnyTableRecordsTest, TheCallersRowFollowsTheEditedNewOrCopiedRecord) {
    exec("INSERT INTO EDLIST (Id, Name) VALUES (1, 'шт')");
    // Stands for the caller's grid data. The columns show the ways a value gets in: with the
    // table's prefix, by its bare field name, from a related table and from the values the card
    // returned.
    qx::db::ClientDataSet rows;
    rows.addFieldDef("DISCOUNTLIST_ID", qx::db::FieldType::Integer);
    rows.addFieldDef("DISCOUNTLIST_NAME", qx::db::FieldType::String, 60);
    rows.addFieldDef("DISCOUNTLIST_STATUS", qx::db::FieldType::Integer);
    rows.addFieldDef("PERCENTSKID", qx::db::FieldType::Float);
    rows.addFieldDef("EDLIST_NAME", qx::db::FieldType::String, 20);
    rows.addFieldDef("NOTE", qx::db::FieldType::String, 20);
    rows.createDataSet();
    // Name and percent are out of date on purpose: the update must replace them with "Открытая"
    // and 5.
    rows.appendRecord({qx::db::Value(1), qx::db::Value("старое"), qx::db::Value(0), qx::db::Value(0.0), qx::db::Value::null(),
                       qx::db::Value::null()});
    rows.appendRecord({qx::db::Value(3), qx::db::Value("Закрытая"), qx::db::Value(-1), qx::db::Value(10.0),
                       qx::db::Value::null(), qx::db::Value::null()});
    TAnyTableCaller caller;
    caller.DataSet = &rows;
    caller.FieldPrefix = "DISCOUNTLIST_";
    caller.RelatedTables = {"edlist"};
    caller.ReturnedValues = {"NOTE=из карточки"};
    auto text = [&](const char* f) { return Trim(rows.fieldByName(f).asString()); };

    // Edited: the row standing elsewhere is found and rewritten in place.
    rows.first();
    rows.next();
    ASSERT_TRUE(UpdateAnyTableCallerRow(shop, "DISCOUNTLIST", 1, 1, caller));
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.fieldByName("DISCOUNTLIST_ID").asInteger(), 1);
    EXPECT_EQ(text("DISCOUNTLIST_NAME"), "Открытая");
    EXPECT_DOUBLE_EQ(rows.fieldByName("PERCENTSKID").asFloat(), 5);
    EXPECT_EQ(text("EDLIST_NAME"), "шт");
    EXPECT_EQ(text("NOTE"), "из карточки");

    // A copy of the closed record 3 written as 5: a row of its own, open.
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (5, -1, 'Копия', 2, 10)");
    // The written id 5 differs from the source id 3, so a row is added; with equal ids the
    // existing row would be rewritten. The status shown is 0 although the stored one is -1.
    ASSERT_TRUE(UpdateAnyTableCallerRow(shop, "DISCOUNTLIST", 5, 3, caller));
    EXPECT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.fieldByName("DISCOUNTLIST_ID").asInteger(), 5);
    EXPECT_EQ(rows.fieldByName("DISCOUNTLIST_STATUS").asInteger(), 0);
    // No unit of that id: nothing of it comes in.
    EXPECT_EQ(text("EDLIST_NAME"), "");

    // A record that is gone leaves the rows as they are and says so.
    boxes.clear();
    EXPECT_FALSE(UpdateAnyTableCallerRow(shop, "DISCOUNTLIST", 99, 0, caller));
    EXPECT_EQ(rows.recordCount(), 3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при редактировании справочника");

    // Through the card: a new record appears in the caller's rows.
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"))->setText("Новая из списка");
        kart.BtnOkClick();
    });
    // These values are copied into the row, so the old NOTE must not be carried into the next
    // record.
    caller.ReturnedValues.clear();
    // Zero for both the record and its source asks for a new, empty card.
    EditAnyTableRecordFor(caller, "DISCOUNTLIST", id, 0, 0);
    EXPECT_EQ(rows.recordCount(), 4);
    EXPECT_EQ(text("DISCOUNTLIST_NAME"), "Новая из списка");
    EXPECT_EQ(rows.fieldByName("DISCOUNTLIST_ID").asInteger(), LastAnyTableRecordId);
}

// The three commands build on each other: the inserted row stays current, so the next command
// edits it and the last one copies it.
TEST_F(AnyTableRecordsTest, TheListsCardCommandsFillTheListsOwnRow) {
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    // Taken once; the expected counts are relative to this number and not to the previous case.
    const int before = list->qSpr.recordCount();
    struct Case {
        const char* name;
        std::function<void()> command;
        const char* typed;
        int added;  // rows more than before
    };
    // The opener's parameters are script constants while a card of the list is up.
    list->Model.Params = {"IDCLIENT=15", "REGIME=Список"};
    const Case cases[] = {
        {"insert: the new row without a re-query", [&] { list->navBtnInsert(); }, "Из списка", 1},
        {"edit: the row in place", [&] { list->navBtnEdit(); }, "Правка из списка", 1},
        {"copy: a row of its own", [&] { list->navBtnCopy(); }, "Копия из списка", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
            auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
            dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"))->setText(c.typed);
            EXPECT_EQ(shop.GetConst("IDCLIENT").asString(), "15");
            // The name was given as REGIME, so constants are found in either letter case.
            EXPECT_EQ(shop.GetConst("Regime").asString(), "Список");
            EXPECT_TRUE(kart.BtnOkClick());
        });
        c.command();
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
        // The constants exist only while the card is up; left in place they would leak into
        // scripts run later.
        EXPECT_TRUE(shop.GetConst("IDCLIENT").isEmpty());
        EXPECT_TRUE(shop.GetConst("REGIME").isEmpty());
        EXPECT_EQ(list->qSpr.recordCount(), before + c.added);
        EXPECT_EQ(Trim(list->qSpr.fieldByName("DISCOUNTLIST_NAME").asString()), c.typed);
        EXPECT_EQ(list->CurrentId(), LastAnyTableRecordId);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DISCOUNTLIST WHERE Name = :N", {{"N", std::string(c.typed)}}), 1);
    }
    // Three seeded records plus the inserted one and its copy; the edit adds none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM DISCOUNTLIST"), 5);
    list->close();
}

TEST_F(AnyTableRecordsTest, TheUnitsCardMakesTheGoodsServiceReadItsPieceUnitsAgain) {
    const int units = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'EDLIST'"));
    exec("UPDATE DefineSprInAnyTable SET IdTreeTask = 7 WHERE Id = :Id", {{"Id", units}});
    exec("INSERT INTO EDLIST (Id, Name, IsWeight) VALUES (1, 'шт', 0)");
    int forgotten = 0;
    // The hook tells the goods service to drop its piece units. Here it only counts the calls.
    AnyTableCacheHooks().ForgetPieceUnits = [&] { ++forgotten; };
    // Another table's card leaves the units as read.
    app().responder().whenShown("TfrmAnyTableSprKart").result(mr::Cancel);
    ViewAnyTableRecord("DISCOUNTLIST", id, 1);
    EXPECT_EQ(forgotten, 0);
    // The units' card forgets them when it is drawn and when a unit is saved.
    int whenShown = -1;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        whenShown = forgotten;
        EXPECT_TRUE(dynamic_cast<TfrmAnyTableSprKart&>(f).BtnOkClick()) << (boxes.empty() ? "" : boxes.back());
    });
    EditAnyTableRecord("EDLIST", units, 1, 0, false);
    EXPECT_EQ(whenShown, 1);
    // One call when the card was drawn and one when the unit was saved.
    EXPECT_EQ(forgotten, 2);
    // The hook refers to a local counter, so it must not outlive the test.
    AnyTableCacheHooks() = {};
}

TEST_F(AnyTableRecordsTest, ADeletedRecordLeavesTheListAndItsMarksInPlace) {
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (4, 0, 'Четвёртая', 1, 1)");
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (5, 0, 'Пятая', 1, 2)");
    TfrmAnyTableSprList* list = ShowAnyTableSprList(id);
    ASSERT_TRUE(list);
    const int before = list->qSpr.recordCount();
    ASSERT_GE(before, 3);
    // A record another workstation adds meanwhile does not come in: the
    // list is not read again.
    exec("INSERT INTO DISCOUNTLIST (Id, Status, Name, NPrice, PercentSkid) VALUES (50, 0, 'Чужая', 1, 1)");
    // A row from the middle is used, so there is a row after it that can take its place.
    list->qSpr.setRecNo(2);
    const int deleted = list->CurrentId();
    list->InsertRecord->MarkRecord(deleted);
    list->qSpr.setRecNo(3);
    // Remembered before the deletion: the record now in row 3 must be the current one in row 2
    // afterwards.
    const int next = list->CurrentId();
    list->qSpr.setRecNo(2);
    list->navBtnDelete();  // the question answered with its first button
    EXPECT_FALSE(exists(deleted));
    EXPECT_FALSE(list->InsertRecord->IsMarked(deleted));
    EXPECT_EQ(list->qSpr.recordCount(), before - 1);
    EXPECT_EQ(list->qSpr.recNo(), 2);
    EXPECT_EQ(list->CurrentId(), next);
    EXPECT_FALSE(list->qSpr.locate("DISCOUNTLIST_ID", qx::db::Value(50)));
    // The last row deleted: the new last row is current.
    list->qSpr.last();
    // No row follows the last one, so the position has to step back: with two rows gone it is
    // before - 2.
    list->navBtnDelete();
    EXPECT_EQ(list->qSpr.recordCount(), before - 2);
    EXPECT_EQ(list->qSpr.recNo(), before - 2);
    list->close();
}

TEST_F(AnyTableRecordsTest, TheCardReturnsTheChosenTextsAndColumnsAndIsKeptForTheNextOpening) {
    const int def = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'DEFINEENUMERATOROUDT'"));
    ASSERT_GT(def, 0);
    exec("UPDATE DefineSprInAnyTable SET IdTreeTask = 7 WHERE Id = :Id", {{"Id", def}});
    exec("DELETE FROM DEFINEENUMERATOROUDT");
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (901, 'SK9', 'Склад 9', 0) MATCHING (Id)");
    qx::db::ClientDataSet rows;
    rows.addFieldDef("ID", qx::db::FieldType::Integer);
    rows.addFieldDef("IDDEFINEENUMERATOR", qx::db::FieldType::Integer);
    rows.addFieldDef("OPERCODE", qx::db::FieldType::String, 20);
    rows.createDataSet();
    TAnyTableCaller caller;
    // The three lists do different work. PresetValues fills a field without the user; ResultTexts
    // asks for the text shown for the chosen object; ResultValues takes its Code column and
    // returns it under the caller's name OPERCODE.
    caller.DataSet = &rows;
    caller.PresetValues = {"IDDEFINEENUMERATOR=4"};
    caller.ResultTexts = {"IDTYPEOPER"};
    caller.ResultValues = {"OperCode=IdTypeOper.Code"};
    // Only the addresses of the cards are kept, to tell whether two openings used the same object.
    Form* first = nullptr;
    Form* nested = nullptr;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        first = &f;
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* object = dynamic_cast<TcsPanelCode*>(kart.Controls->FieldControls.ControlOf("IDTYPEOPER"));
        ASSERT_NE(object, nullptr);
        object->SetIdValue(901);
        // A second card asked for while this one is on screen is one of its own.
        app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& g) { nested = &g; }).result(mr::Cancel);
        ViewAnyTableRecord("DISCOUNTLIST", id, 1);
        EXPECT_TRUE(kart.BtnOkClick()) << (boxes.empty() ? std::string() : boxes.back());
    });
    EditAnyTableRecordFor(caller, "DEFINEENUMERATOROUDT", def, 0, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(nested, nullptr);
    // A kept card that is in use cannot be handed out again, since that would overwrite the values
    // being edited.
    EXPECT_NE(nested, first);
    EXPECT_EQ(caller.ReturnedValues, (std::vector<std::string>{"IDTYPEOPER=Склад 9", "OPERCODE=SK9"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM DEFINEENUMERATOROUDT WHERE IdDefineEnumerator = 4 AND IdTypeOper = 901"), 1);
    // The data set had no rows, so the new record has to bring its row along, with the preset
    // value and the returned code in it.
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(Trim(rows.fieldByName("OPERCODE").asString()), "SK9");
    EXPECT_EQ(rows.fieldByName("IDDEFINEENUMERATOR").asInteger(), 4);

    // The same table again: the same card, its returned values fresh.
    Form* second = nullptr;
    app().responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) { second = &f; }).result(mr::Cancel);
    caller.ReturnedValues.clear();
    EditAnyTableRecordFor(caller, "DEFINEENUMERATOROUDT", def, LastAnyTableRecordId, LastAnyTableRecordId);
    EXPECT_EQ(second, first);
    // The second opening is cancelled. A kept card that did not clear its earlier results would
    // hand them over here.
    EXPECT_TRUE(caller.ReturnedValues.empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM EditedRecord"), 0);
    exec("DELETE FROM DEFINEENUMERATOROUDT");
    exec("DELETE FROM Type_oper WHERE Id = 901");
}

TEST_F(AnyTableRecordsTest, AFieldOverAUserTableGetsThatTablesPanelWhoseParentFilterSurvivesItsRebuild) {
    InstallPickLists();
    const int def = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'BA_TYPEOPERS'"));
    const int entities = int(count("SELECT Id FROM DefineSprInAnyTable WHERE TableName = 'BA_ENTITIES'"));
    ASSERT_GT(def, 0);
    ASSERT_GT(entities, 0);
    // The table's own filter, which has to stay in force next to the one that comes from the
    // parent field.
    exec("UPDATE DefineSprInAnyTable SET FilterText = 'Status >= 0' WHERE Id = :Id", {{"Id", entities}});
    // The sections offered depend on the chosen object.
    exec("UPDATE DefineSprFields SET ParentFieldSpr = 'IDTYPEOPER', RelationFieldForParent = 'ISSTOCK' WHERE "
         "TableName = 'ANYTABLE' AND IdTypeSpr = :Id AND Upper(FieldName) = 'IDENTITY'",
         {{"Id", def}});
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Status) VALUES (901, 'SK9', 'Склад 9', 0) MATCHING (Id)");
    auto* kart = app().createForm<TfrmAnyTableSprKart>("");
    kart->TableName = "BA_TYPEOPERS";
    kart->IdTypeSpr = def;
    // Builds the fields without showing the card, which is enough to look at the panels.
    kart->BeforeFormShow();
    auto* section = dynamic_cast<TcsAnyTablePanelCode*>(kart->Controls->FieldControls.ControlOf("IDENTITY"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->IdTypeSpr(), entities);
    EXPECT_EQ(section->TableName, "BA_ENTITIES");
    EXPECT_EQ(section->FilterText(), "Status >= 0");
    auto* object = dynamic_cast<TcsPanelCode*>(kart->Controls->FieldControls.ControlOf("IDTYPEOPER"));
    ASSERT_NE(object, nullptr);
    // Choosing the object, reporting the change and preparing the pick are separate steps. The
    // chosen id 901 reaches the section's additional filter through them, in this order.
    object->SetIdValue(901);
    kart->Controls->FieldValueChanged(object);
    kart->Controls->ParentFilterBeforePick(section);
    EXPECT_NE(section->AddFilterText().find("901"), std::string::npos) << section->AddFilterText();
    // The panel keeps its own filter and the parent's apart and joins them when asked, so a new
    // parent value replaces only its own part.
    EXPECT_EQ(section->FilterText(), ComposeAnyTableFilter("Status >= 0", section->AddFilterText()));
    kart->free();
    // The parent link and the filter live in the shared definitions, so they are taken out again
    // for the tests that follow.
    exec("UPDATE DefineSprFields SET ParentFieldSpr = NULL, RelationFieldForParent = NULL WHERE TableName = 'ANYTABLE' "
         "AND IdTypeSpr = :Id AND Upper(FieldName) = 'IDENTITY'",
         {{"Id", def}});
    exec("UPDATE DefineSprInAnyTable SET FilterText = NULL WHERE Id = :Id", {{"Id", entities}});
    exec("DELETE FROM Type_oper WHERE Id = 901");
}

} // namespace
