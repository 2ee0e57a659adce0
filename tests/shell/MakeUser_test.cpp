// The accounts window with its account card: what the card's pickers show
// of a row and what a choice in them writes.

#include "shell/MakeUser.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/MessageLog.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/Printing.h"
#include "shell/EditUser.h"
#include "shell/SectionDispatcher.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/csPanelCode.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/PopupClick.h"
#include "support/ReportPages.h"
#include "support/TempDir.h"
#include "core/report/ReportPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <filesystem>

using namespace qx::ui;
using qx::db::Value;

namespace {

// Each test starts from the same accounts: groups 10 and 11, Анна (20) in group 10 with branch 1,
// and Борис (21) in no group. The window is open on Анна's row, the one EditAccount works on.
class MakeUserTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        // The deletes come first, so the fixed ids below can be inserted again whatever accounts
        // and branches an earlier test left behind.
        for (const char* sql :
             {"DELETE FROM Users WHERE Id > 1", "DELETE FROM FilialList",
              "INSERT INTO FilialList (Id, Name) VALUES (1, 'Альфа')",
              "INSERT INTO FilialList (Id, Name) VALUES (2, 'Бета')",
              "INSERT INTO FilialList (Id, Name) VALUES (3, 'Гамма')",
              "INSERT INTO Users (Id, UserName, IsGroup, IdUserGroup) VALUES (10, 'Кассиры', 1, 0)",
              "INSERT INTO Users (Id, UserName, IsGroup, IdUserGroup) VALUES (11, 'Склад', 1, 0)",
              "INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup, ListIdFilial) VALUES "
              "(20, 'Анна', 'ANNA', 0, 10, ',1,')",
              "INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup) VALUES (21, 'Борис', 'BOR', 0, 0)"})
            ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        admin.DataBaseName = MainConnectionName;
        // Grants code 379 under key 3 and leaves out 36513, whose absence
        // TheConfigurationsReferenceNeedsItsRight checks first.
        admin.Rights.SetText("3=,379,\r\n");
        window = makeForm<TfrmMakeUser>(nullptr, admin);
        window->show();
        ASSERT_TRUE(window->qUsers.locate("ID", Value(20)));
    }
    void TearDown() override {
        window.reset();
        app().reset();
    }
    // A NULL column comes back as an empty string, so a test that expects "" accepts either of the
    // two.
    static std::string text(const std::string& sql) {
        const Value v = SelectOneValue(MainConnectionName, sql);
        return v.isNull() ? std::string() : v.asString();
    }
    // The cast is to a reference, so a form of another class throws std::bad_cast instead of
    // giving the script a null pointer.
    static TfrmEditUser& card(Form& f) { return dynamic_cast<TfrmEditUser&>(f); }

    // Declared before the window, so it is destroyed after the window that was made from it.
    TUser admin;
    qx::ui::FormPtr<TfrmMakeUser> window;
    MessageLog log;
};

