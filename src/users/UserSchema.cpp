#include "users/UserSchema.h"

namespace schema {

Unit userSchema() {
    Unit u;
    u.name = "users and rights";
    // Groups are rows of the same table (IsGroup = 1). Passwords are kept as
    // salted hashes in PassHash; UserPass only holds a password of the old
    // forms until the account's next login rewrites it.
    u.tables.push_back({"Users",
                        {{"Id", "INTEGER NOT NULL"},
                         {"UserCode", "VARCHAR(20)"},
                         {"UserPass", "VARCHAR(50)"},
                         {"PassHash", "VARCHAR(200)"},
                         {"PassMustChange", "INTEGER DEFAULT 0"},
                         {"UserName", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IsGroup", "INTEGER DEFAULT 0"},
                         {"ListIdFilial", "VARCHAR(250)"},
                         {"ListIdUserGroup", "VARCHAR(250)"},
                         {"IdUserGroup", "INTEGER DEFAULT 0"},
                         {"IdUserProfile", "INTEGER DEFAULT 0"},
                         {"UserGUID", "VARCHAR(32)"},
                         {"Params", "BLOB SUB_TYPE 1"},
                         {"UserRight", "BLOB SUB_TYPE 1"},
                         {"UserReportRight", "BLOB SUB_TYPE 1"},
                         {"UserFieldRight", "BLOB SUB_TYPE 1"},
                         {"MenuSheets", "VARCHAR(1000)"},
                         {"Configurations", "VARCHAR(1000)"}},
                        "Id"});
    u.tables.push_back({"UserConnection",
                        {{"Id", "INTEGER NOT NULL"},
                         {"UserId", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"DateBegin", "TIMESTAMP"},
                         {"DateEnd", "TIMESTAMP"},
                         {"nVersion", "INTEGER"},
                         {"IsRO", "INTEGER"}},
                        "Id"});
    u.tables.push_back({"DocAction",
                        {{"IdReestr", "INTEGER"},
                         {"TableName", "VARCHAR(31)"},
                         {"IdDoc", "INTEGER"},
                         {"IdAction", "INTEGER"},
                         {"Prim", "VARCHAR(250)"},
                         {"IdUser", "INTEGER"},
                         {"DateAction", "TIMESTAMP"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"IdPlat", "INTEGER"},
                         {"IdOwnerBase", "INTEGER"}},
                        ""});
    u.tables.push_back({"TreeTask",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Parent", "INTEGER"},
                         {"TypeOper", "INTEGER"},
                         {"Name", "VARCHAR(100)"},
                         {"IsMenuItem", "INTEGER"},
                         {"Id1", "INTEGER"},
                         {"Id2", "INTEGER"}},
                        "Id"});
    // The branches an account may work in (Users.ListIdFilial); IsCurrent
    // marks the branch of this database.
    u.tables.push_back(
        {"FilialList", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"IsCurrent", "INTEGER DEFAULT 0"}}, "Id"});
    u.tables.push_back({"Tasks", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}}, "Id"});
    // Menu pages of the main window; SheetMenu holds the buttons (a line
    // "section=caption,code;caption,code;..." per section), SheetCoolBar the
    // tool bars alike.
    u.tables.push_back({"USERSSHEETSETTING",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"SheetMenu", "BLOB SUB_TYPE 1"},
                         {"SheetCoolBar", "BLOB SUB_TYPE 1"}},
                        "Id"});

    // Help topics with their shared pages, and each user's notes.
    u.tables.push_back({"HelpContent",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Parent", "INTEGER"},
                         {"TopicName", "VARCHAR(250)"},
                         {"KeyInfo", "BLOB SUB_TYPE 1"},
                         {"SystemInfo", "BLOB SUB_TYPE 1"},
                         {"DirectiveInfo", "BLOB SUB_TYPE 1"}},
                        "Id"});
    u.tables.push_back({"HelpContentbyUsers",
                        {{"Id", "INTEGER NOT NULL"}, {"IdUsers", "INTEGER NOT NULL"}, {"UserInfo", "BLOB SUB_TYPE 1"}},
                        "Id, IdUsers"});
    // The menu pages and the configurations (named sets of pages).
    u.tables.push_back({"UsersSheetSetting",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Nomer", "INTEGER"},
                         {"Name", "VARCHAR(100)"},
                         {"SheetMenu", "BLOB SUB_TYPE 1"},
                         {"SheetCoolBar", "BLOB SUB_TYPE 1"}},
                        "Id"});
    u.tables.push_back({"UsersConfigurations",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Nomer", "INTEGER"},
                         {"Name", "VARCHAR(100)"},
                         {"Description", "VARCHAR(250)"},
                         {"Sheets", "VARCHAR(1000)"}},
                        "Id"});

    u.generators.push_back({"USERS", "Users"});
    u.generators.push_back({"USERSSHEETSETTING", "UsersSheetSetting"});
    u.generators.push_back({"USERCONNECTION", "UserConnection"});
    u.generators.push_back({"TREETASK", ""});
    u.generators.push_back({"USERSSHEETSETTING", "USERSSHEETSETTING"});
    u.indexes.push_back({"Users_Code", "Users", "UserCode", false});
    u.indexes.push_back({"DocAction_Doc", "DocAction", "TableName, IdDoc", false});

    // A new database has one administrator, whose password is set at his
    // first login.
    u.seeds.push_back({"Users (the administrator)", "SELECT COUNT(*) FROM Users",
                       "INSERT INTO Users (Id, UserCode, UserName, Status, IsGroup, IdUserGroup, PassMustChange) "
                       "VALUES (1, 'ADMIN', 'Администратор', 0, 0, 0, 1)"});
    return u;
}

} // namespace schema
