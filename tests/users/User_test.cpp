/*
 * Drives a TUser against the fixture's database through rights lookup, login and its refusals, the
 * move of stored passwords to hashes, the logs and a substitute user. Account rows go in by SQL
 * with a ready hash, CheckLogin reads them, and the tests then look both at the object's fields
 * and at what was written back to the rows. Message boxes are caught in a list, so a refusal can
 * be told by its text. The settings pointer, login dialog and message handler are shared by the
 * whole process, which is why TearDown puts them back.
 */
#include "users/User.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/Rc4.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/ReportVariables.h"
#include "core/data/SettingSecret.h"
#include "shell/DatabaseSchema.h"
#include "users/UserPassword.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

using qx::db::Value;

class UserTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        // The lambda holds this, so the handler has to be replaced again in TearDown. Returning 1
        // answers a box at once, and no test waits for a person.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
        gen.DataBaseName = MainConnectionName;
        settings.DatabaseName = MainConnectionName;
        settings.GenId = &gen;
        csCommonSetting = &settings;
        user.DataBaseName = MainConnectionName;
        user.IdGenerator = &gen;
        // Id 1 stays because the first-login test signs in to that row as ADMIN.
        exec("DELETE FROM Users WHERE Id > 1");
        exec("DELETE FROM ImpExpSet");
        // Owner 5 is what the login cases are measured against: an account listing '3,5' gets in,
        // one listing '4' does not, and OwnerIds becomes ",5,".
        exec("INSERT INTO ImpExpSet (Id, IdOwner) VALUES (1, 5)");
        exec("DELETE FROM UserConnection");
        exec("DELETE FROM CommonSetting");
    }
    void TearDown() override {
        SetLoginDialog(nullptr);
        // settings is a member of this fixture, so the global pointer to it must be gone before
        // the object is.
        csCommonSetting = nullptr;
        SetMessageHandler(previous);
    }
    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    static Value value(const std::string& sql, const TSqlParamValues& params = {}) {
        return SelectOneValue(MainConnectionName, sql, params);
    }
    // An account with a hashed password.
    static void account(int id, const std::string& code, const std::string& password, const std::string& extra = "",
                        const std::string& extraValues = "") {
        // extra and extraValues are pasted into the statement as they are: both start with a
        // comma, and they must name as many columns as they give values.
        exec("INSERT INTO Users (Id, UserCode, UserName, PassHash, Status" + extra + ") VALUES (:Id, :Code, :Name, "
             ":Hash, 0" + extraValues + ")",
             {{"Id", Value(id)}, {"Code", Value(code)}, {"Name", Value("Кассир " + code)},
              {"Hash", Value(HashUserPassword(password, 2000))}});
    }

    MessageHandler previous;
    std::vector<std::string> boxes;
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
};

TEST_F(UserTest, HasRightLooksForActionsInTheirLineAndForSectionsAnywhere) {
    user.Rights.SetText("304=,1,3,\r\n1=,101,\r\n");
    user.GroupRights.SetText("306=,4,\r\n");
    struct Case {
        int key, code;
        bool granted;
    };
    for (const Case& c : {Case{304, 3, true}, Case{305, 3, false}, Case{1, 101, true}, Case{77, 101, true},
                          Case{1, 10, false}, Case{306, 4, true}, Case{304, 4, false}, Case{2, 1010, false}})
        EXPECT_EQ(user.HasRight(c.key, c.code), c.granted) << c.key << "," << c.code;
    // Field rights have no such search across lines: 14 under key 8 is denied, and 1 does not
    // match the start of 14.
    user.FieldRights.SetText("7=,14,\r\n");
    EXPECT_TRUE(user.HasFieldRight(7, 14));
    EXPECT_FALSE(user.HasFieldRight(7, 1));
    EXPECT_FALSE(user.HasFieldRight(8, 14));
}