TEST_F(MakeUserTest, ThePickersOfTheCardWriteTheirChoiceAndShowItAgain) {
    // The window was made in SetUp, so these limits have to reach a card that it opens later.
    admin.MaxCodeLength = 20;
    admin.MaxPasswLength = 50;
    // Scripts are queued before the call that opens their form: EditAccount returns only when the
    // card is closed, so the checks and clicks in here run during that call.
    app()
        .responder()
        .whenShown("TfrmEditUser")
        .action([](Form& f) {
            TfrmEditUser& c = card(f);
            // Editing holds code and password to their columns' lengths.
            EXPECT_EQ(c.edtCode->maxLength(), 20);
            EXPECT_EQ(c.edtPass1->maxLength(), 50);
            EXPECT_EQ(c.edtPass2->maxLength(), 50);
            EXPECT_EQ(c.csPanelCode1->IdValue(), 10);
            EXPECT_EQ(c.csPanelCode1->EditCodeText(), "Кассиры");
            EXPECT_EQ(c.pfcListIdFilial->Edit()->text(), "Альфа");
            // Анна is seeded with no groups list and no profile, which the pickers show as an
            // empty list and as 0.
            EXPECT_EQ(c.pcfListIdGroup->GetIdList(), "");
            EXPECT_EQ(c.pcProfile->IdValue(), 0);
            // The group from its list (by name: Кассиры, Склад).
            KeyCode f2 = vk::F2;
            // F2 in the code field opens the list of groups, which the first TcsFormSpr script
            // below answers.
            c.csPanelCode1->CodeEdit()->keyDown(f2, shift::None);
            // The groups whose functions the account performs, and one more branch.
            c.pcfListIdGroup->ChooseDialog();
            c.pfcListIdFilial->ChooseDialog();
            // The profile by its code.
            c.pcProfile->CodeEdit()->setFocus();
            c.typeText("BOR");
            // Typed text goes to the focused field, and the code has been looked up once Tab
            // leaves it: BOR belongs to account 21, so the name beside it becomes Борис.
            c.pressKey(vk::Tab);
            EXPECT_EQ(c.pcProfile->EditNameText(), "Борис");
            c.BtnOk1->click();
        });
    // The three lists open one after another and take these scripts in order. Down from Кассиры
    // picks Склад, which is 11. Space on the first row marks Кассиры and gives ",10,". Two steps
    // down and Space mark Гамма beside the already chosen Альфа and give ",1,3,".
    app().responder().whenShown("TcsFormSpr").key(vk::Down).key(vk::Return);
    app().responder().whenShown("TcsFormSpr").key(vk::Space).result(mr::Ok);
    app().responder().whenShown("TcsFormSpr").key(vk::Down).key(vk::Down).key(vk::Space).result(mr::Ok);
    window->EditAccount();
    // A script left over would mean that the card or one of its lists was not opened.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(text("select IdUserGroup from Users where Id = 20"), "11");
    EXPECT_EQ(text("select ListIdUserGroup from Users where Id = 20"), ",10,");
    EXPECT_EQ(text("select ListIdFilial from Users where Id = 20"), ",1,3,");
    EXPECT_EQ(text("select IdUserProfile from Users where Id = 20"), "21");

    // Read back into a new card.
    app().responder().whenShown("TfrmEditUser").action([](Form& f) {
        TfrmEditUser& c = card(f);
        EXPECT_EQ(c.csPanelCode1->EditCodeText(), "Склад");
        EXPECT_EQ(c.pcfListIdGroup->Edit()->text(), "Кассиры");
        EXPECT_EQ(c.pfcListIdFilial->Edit()->text(), "Альфа, Гамма");
        EXPECT_EQ(c.pcProfile->IdValue(), 21);
        c.BtnCancel1->click();
    });
    window->EditAccount();
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(MakeUserTest, ANewAccountStartsWithTheBranchesOfTheCurrentOneAndAGroupHasNoGroups) {
    struct Case {
        bool group;
        const char *groupList, *code;
    } cases[] = {
        {false, ",10,", "VERA"},
        // A group keeps no groups list and no code, and its pickers of groups are hidden.
        {true, "", ""},
    };
    for (const Case& k : cases) {
        // InsertAccount leaves the window on the account it has just added, so the second round
        // has to go back to Анна to start from her branches again.
        ASSERT_TRUE(window->qUsers.locate("ID", Value(20)));
        app().responder().whenShown("TfrmEditUser").action([&](Form& f) {
            TfrmEditUser& c = card(f);
            EXPECT_EQ(c.pfcListIdFilial->GetIdList(), ",1,");
            // The group is not taken over: Анна is in group 10, yet the new card starts with none.
            EXPECT_EQ(c.csPanelCode1->IdValue(), 0);
            c.edtName->setText(k.group ? "Новая группа" : "Вера");
            c.chbIsGroup->setChecked(k.group);
            EXPECT_EQ(c.csPanelCode1->visible(), !k.group);
            EXPECT_EQ(c.pcfListIdGroup->visible(), !k.group);
            EXPECT_TRUE(c.pfcListIdFilial->visible());
            // Code and groups are filled in for a group as well, although its pickers are hidden.
            // The empty columns checked below then show that saving drops them, not that nothing
            // was entered. For an account the list given as "10" is stored as ",10,".
            c.edtCode->setText("VERA");
            c.pcfListIdGroup->SetIdList("10");
            c.BtnOk1->click();
        });
        window->InsertAccount();
        const std::string id = std::to_string(window->CurrentId());
        EXPECT_EQ(text("select ListIdFilial from Users where Id = " + id), ",1,") << k.group;
        EXPECT_EQ(text("select ListIdUserGroup from Users where Id = " + id), k.groupList) << k.group;
        EXPECT_EQ(text("select UserCode from Users where Id = " + id), k.code) << k.group;
    }
}

TEST_F(MakeUserTest, ThePrintedListHasTheCaptionAndTheColumnTitlesOnEveryPage) {
    if (!std::filesystem::exists("/usr/bin/pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
    // Enough accounts for a second page.
    for (int i = 0; i < 70; ++i)
        ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO Users (Id, UserName, IsGroup, IdUserGroup) VALUES (" +
                                                        std::to_string(100 + i) + ", 'Кассир " + std::to_string(i) +
                                                        "', 0, 10)"));
    // The new accounts were inserted past the open query, so it is reopened to read them before
    // the list is printed.
    window->qUsers.close();
    window->qUsers.open();
    qx::test::TempDir dir;
    // Printing goes to files in the temporary folder, with "Офис" as the one printer on offer; the
    // dialog runner below has to name that printer.
    auto oldBackend = qx::report::SetPrintBackend(qx::report::MakeFolderBackend(dir.path().string(), {"Офис"}));
    std::string asked;
    auto oldDialog = setPrintDialogRunner([&](PrintDialogRequest& r) {
        asked = r.title;
        r.setup.printerName = "Офис";
        return true;
    });
    window->DBNavigator11->BtnClick(nbPrint1);
    // Both hooks are put back before the first ASSERT, which would leave the test early. The
    // dialog runner also refers to the local variable asked and must not outlive it.
    setPrintDialogRunner(oldDialog);
    qx::report::SetPrintBackend(oldBackend);
    EXPECT_EQ(asked, "Настройка прав доступа");
    // The list went to the printer as the pages of its report.
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string pdf = files[0].string();
    const int pages = qx::report::test::PdfPageCount(pdf);
    // With a single page the loop below would prove nothing about titles being repeated.
    ASSERT_GT(pages, 1);
    std::string all;
    for (int p = 1; p <= pages; ++p) {
        const std::string text = qx::report::test::PdfPageText(pdf, p);
        for (const char* title : {"№", "Статус", "Тип", "Имя", "Код", "Группа"})
            EXPECT_NE(text.find(title), std::string::npos) << title << " on page " << p;
        all += text;
    }
    EXPECT_NE(qx::report::test::PdfPageText(pdf, 1).find("Настройка прав доступа"), std::string::npos);
    // A cell may stand on any page, so these are sought in the text of all of them. "Кассир 69" is
    // the last of the 70 added accounts and shows that the list was not cut short.
    for (const char* cell : {"Анна", "ANNA", "Кассиры", "Пользователь", "Склад", "Группа", "Кассир 69"})
        EXPECT_NE(all.find(cell), std::string::npos) << cell;
}

// The window's commands are named in the user's language; the card's
// command keeps the name its users know it by, "SmartCard" and all.
TEST_F(MakeUserTest, TheCommandsAreNamedInRussian) {
    ASSERT_TRUE(window->ABurnSmartCard);
    EXPECT_EQ(window->ABurnSmartCard->caption(), "Создать SmartCard");
    for (qx::ui::Button* b : {window->AUserRights, window->AUserReportsRights, window->AUserFieldsRights,
                              window->AReTreeTasks, window->ACopyRights}) {
        ASSERT_TRUE(b);
        const std::string c = b->caption();
        // Counts Latin letters: the bytes of a Cyrillic letter in UTF-8 are above 127, and isalpha
        // refuses them in the C locale. The cast is needed because a negative char is not a valid
        // argument for isalpha.
        EXPECT_EQ(std::count_if(c.begin(), c.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); }), 0)
            << c;
    }
}

