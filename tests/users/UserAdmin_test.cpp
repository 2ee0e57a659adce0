#include "users/UserAdmin.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/LockedState.h"
#include "core/data/ReadQuery.h"
#include "core/data/csViewQuery.h"
#include "users/UserPassword.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

using qx::db::Value;

class UserAdminTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        exec("DELETE FROM Users WHERE Id > 1");
        exec("DELETE FROM TreeTask");
        // Two groups, three users: Анна and Борис in group 10, Вера alone.
        exec("INSERT INTO Users (Id, UserName, IsGroup, IdUserGroup) VALUES (10, 'Кассиры', 1, 0)");
        exec("INSERT INTO Users (Id, UserName, IsGroup, IdUserGroup) VALUES (11, 'Склад', 1, 0)");
        exec("INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup, PassHash) VALUES "
             "(20, 'Анна', 'ANNA', 0, 10, 'keep')");
        exec("INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup) VALUES (21, 'Борис', 'BOR', 0, 10)");
        exec("INSERT INTO Users (Id, UserName, UserCode, IsGroup, IdUserGroup) VALUES (22, 'Вера', 'VERA', null, 0)");
    }
    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }
    static Value value(const std::string& sql) { return SelectOneValue(MainConnectionName, sql); }
    static std::string text(const std::string& sql) {
        const Value v = value(sql);
        return v.isNull() ? std::string() : v.asString();
    }

    std::vector<int> listed(const TUsersListFilter& f) {
        const TUsersListStatement s = UsersListStatement(*conn, f);
        TcsViewQuery q;
        q.SetSQLConnection(conn);
        q.SetSQL(s.Text);
        for (const auto& [name, v] : s.Params) q.ParamByName(name) = v;
        const TSelectedRows rows = OpenRows(q);
        std::vector<int> ids;
        for (size_t i = 0; i < rows.Rows.size(); ++i) ids.push_back(int(rows.Field(i, "ID").asInt64()));
        return ids;
    }
};

