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
    // The rights tree: a node row carries its code in Id and TypeOper; an
    // operation row carries 999 in Id, its node in Parent and the operation
    // (a row of Tasks) in TypeOper, so Id is no key.
    u.tables.push_back({"TreeTask",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Parent", "INTEGER"},
                         {"TypeOper", "INTEGER"},
                         {"Name", "VARCHAR(100)"},
                         {"IsMenuItem", "INTEGER"},
                         {"Id1", "INTEGER"},
                         {"Id2", "INTEGER"}},
                        ""});
    // The branches an account may work in (Users.ListIdFilial); IsCurrent
    // marks the branch of this database.
    u.tables.push_back(
        {"FilialList", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"IsCurrent", "INTEGER DEFAULT 0"}}, "Id"});
    // The operations that can be granted on a node of the rights tree.
    u.tables.push_back(
        {"Tasks", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"Prim", "VARCHAR(250)"}}, "Id"});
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
    u.indexes.push_back({"TreeTask_Id", "TreeTask", "Id", false});
    u.indexes.push_back({"TreeTask_Parent", "TreeTask", "Parent", false});
    // Databases of the first versions kept the tree under a key, with a
    // trigger renumbering the operation rows: both go (the next rebuild of
    // the tree writes its rows anew).
    u.seeds.push_back(
        {"TreeTask (no key)",
         "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS "
         "WHERE RDB$RELATION_NAME = 'TREETASK' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') AND NOT EXISTS "
         "(SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TREETASK_PLACEHOLDER')",
         "EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN "
         "IF (EXISTS (SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TREETASK_PLACEHOLDER')) THEN "
         "EXECUTE STATEMENT 'DROP TRIGGER TREETASK_PLACEHOLDER'; "
         "SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = 'TREETASK' "
         "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' INTO :n; "
         "IF (n IS NOT NULL) THEN EXECUTE STATEMENT 'ALTER TABLE TreeTask DROP CONSTRAINT \"' || n || '\"'; END"});
    u.indexes.push_back({"DocAction_Doc", "DocAction", "TableName, IdDoc", false});

    // A new database has one administrator, whose password is set at his
    // first login.
    u.seeds.push_back({"Users (the administrator)", "SELECT COUNT(*) FROM Users",
                       "INSERT INTO Users (Id, UserCode, UserName, Status, IsGroup, IdUserGroup, PassMustChange) "
                       "VALUES (1, 'ADMIN', 'Администратор', 0, 0, 0, 1)"});

    // Help: the main window's topic (its help context is 1) and the template
    // topics shown for a window whose topic has no text yet, each with a
    // description, so F1 never opens on a blank page.
    const struct {
        int id, parent;
        const char* name;
        const char* text;
    } topics[] = {
        {1, 0, "Кваксел",
         "Главное окно программы.\n"
         "Разделы открываются из меню и с панели кнопок; состав меню зависит от прав пользователя.\n"
         "Сеанс - Регистрация: вход под другим пользователем; Выбор предприятия: работа с другой базой "
         "данных; Настройка прав доступа: учетные записи и их права (для администратора).\n"
         "F1 в любом окне открывает описание его раздела. На странице \"Заметки\" каждый пользователь ведет "
         "свои записи; страницы описания правит пользователь с правом на редактирование справки."},
        {1000000, 0, "Шаблоны помощи", ""},
        {1000100, 1000000, "Документы со строками",
         "Описание этого раздела еще не составлено.\n"
         "Документ состоит из заголовка и строк. Insert добавляет, F4 правит, Delete удаляет запись; "
         "F12 открывает меню окна.\n"
         "Свои записи о разделе можно вести на странице \"Заметки\"."},
        {1000200, 1000000, "Документы без строк",
         "Описание этого раздела еще не составлено.\n"
         "Insert добавляет, F4 правит, Delete удаляет запись; F12 открывает меню окна.\n"
         "Свои записи о разделе можно вести на странице \"Заметки\"."},
    };
    for (const auto& t : topics) {
        const std::string id = std::to_string(t.id);
        std::string insert = "INSERT INTO HelpContent (Id, Parent, TopicName, SystemInfo) VALUES (" + id + ", " +
                             std::to_string(t.parent) + ", '" + t.name + "', ";
        insert += *t.text ? "'" + std::string(t.text) + "')" : std::string("NULL)");
        u.seeds.push_back({std::string("HelpContent (") + t.name + ")",
                           "SELECT COUNT(*) FROM HelpContent WHERE Id = " + id, insert});
    }
    return u;
}

} // namespace schema