TEST_F(MakeUserTest, TheRightsTreeRebuildIsOfferedOnceInstalled) {
    EXPECT_FALSE(window->AReTreeTasks->visible());  // nothing to run yet
    int runs = 0;
    SetRightsTreeRebuild([&] { ++runs; });
    auto second = makeForm<TfrmMakeUser>(nullptr, admin);
    ASSERT_TRUE(second->AReTreeTasks->visible());
    log.shown.clear();
    second->AReTreeTasks->click();
    EXPECT_EQ(runs, 1);
    // The window says what the rebuild left.
    const int64_t rows = SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM TreeTask").asInt64();
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Дерево прав восстановлено: строк в дереве " + std::to_string(rows) + "."});
    // The installed function refers to the local variable runs, so it is removed before the test
    // ends.
    SetRightsTreeRebuild(nullptr);
}



// The copy-rights dialog collects an account and kinds of right, but copying
// is not available: OK only says so and no account changes; Cancel says nothing.
TEST_F(MakeUserTest, TheCopyRightsDialogChangesNothing) {
    // Gives Борис something to copy. Анна has none of the four columns counted below, so a copy
    // from him to her would raise the count by one.
    ASSERT_TRUE(CommonQuery(MainConnectionName, "UPDATE Users SET MenuSheets = ',1,', Configurations = ',2,' WHERE Id = 21"));
    const char* withRights = "SELECT COUNT(*) FROM Users WHERE UserRight IS NOT NULL OR MenuSheets IS NOT NULL "
                             "OR Configurations IS NOT NULL OR ListIdUserGroup IS NOT NULL";
    const std::string before = text(withRights);
    window->csInsertRecord1->MarkRecord(20);
    for (const ModalResult answer : {mr::Ok, mr::Cancel}) {
        SCOPED_TRACE(answer);
        // Also empties the responder's log, which is expected to hold exactly one dialog in each
        // round.
        app().responder().clear();
        app().responder()
            .whenShown("frmCopyRights")
            .action([](Form& f) {
                EXPECT_EQ(f.caption(), "Копировать права для отмеченных записей");
                auto* from = dynamic_cast<TcsPanelCode*>(f.findComponent("csPanelCode1"));
                ASSERT_NE(from, nullptr);
                from->SetIdValue(21);
                EXPECT_EQ(from->EditCodeText(), "Борис");
            })
            .result(answer);
        log.shown.clear();
        window->ACopyRights->click();
        EXPECT_EQ(app().responder().log(), std::vector<std::string>{"frmCopyRights"});
        EXPECT_EQ(log.texts(), answer == mr::Ok ? std::vector<std::string>{"Режим копирования ещё не реализован"}
                                                : std::vector<std::string>{});
    }
    EXPECT_EQ(text(withRights), before);
}