TEST_F(UserAdminTest, ListStatementFiltersByGroupTypeAndSearch) {
    struct Case {
        int type, group;
        std::string sort, search;
        std::vector<int> ids;
    } cases[] = {
        // An empty IsGroup counts as a user and sorts first.
        {0, 0, "", "", {22, 1, 20, 21, 10, 11}},
        {1, 0, "", "", {10, 11}},
        {2, 0, "", "", {22, 1, 20, 21}},
        // A group lists itself and its members, narrowed by the type.
        {0, 10, "", "", {20, 21, 10}},
        {1, 10, "", "", {10}},
        {2, 10, "", "", {20, 21}},
        // The search runs over the name, the code or the group's name; a quote is only text.
        {0, 0, "", "б", {21}},
        {0, 0, "UserCode", "ve", {22}},
        {2, 0, "UserGroup", "касс", {20, 21}},
        {0, 0, "", "a' or 1=1 --", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listed({c.type, c.group, c.sort, c.search}), c.ids) << c.type << " " << c.group << " " << c.search;
}

TEST_F(UserAdminTest, CardValuesAreWrittenAsTheAccountKind) {
    // An unchanged password stays as it was.
    TAccountCardValues v;
    v.Name = "Анна Петрова";
    v.Code = "ANNA2";
    v.IdUserGroup = 10;
    v.ListIdUserGroup = ",11,";
    v.ListIdFilial = "1,2";
    EXPECT_EQ(WriteAccountCard(*conn, 20, v), 20);
    EXPECT_EQ(text("select PassHash from Users where Id = 20"), "keep");
    EXPECT_EQ(text("select UserCode from Users where Id = 20"), "ANNA2");
    EXPECT_EQ(text("select ListIdUserGroup from Users where Id = 20"), ",11,");

    // A confirmed password is stored as a hash only.
    v.PasswordConfirmed = true;
    v.NewPassword = "секрет";
    v.Closed = true;
    WriteAccountCard(*conn, 20, v);
    const std::string hash = text("select PassHash from Users where Id = 20");
    EXPECT_TRUE(VerifyUserPassword("секрет", hash));
    EXPECT_EQ(value("select UserPass from Users where Id = 20").isNull(), true);
    EXPECT_EQ(value("select Status from Users where Id = 20").asInt64(), -1);

    // A group row loses code, password and groups list.
    v.IsGroup = true;
    WriteAccountCard(*conn, 20, v);
    EXPECT_TRUE(value("select UserCode from Users where Id = 20").isNull());
    EXPECT_TRUE(value("select PassHash from Users where Id = 20").isNull());
    EXPECT_TRUE(value("select ListIdUserGroup from Users where Id = 20").isNull());
    EXPECT_EQ(value("select IsGroup from Users where Id = 20").asInt64(), 1);

    // A new account takes the next id.
    TAccountCardValues n;
    n.Name = "Новый";
    n.Code = "NEW";
    const int id = WriteAccountCard(*conn, 0, n);
    EXPECT_GT(id, 1);
    TAccountRow row;
    ASSERT_TRUE(ReadAccount(*conn, id, row));
    EXPECT_EQ(row.UserName, "Новый");
    EXPECT_EQ(row.UserCode, "NEW");
}

TEST_F(UserAdminTest, StatusToggleAndDelete) {
    EXPECT_FALSE(ToggleAccountStatus(*conn, 0));
    EXPECT_TRUE(ToggleAccountStatus(*conn, 21));
    EXPECT_EQ(value("select Status from Users where Id = 21").asInt64(), -1);
    EXPECT_TRUE(ToggleAccountStatus(*conn, 21));
    EXPECT_EQ(value("select Status from Users where Id = 21").asInt64(), 0);
    EXPECT_TRUE(DeleteAccount(*conn, 21));
    EXPECT_EQ(value("select count(*) from Users where Id = 21").asInt64(), 0);
}

TEST_F(UserAdminTest, PagesAreCopiedToTheMarkedAccounts) {
    CopyAccountList(*conn, "MenuSheets", "1,4,7", 22, {20, 21, 10});
    for (int id : {22, 20, 21, 10})
        EXPECT_EQ(text("select MenuSheets from Users where Id = " + std::to_string(id)), "1,4,7") << id;
    EXPECT_EQ(text("select MenuSheets from Users where Id = 11"), "");
    EXPECT_THROW(CopyAccountList(*conn, "UserCode", "x", 22, {}), std::invalid_argument);
}

TEST_F(UserAdminTest, NodeRightsApplyTable) {
    struct Case {
        const char* before;
        bool subFunctions;
        const char* collected;
        const char* after;
    } cases[] = {
        // No sub-functions: the code goes into its kind line, or everywhere out.
        {"", false, ",104,", "1=,104,\r\n"},
        {"1=,101,\r\n", false, ",104,", "1=,101,104,\r\n"},
        {"1=,101,104,\r\n3=,104,\r\n", false, ",", "1=,101,\r\n3=,\r\n"},
        // Only the own item: the node line holds 0.
        {"", true, ",0,", "104=,0,\r\n1=,104,\r\n"},
        // Nothing ticked: an empty node line and the code gone.
        {"104=,5,\r\n1=,104,\r\n", true, ",", "104=,\r\n1=,\r\n"},
        {"104=,5,\r\n1=,104,\r\n", true, ",5,6,", "104=,5,6,\r\n1=,104,\r\n"},
    };
    for (const Case& c : cases) {
        TRights r(c.before);
        ApplyNodeRights(r, "104", c.subFunctions, c.collected);
        EXPECT_EQ(r.Text(), c.after) << c.before << " " << c.collected;
    }
    EXPECT_EQ(NodeKindLine("2005"), "2");
    EXPECT_EQ(NodeKindLine("4051"), "3");
}

TEST_F(UserAdminTest, NodeWindowListsOwnAccountsAndWritesThemAtOnce) {
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (1, 104, 5, 'Печать')");
    exec("UPDATE Users SET UserRight = '104=,5,' || ascii_char(13) || ascii_char(10) || '1=,104,' WHERE Id = 22");
    TUserNodeRights node(*conn, 104);
    ASSERT_EQ(node.Functions().size(), 1u);
    // Members of a group are not listed; users come before groups.
    std::vector<std::string> names;
    for (const TNodeAccount& a : node.Accounts()) names.push_back(a.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Вера", "Администратор", "(Группа) Кассиры", "(Группа) Склад"}));
    EXPECT_TRUE(node.Ticked(22, 0));
    EXPECT_TRUE(node.Ticked(22, 5));
    EXPECT_FALSE(node.Ticked(10, 5));
    node.Apply({{22, ","}, {10, ",5,"}});
    EXPECT_EQ(text("select UserRight from Users where Id = 22"), "104=,\r\n1=,\r\n");
    EXPECT_EQ(text("select UserRight from Users where Id = 10"), "104=,5,\r\n1=,104,\r\n");
    EXPECT_EQ(text("select UserRight from Users where Id = 20"), "");
}

// The account's rights changed on another workstation while the dialog
// was open: the edit is refused in words, and what the other wrote stays.
TEST_F(UserAdminTest, RightsChangedElsewhereWhileTheyWereEditedAreNotWrittenOver) {
    TUser admin;
    admin.DataBaseName = MainConnectionName;
    exec("UPDATE Users SET UserRight = '304=,1,' WHERE Id = 22");
    auto previous = SetRightsTreeWindow([&](TRights& r, const RightsTreeRequest&) {
        db->exec({"UPDATE Users SET UserRight = '304=,1,2,' WHERE Id = 22"});
        r.SetValue("36513", ",1,");
        return true;
    });
    std::vector<std::string> shown;
    const MessageHandler saved = SetMessageHandler([&](const MessageRequest& R) {
        shown.push_back(R.text);
        return 1;
    });
    EXPECT_FALSE(EditAccountRights(*conn, admin, 22, 0));
    SetMessageHandler(saved);
    SetRightsTreeWindow(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"Права учетной записи изменены на другом рабочем месте, пока они "
                                               "редактировались. Откройте их снова"}));
    EXPECT_EQ(text("select UserRight from Users where Id = 22"), "304=,1,2,");
}