TEST_F(UserTest, LoginChecks) {
    account(10, "ANNA", "пароль");
    account(11, "CLOSED", "x");
    exec("UPDATE Users SET Status = -1 WHERE Id = 11");
    account(12, "FIL35", "x", ", ListIdFilial", ", '3,5'");
    account(13, "FIL4", "x", ", ListIdFilial", ", '4'");
    // No Users row has Id 99, so this account points to a group that does not exist.
    account(14, "NOGROUP", "x", ", IdUserGroup", ", 99");
    exec("INSERT INTO Users (Id, UserName, IsGroup, UserRight, MenuSheets) VALUES (20, 'Продавцы', 1, "
         "'1=,104,\r\n104=,1,2,', '7')");
    // The own right 999 is here to be ignored: group 20 supplies the rights after login.
    account(15, "INGROUP", "x", ", IdUserGroup, UserRight", ", 20, '1=,999,'");

    struct Case {
        const char* code;
        const char* password;
        bool logged;
        const char* box;
    };
    const Case cases[] = {
        {"ANNA", "пароль", true, nullptr},
        {"", "пароль", false, "Отказ в регистрации"},
        {"ANNA", " ", false, "Отказ в регистрации"},
        {"ANNA", "Пароль", false, "Отказ в регистрации"},
        {"NOBODY", "пароль", false, "Отказ в регистрации"},
        {"CLOSED", "x", false, "Вход в систему запрещен"},
        {"FIL35", "x", true, nullptr},
        {"FIL4", "x", false, "Вход в систему запрещен"},
        {"NOGROUP", "x", false, "Указана не существующая группа"},
        {"INGROUP", "x", true, nullptr},
    };
    // One TUser goes through all the cases, so a refusal must also clear the IsLogged left by an
    // earlier success, as in the second case after ANNA. INGROUP has to stay last, because the
    // checks after the loop read its state.
    for (const Case& c : cases) {
        boxes.clear();
        user.CheckLogin(c.code, c.password);
        EXPECT_EQ(user.IsLogged, c.logged) << c.code;
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u) << c.code;
            EXPECT_EQ(boxes[0], c.box) << c.code;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.code;
        }
    }
    // The main group's rights stand for the account's own.
    EXPECT_EQ(user.UserId, 15);
    EXPECT_TRUE(user.HasRight(104, 2));
    EXPECT_FALSE(user.HasRight(1, 999));
    EXPECT_EQ(user.UserPageMenu, ",7");
    EXPECT_EQ(user.OwnerIds, ",5,");
}

TEST_F(UserTest, AnOldFormPasswordLogsInOnceAndIsStoredAsAHash) {
    ASSERT_TRUE(settings.AddSetting("ПОЛЬЗОВАТЕЛИ", "OLDPASSWORDKEYWORD", nullptr, skString, "ЖЗИК", "test"));
    // The stored form depends on the keyword and on the code in upper case, so 'petr' in the row
    // goes in as "PETR" here.
    const std::string old = Rc4String("ЖЗИК" + UpperCaseRus("petr"), "secret");
    exec("INSERT INTO Users (Id, UserCode, UserName, UserPass, Status) VALUES (30, 'petr', 'Пётр', :P, 0)",
         {{"P", Value(old)}});
    EXPECT_TRUE(user.CheckLogin("petr", "secret"));
    EXPECT_TRUE(value("SELECT UserPass FROM Users WHERE Id = 30").isNull());
    EXPECT_TRUE(VerifyUserPassword("secret", value("SELECT PassHash FROM Users WHERE Id = 30").asString()));
    // UserPass is empty by now, so this login can succeed through the new hash alone.
    EXPECT_TRUE(user.CheckLogin("petr", "secret"));
    EXPECT_FALSE(user.CheckLogin("petr", "wrong"));
}

TEST_F(UserTest, APlainPasswordCountsOnlyWhileAllowed) {
    exec("INSERT INTO Users (Id, UserCode, UserName, UserPass, Status) VALUES (31, 'olga', 'Ольга', '1234', 0)");
    EXPECT_FALSE(user.AllowPlainPassword);
    // A refused login must leave UserPass in place, or the allowed login below would have nothing
    // to compare with.
    EXPECT_FALSE(user.CheckLogin("olga", "1234"));
    user.AllowPlainPassword = true;
    EXPECT_TRUE(user.CheckLogin("olga", "1234"));
    EXPECT_TRUE(value("SELECT UserPass FROM Users WHERE Id = 31").isNull());
    user.AllowPlainPassword = false;
    EXPECT_TRUE(user.CheckLogin("olga", "1234"));  // by its hash now
}