// The accounts list keeps the administrator's layout while the common
// setting asks for it: a column made narrower stays so at the next opening.
TEST_F(MakeUserTest, TheListKeepsTheUsersLayout) {
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    // The grids reach the settings through this global pointer. It points at a local object, so it
    // is cleared at the end of the test.
    csCommonSetting = &settings;
    GridUserId = 1;
    EXPECT_FALSE(TqxDBGrid::UseGridSetting());  // off until asked for; the setting now exists
    ASSERT_TRUE(settings.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", "Да", "Настраивать внешний вид реестров"));
    auto first = makeForm<TfrmMakeUser>(nullptr, admin);
    first->show();
    first->grdUsers->column(3)->setWidth(77);
    // Closing the window stores the layout, under the form's and the grid's names in upper case.
    // The second window is a new object, so its width of 77 can come only from there.
    first->close();
    EXPECT_EQ(text("SELECT COUNT(*) FROM UsersGridSetting WHERE IdUser = 1 AND FormName = 'FRMMAKEUSER' "
                   "AND GridName = 'GRDUSERS'"),
              "1");
    auto second = makeForm<TfrmMakeUser>(nullptr, admin);
    second->show();
    EXPECT_EQ(second->grdUsers->column(3)->width(), 77);
    second->close();
    csCommonSetting = nullptr;
    GridUserId = 0;
}

// The configurations reference opens the list of USERSCONFIGURATIONS, and
// only for users with right 36513.
TEST_F(MakeUserTest, TheConfigurationsReferenceNeedsItsRight) {
    EXPECT_FALSE(window->ASprConfig->enabled());
    admin.Rights.SetText("3=,379,36513,\r\n");
    // The changed rights are checked on a new window, as the first one was made without 36513.
    auto allowed = makeForm<TfrmMakeUser>(nullptr, admin);
    ASSERT_TRUE(allowed->ASprConfig->enabled());
    // The list of user-defined tables is the opener the references bring.
    RegisterModuleSectionOpeners();
    EXPECT_TRUE(HasSectionOpener("ShowAnyTableSprList"));
    TSectionRequest seen;
    // Registering returns the opener that was there before. The recording one refers to the local
    // variable seen, so the old one is put back right after the click.
    TSectionOpener old = RegisterSectionOpener("ShowAnyTableSprList", [&](const TSectionRequest& r) { seen = r; });
    allowed->ASprConfig->click();
    RegisterSectionOpener("ShowAnyTableSprList", old);
    EXPECT_EQ(seen.TableName, "USERSCONFIGURATIONS");
    EXPECT_EQ(seen.Code, 36513);
}

// The popup names the configurations command by what it does; choosing in it
// stores the account's configurations.
TEST_F(MakeUserTest, ThePopupAllowsConfigurationsOfTheAccount) {
    ASSERT_TRUE(window->qUsers.locate("ID", Value(21)));
    window->FollowRow();
    std::string asked;
    // Takes the place of the picking dialog: it is given the table's name, fills the list and
    // returns true to accept it. Борис was seeded without configurations, so the ",2," read back
    // at the end comes from here.
    window->ChooseIds = [&](const std::string& Table, std::string& List) {
        asked = Table;
        List = ",2,";
        return true;
    };
    ASSERT_TRUE(qx::ui::test::clickPopupItem(*window->pppUsers, [](const MenuItem& i) {
        return i.caption() == "Разрешить использовать конфигурации";
    }));
    EXPECT_EQ(asked, "usersconfigurations");
    EXPECT_EQ(text("SELECT Configurations FROM Users WHERE Id = 21"), ",2,");
}

}  // namespace