// Another workstation closes an account, or changes its rights, while its
// card or the window of a node's rights is open: a save of the card that
// leaves the status alone keeps the other's, one that changes it is
// refused in words, and the node's window writes only the node's entry into
// the rights as they stand.
TEST_F(UserAdminTest, AnAccountClosedOrRightsChangedElsewhereWhileItsWindowWasOpenStaySo) {
    TAccountRow row;
    ASSERT_TRUE(ReadAccount(*conn, 21, row));
    TAccountCardValues v;
    v.Name = "Борис Иванов";
    v.Code = row.UserCode;
    v.IdUserGroup = row.IdUserGroup;
    v.ListIdUserGroup = row.ListIdUserGroup;
    v.ListIdFilial = row.ListIdFilial;
    v.AsRead = row;
    v.Closed = row.Status == -1;
    // Closed and put in a group elsewhere while the card was open: a save
    // of the name keeps both.
    db->exec({"UPDATE Users SET Status = -1, ListIdUserGroup = ',3,' WHERE Id = 21"});
    WriteAccountCard(*conn, 21, v);
    EXPECT_EQ(text("select UserName from Users where Id = 21"), "Борис Иванов");
    EXPECT_EQ(value("select Status from Users where Id = 21").asInt64(), -1);
    EXPECT_EQ(text("select ListIdUserGroup from Users where Id = 21"), ",3,");
    // The card changes the groups it read; the other changed them meanwhile.
    ASSERT_TRUE(ReadAccount(*conn, 21, row));
    v.AsRead = row;
    v.ListIdUserGroup = ",3,4,";
    db->exec({"UPDATE Users SET ListIdUserGroup = ',5,' WHERE Id = 21"});
    EXPECT_THROW(WriteAccountCard(*conn, 21, v), TStateRefused);
    EXPECT_EQ(text("select ListIdUserGroup from Users where Id = 21"), ",5,");
    v.ListIdUserGroup = ",5,";
    // The card opens the account read closed; the other opened it meanwhile.
    ASSERT_TRUE(ReadAccount(*conn, 21, row));
    v.Name = "Борис";
    v.AsRead = row;
    v.Closed = false;
    ASSERT_EQ(row.Status, -1);
    db->exec({"UPDATE Users SET Status = 0 WHERE Id = 21"});
    try {
        WriteAccountCard(*conn, 21, v);
        ADD_FAILURE() << "written over the status changed elsewhere";
    } catch (const TStateRefused& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Учетная запись изменена на другом рабочем месте, пока ее карточка была открыта. Откройте ее снова");
    }
    EXPECT_EQ(text("select UserName from Users where Id = 21"), "Борис Иванов");
    EXPECT_EQ(value("select Status from Users where Id = 21").asInt64(), 0);
    // Another node's rights given while the node's window is open.
    exec("INSERT INTO TreeTask (Id, Parent, TypeOper, Name) VALUES (1, 104, 5, 'Печать')");
    exec("UPDATE Users SET UserRight = '104=,5,' || ascii_char(13) || ascii_char(10) || '1=,104,' WHERE Id = 22");
    TUserNodeRights node(*conn, 104);
    db->exec({"UPDATE Users SET UserRight = UserRight || ascii_char(13) || ascii_char(10) || '304=,1,' WHERE Id = 22"});
    node.Apply({{22, ",5,6,"}});
    EXPECT_EQ(text("select UserRight from Users where Id = 22"), "104=,5,6,\r\n1=,104,\r\n304=,1,\r\n3=,304,\r\n");
}