TEST_F(UserTest, TheAdministratorSetsHisPasswordAtTheFirstLogin) {
    exec("UPDATE Users SET PassHash = NULL, UserPass = NULL, PassMustChange = 1 WHERE Id = 1");
    EXPECT_TRUE(user.NeedsFirstPassword("ADMIN"));
    // With both password columns empty and PassMustChange set, whatever is typed becomes the
    // password. The next attempt with another one fails because a hash is now stored.
    EXPECT_TRUE(user.CheckLogin("ADMIN", "начало"));
    EXPECT_EQ(user.UserName, "Администратор");
    EXPECT_FALSE(user.NeedsFirstPassword("ADMIN"));
    EXPECT_FALSE(user.CheckLogin("ADMIN", "другое"));
    EXPECT_TRUE(user.CheckLogin("ADMIN", "начало"));
}

TEST_F(UserTest, LoginWritesTheConnectionLogAndLogoutClosesIt) {
    account(40, "IVAN", "п");
    user.WriteConnectLog = true;
    int logins = 0;
    user.OnLogin = [&](TUser&) { ++logins; };
    // The lambda plays the person at the dialog. Login learns the outcome from the state
    // CheckLogin leaves in the TUser, as the dialog returns nothing.
    SetLoginDialog([](TUser& u) { u.CheckLogin("IVAN", "п"); });
    ASSERT_TRUE(user.Login());
    EXPECT_EQ(logins, 1);
    EXPECT_GT(user.IdUserConnection, 0);
    EXPECT_EQ(ReportVariables().Get("UserCode").toString(), "IVAN");
    // Copied before LogOut, so the row can still be found whatever happens to the field.
    const int id = user.IdUserConnection;
    EXPECT_EQ(value("SELECT UserId FROM UserConnection WHERE Id = :Id", {{"Id", Value(id)}}).asInt64(), 40);
    EXPECT_TRUE(value("SELECT DateEnd FROM UserConnection WHERE Id = :Id", {{"Id", Value(id)}}).isNull());
    user.LogOut();
    EXPECT_FALSE(user.IsLogged);
    EXPECT_FALSE(value("SELECT DateEnd FROM UserConnection WHERE Id = :Id", {{"Id", Value(id)}}).isNull());
    EXPECT_EQ(ReportVariables().Get("UserId").toInt(), -1);

    SetLoginDialog([](TUser& u) { u.CheckLogin("IVAN", "не тот"); });
    // A refused login also overwrites the menu and configuration lists, so nothing of IVAN's
    // earlier session remains in them.
    EXPECT_FALSE(user.Login());
    EXPECT_EQ(user.UserPageMenu, "-200");
    EXPECT_EQ(user.UserConfigurations, "-200");
}

TEST_F(UserTest, ASubstituteUserAddsHisRights) {
    account(50, "MAIN", "1", ", UserRight", ", '304=,1,'");
    account(51, "CHIEF", "2", ", UserRight", ", '304=,4,'");
    ASSERT_TRUE(user.CheckLogin("MAIN", "1"));
    EXPECT_FALSE(user.HasRight(304, 4));
    SetLoginDialog([](TUser& u) { u.CheckLogin("CHIEF", "2"); });
    // The substitute comes in through the same dialog hook as a normal login. His rights are added
    // to MAIN's, and the report variables name him until LogoutTempUser.
    ASSERT_TRUE(user.LoginTempUser());
    EXPECT_TRUE(user.HasRight(304, 4));
    EXPECT_EQ(ReportVariables().Get("UserCode").toString(), "CHIEF");
    user.LogoutTempUser();
    EXPECT_FALSE(user.HasRight(304, 4));
    EXPECT_EQ(ReportVariables().Get("UserCode").toString(), "MAIN");
}