// One login code saved on two workstations at once: while the other holds
// the code's claim this save is told to try again; once the other's save
// is in, the count under the claim finds the code taken. One account has it.
TEST_F(UserAdminTest, OneLoginCodeSavedOnTwoWorkstationsAtOnceGoesToOneAccount) {
    TAccountRow row;
    ASSERT_TRUE(ReadAccount(*conn, 21, row));
    TAccountCardValues v;
    v.Name = row.UserName;
    v.Code = "ОДИН";
    v.IdUserGroup = row.IdUserGroup;
    v.AsRead = row;
    v.Closed = row.Status == -1;
    bool otherHolds = true;
    const TUserCodeClaim previous = SetUserCodeClaim([&](const std::string& Code, std::string&) -> std::shared_ptr<void> {
        if (otherHolds) return nullptr;
        // The other workstation's save of the code went in just before.
        db->exec({"UPDATE Users SET UserCode = '" + Code + "' WHERE Id = 22"});
        return std::make_shared<int>(0);
    });
    try {
        WriteAccountCard(*conn, 21, v);
        ADD_FAILURE() << "saved while the other held the code";
    } catch (const TStateRefused& e) {
        EXPECT_EQ(std::string(e.what()), "Код пользователя ОДИН сохраняется на другой рабочей станции. Повторите попытку позже");
    }
    otherHolds = false;
    try {
        WriteAccountCard(*conn, 21, v);
        ADD_FAILURE() << "saved a code the other had saved";
    } catch (const TStateRefused& e) {
        EXPECT_EQ(std::string(e.what()), "Код ОДИН уже используется");
    }
    SetUserCodeClaim(previous);
    EXPECT_EQ(value("select count(*) from Users where UserCode = 'ОДИН'").asInt64(), 1);
}

TEST_F(UserAdminTest, EditingAnotherAccountLeavesTheEditorsOwnRights) {
    TUser admin;
    admin.DataBaseName = MainConnectionName;
    admin.Rights.SetText("1=,379,\r\n");
    admin.ReportRights.SetText(",7,");
    exec("UPDATE Users SET UserRight = '304=,1,' WHERE Id = 22");
    auto previous = SetRightsTreeWindow([](TRights& r, const RightsTreeRequest& q) {
        EXPECT_EQ(q.TableName, q.ForReports ? "ListReports" : "TreeTask");
        r.SetValue("36513", ",1,");
        return true;
    });
    EXPECT_TRUE(EditAccountRights(*conn, admin, 22, 0));
    EXPECT_TRUE(EditAccountRights(*conn, admin, 22, 1));
    SetRightsTreeWindow([](TRights&, const RightsTreeRequest&) { return false; });
    EXPECT_FALSE(EditAccountRights(*conn, admin, 21, 0));
    SetRightsTreeWindow(previous);
    EXPECT_EQ(text("select UserRight from Users where Id = 22"), "304=,1,\r\n36513=,1,\r\n3=,304,36513,\r\n");
    EXPECT_EQ(text("select UserReportRight from Users where Id = 22"), "36513=,1,\r\n");
    EXPECT_TRUE(value("select UserRight from Users where Id = 21").isNull());
    EXPECT_EQ(admin.Rights.Text(), "1=,379,\r\n");
    EXPECT_EQ(admin.ReportRights.Text(), ",7,\r\n");
}

TEST_F(UserAdminTest, NewGuidIsThirtyTwoHexDigits) {
    const std::string a = NewAccountGuid(), b = NewAccountGuid();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(a, b);
}

} // namespace