TEST_F(UserTest, OwnCodeAndPasswordChangeOnlyWithTheCurrentPassword) {
    account(60, "VERA", "old");
    account(61, "TAKEN", "x");
    ASSERT_TRUE(user.CheckLogin("VERA", "old"));
    std::string error;
    EXPECT_FALSE(user.ChangeOwnLogin("wrong", "VERA2", "new", error));
    EXPECT_EQ(error, "Неверный текущий пароль");
    // The current password is right here; the refusal comes from the code, which account 61
    // already has.
    EXPECT_FALSE(user.ChangeOwnLogin("old", "TAKEN", "new", error));
    EXPECT_TRUE(user.ChangeOwnLogin("old", "VERA2", "new", error)) << error;
    // The object must follow the row, or UserCode would go on naming a login that no longer
    // exists.
    EXPECT_EQ(user.UserCode, "VERA2");
    EXPECT_TRUE(user.CheckLogin("VERA2", "new"));
    EXPECT_FALSE(user.CheckLogin("VERA", "old"));
}

TEST_F(UserTest, ActionLogCutsTheRemarkToItsColumn) {
    user.UserId = 1;
    user.ComputerName = "KASSA2";
    // The limit counts letters, not bytes: five Cyrillic letters are kept, which take ten bytes in
    // UTF-8.
    user.MaxPrimLength = 5;
    exec("DELETE FROM DocAction");
    EXPECT_TRUE(user.WriteDocAction(3, 12, 1, "main", "длинное примечание", 0));
    EXPECT_EQ(value("SELECT Prim FROM DocAction WHERE IdDoc = 12").asString(), "длинн");
    EXPECT_EQ(value("SELECT TableName FROM DocAction WHERE IdDoc = 12").asString(), "MAIN");
    user.WriteAction = false;
    EXPECT_FALSE(user.WriteDocAction(3, 13, 1, "main", "", 0));
}

TEST_F(UserTest, RightsBlobsLoadAndSaveNormalised) {
    user.LoadRightsFromBlob("104=,1,\r\n", 0);
    std::string text;
    EXPECT_TRUE(user.SaveRightsToBlob(text, 0));
    EXPECT_EQ(text, "104=,1,\r\n1=,104,\r\n");
    user.LoadRightsFromBlob("", 1);
    EXPECT_TRUE(user.SaveRightsToBlob(text, 1));
    EXPECT_EQ(text, "");
}

TEST_F(UserTest, EditingAnotherAccountsRightsLeavesOnesOwn) {
    user.Rights.SetText("1=,104,\r\n");
    TRights other("304=,1,\r\n");
    SetRightsTreeWindow([](TRights& r, const RightsTreeRequest&) {
        r.SetValue("304", ",1,2,");
        return true;
    });
    EXPECT_TRUE(TUser::EditRights(other, {"TreeTask", "Id", "Parent", "TypeOper", "Name", 0, false}));
    SetRightsTreeWindow(nullptr);
    // EditRights leaves the text as the window set it, with no section line added.
    EXPECT_EQ(other.Text(), "304=,1,2,\r\n");
    EXPECT_EQ(user.Rights.Text(), "1=,104,\r\n");
}

TEST_F(UserTest, AnOwnDatabaseLoginThatCannotBeOpenedHereRefusesTheLogin) {
    SetSettingSecretKey(std::string(32, 'a'));
    account(40, "anna", "pw");
    exec("UPDATE Users SET Params = :P WHERE Id = 40",
         {{"P", Value(StoredAccountDbLoginParams({{"DB_USERNAME", "CLERK"}, {"DB_USERPASS", "x"}}))}});
    // Another key on this workstation: not the common login in its place.
    SetSettingSecretKey(std::string(32, 'b'));
    EXPECT_FALSE(user.CheckLogin("anna", "pw"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("ключа предприятия"), std::string::npos) << boxes.back();
    // A refused login must not leave database login parameters behind.
    EXPECT_TRUE(user.DbLoginParams.empty());
    SetSettingSecretKey("");
    EXPECT_FALSE(user.CheckLogin("anna", "pw"));
}

}  // namespace
