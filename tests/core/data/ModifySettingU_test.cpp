/*
 * Exercises the settings store against a real database: a read finds a setting's row or makes it
 * from the default, and the tests then look at the row itself with a separate query. One database
 * serves the whole suite, while each fixture test gets a new store, id generator and list of shown
 * boxes. Rows therefore outlive the test that made them, and tests stay apart by using sections or
 * setting names of their own. Later tests add the store's cache, global transactions, a second
 * attachment and steps whose defaults are written together at the end.
 */
#include "core/data/ModifySettingU.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/SettingSecret.h"
#include "core/data/csDialog.h"
#include "ConnectionFixture.h"

#include "platform/os/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::db::Value;

// A row as the table holds it. A missing row keeps these initial values, so found is what tells it
// from a row with empty texts, and -1 matches none of the kinds the tests expect.
struct StoredRow {
    bool found = false;
    int64_t id = 0;
    int varType = -1;
    std::string value, note, info, text;
    int64_t group = 0;
};

// The database lives as long as the suite, the store as long as one test. Rows put in by hand take
// fixed ids from 9001 up, each used once, so a new test needs an unused id as well as an unused
// setting name.
class CommonSettingTest : public SuiteDatabaseFixture {
protected:
    static void SetUpTestSuite() {
        // Table-valued settings name rows of the setting groups.
        OpenSuiteDatabase({"INSERT INTO SettingGroup (Id, Name) VALUES (1, 'Молоко')",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (2, 'Кефир')"});
        // Set once for the suite, so a test that changes the key has to put this same one back
        // before it ends.
        SetSettingSecretKey(std::string(32, 'k'));
    }
    static void TearDownTestSuite() {
        SetSettingSecretKey("");
        CloseSuiteDatabase();
    }
    // The store and the generator work on the same main connection, and the store gets its ids
    // through the pointer to gen. The global pointer is set too, because the script functions such
    // as InsertCommonSetting are called without a store argument.
    void SetUp() override {
        gen.DataBaseName = MainConnectionName;
        store.DatabaseName = MainConnectionName;
        store.GenId = &gen;
        csCommonSetting = &store;
        // The handler captures this fixture and answers each box with 1, so nothing waits for a
        // user. Only the text is kept, which is enough to check that a read was silent or what it
        // complained about.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return 1;
        });
    }
    // Both globals refer to members of this fixture, which is destroyed right after this. Left in
    // place, the handler would push into a dead vector and csCommonSetting would dangle.
    void TearDown() override {
        SetMessageHandler(previous);
        csCommonSetting = nullptr;
    }

    // Looks past the store and its cache at the row itself. The names are compared as given, and
    // the store files settings in upper case, so a setting read as "Группа", "Длинная" must be
    // asked for here as "ГРУППА", "ДЛИННАЯ".
    static StoredRow stored(std::string_view section, std::string_view name, const std::string& table = "CommonSetting") {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT Id, VarType, VarValue, VarNote, VarInfo, VarText, IdSettingGroup FROM " + table +
                 " WHERE Section = :S AND VarName = :N");
        q.ParamByName("S") = Value(std::string(section));
        q.ParamByName("N") = Value(std::string(name));
        const TSelectedRows rows = OpenRows(q);
        StoredRow r;
        if (rows.Empty()) return r;
        // The indexes follow the column order of the SELECT above; a column added in the middle
        // shifts all those after it.
        const auto& v = rows.Rows[0];
        r.found = true;
        r.id = v[0].asInt64();
        r.varType = static_cast<int>(v[1].asInt64());
        r.value = v[2].asString();
        r.note = v[3].asString();
        r.info = v[4].asString();
        r.text = v[5].asString();
        r.group = v[6].asInt64();
        return r;
    }

    // ASSERT_TRUE needs a function returning void and leaves only this helper: a failed statement
    // marks the test as failed and prints the SQL, but the calling test goes on.
    static void exec(const std::string& sql, const TSqlParamValues& params = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql, params)) << sql;
    }

    // Declared before the store, which holds a pointer to it: members are destroyed in reverse
    // order, so the generator outlives the store.
    TGenId gen;
    TcsCommonSetting store;
    MessageHandler previous;
    std::vector<std::string> boxes;
};

// Points table-valued settings at the two groups the suite inserts, so value 1 has the name Молоко
// and value 2 the name Кефир. The parts are split at the semicolons and stored in VarInfo one to a
// line.
const char* const kSpec = "TableName=SettingGroup;FieldId=Id;FieldName=Name";

// Runs in three stages that depend on each other: the first reads create the rows, the table of
// cases checks the columns, and the last reads pass other defaults to show that the stored values
// now count.
TEST_F(CommonSettingTest, EachKindIsCreatedWithItsValueInfoAndText) {
    const std::string S = "ВИДЫ";
    EXPECT_TRUE(store.ReadBool(S, "Bool", true, "Логический"));
    std::string s;
    // The caller gets the default trimmed, while the row keeps it with its spaces, as the STRING
    // case below expects.
    store.ReadString(S, "String", s, " текст ", "Строка");
    EXPECT_EQ(s, "текст");
    EXPECT_EQ(store.ReadInteger(S, "Integer", 42, "Целое"), 42);
    // Raw 123456 is 12.3456, as the raw form counts ten-thousandths. The creating read returns
    // that exact amount, but the row holds it rounded to two decimals, "12.35".
    EXPECT_EQ(store.ReadCurrency(S, "Money", Currency::fromRaw(123456), "Деньги"), Currency::fromRaw(123456));
    // The exact comparison holds because the creating read hands back the default itself; the text
    // in the row has only six decimals, 0.333333.
    EXPECT_EQ(store.ReadFloat(S, "Float", 1.0 / 3, "Дробное"), 1.0 / 3);
    EXPECT_EQ(store.ReadDate(S, "Date", TDateTime::fromDate(2024, 2, 1), "Дата"), TDateTime::fromDate(2024, 2, 1));
    // The choice is an index counted from zero: 2 in "Нет;Да;Иногда" is "Иногда", and that caption
    // is stored in VarText beside the number.
    EXPECT_EQ(store.ReadChoice(S, "Choice", "Нет;Да;Иногда", 2, "Список"), 2);
    EXPECT_EQ(store.ReadTableValue(S, "TableValue", kSpec, 2, "Таблица"), 2);
    store.ReadTableSet(S, "TableSet", s, kSpec, "1,2", "Множество");
    EXPECT_EQ(s, "1,2");
    std::vector<std::string> memo{"первая", "вторая"};
    store.ReadMemo(S, "Memo", memo, "Текст");
    EXPECT_EQ(memo, (std::vector<std::string>{"первая", "вторая"}));
    // The read that creates a formula stores the default in VarValue but leaves the caller's list
    // as it was, unlike the other kinds here, which return their default.
    std::vector<std::string> formula{"as passed"};
    store.ReadFormula(S, "Formula", formula, "x+1", "Формула");
    EXPECT_EQ(formula, (std::vector<std::string>{"as passed"}));
    EXPECT_EQ(store.ReadColor(S, "Color", 255, "Цвет"), 255);
    store.ReadPassword(S, "Password", s, " тайна ", "Пароль");
    EXPECT_EQ(s, "тайна");
    // The streamed part runs only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    struct Expected {
        const char* name;
        int kind;
        const char* value;
        const char* info;
        const char* text;
    };
    // The names are the upper-case forms of those passed above, and kind is the expected VarType.
    // A memo keeps its lines in VarInfo and leaves VarValue empty; a choice or table value also
    // has its caption in VarText.
    const Expected cases[] = {
        {"BOOL", 0, "Да", "", ""},
        {"STRING", 1, " текст ", "", ""},
        {"INTEGER", 2, "42", "", ""},
        {"MONEY", 3, "12.35", "", ""},
        {"FLOAT", 4, "0.333333", "", ""},
        {"DATE", 5, "01.02.2024", "", ""},
        {"CHOICE", 6, "2", "Нет\r\nДа\r\nИногда", "Иногда"},
        {"TABLEVALUE", 7, "2", "TableName=SettingGroup\r\nFieldId=Id\r\nFieldName=Name", "Кефир"},
        {"TABLESET", 8, "1,2", "TableName=SettingGroup\r\nFieldId=Id\r\nFieldName=Name", ""},
        {"MEMO", 9, "", "первая\r\nвторая", ""},
        {"FORMULA", 10, "x+1", "", ""},
        {"COLOR", 11, "255", "", ""},
    };
    for (const auto& c : cases) {
        const StoredRow r = stored(S, c.name);
        ASSERT_TRUE(r.found) << c.name;
        EXPECT_EQ(r.varType, c.kind) << c.name;
        EXPECT_EQ(r.value, c.value) << c.name;
        EXPECT_EQ(r.info, c.info) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_GT(r.id, 0) << c.name;
    }
    EXPECT_EQ(stored(S, "BOOL").note, "Логический");

    // The password is not stored in clear.
    const StoredRow p = stored(S, "PASSWORD");
    EXPECT_EQ(p.varType, 13);
    EXPECT_EQ(p.value.find("тайна"), std::string::npos);
    // rfind with start position 0 can match only at the beginning, so this asks whether the stored
    // text starts with the prefix.
    EXPECT_EQ(p.value.rfind("enc1:", 0), 0u);

    // Read again, the stored values win over new defaults.
    EXPECT_EQ(store.ReadInteger(S, "Integer", 7, "Целое"), 42);
    // The flag speaks of the latest read: this one found its row, so nothing was added.
    EXPECT_FALSE(store.SettingAdded);
    // The new list has only indexes 0 and 1, yet the stored 2 comes back: a stored choice is not
    // checked against the list passed in.
    EXPECT_EQ(store.ReadChoice(S, "Choice", "a;b", 0, "Список"), 2);
    store.ReadPassword(S, "Password", s, "", "Пароль");
    EXPECT_EQ(s, "тайна");
    // Overwritten first, so the old lines can come back only from the row.
    memo = {"other"};
    store.ReadMemo(S, "Memo", memo, "Текст");
    EXPECT_EQ(memo, (std::vector<std::string>{"первая", "вторая"}));
}

// Yes-words count in both alphabets and either case, and a leading space is ignored. Of the
// numbers tried only "1" is true: "5" is false, so this is no test for nonzero.
TEST_F(CommonSettingTest, BooleanTextsOfEveryKindOfTrue) {
    for (const char* t : {"y", "Y", "t", "T", "д", "Д", "Да", "True", "1", " Yes"})
        EXPECT_TRUE(SettingTextIsTrue(t)) << t;
    for (const char* t : {"Нет", "0", "5", "", "N", "F"})
        EXPECT_FALSE(SettingTextIsTrue(t)) << t;
    EXPECT_EQ(SettingBoolText(true), "Да");
    EXPECT_EQ(SettingBoolText(false), "Нет");

    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9001, 'BOOLS', 'YES', 0, 'yes')");
    EXPECT_TRUE(store.ReadBool("Bools", "Yes", false, ""));
    // The missing setting is created with false, stored as "Нет". The last read passes true and
    // still gets false, because the row now exists.
    EXPECT_FALSE(store.ReadBool("Bools", "Missing", false, "Новый"));
    EXPECT_EQ(stored("BOOLS", "MISSING").value, "Нет");
    EXPECT_FALSE(store.ReadBool("Bools", "Missing", true, "Новый"));
}

// Each default is the opposite of the expected answer, so falling back to it would fail the test.
// The reads are done twice, first from the table and then through the cache, since both ways must
// turn the old texts into 1 and 0.
TEST_F(CommonSettingTest, AChoiceThatWasABooleanReadsAsOneOrZero) {
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9002, 'CHOICES', 'WASYES', 6, 'Да')");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9003, 'CHOICES', 'WASNO', 6, 'нет')");
    EXPECT_EQ(store.ReadChoice("Choices", "WasYes", "a;b", 0, ""), 1);
    EXPECT_EQ(store.ReadChoice("Choices", "WasNo", "a;b", 1, ""), 0);
    store.LoadCache();
    EXPECT_EQ(store.ReadChoice("Choices", "WasYes", "a;b", 0, ""), 1);
    EXPECT_EQ(store.ReadChoice("Choices", "WasNo", "a;b", 1, ""), 0);
}

TEST_F(CommonSettingTest, TheCacheAnswersWithoutReadingTheTable) {
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9004, 'КЭШ', 'ЧИСЛО', 2, '5')");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9005, 'КЭШ', 'ПУСТО', 1, '')");
    store.LoadCache();
    EXPECT_TRUE(store.CacheLoaded);
    // Changed behind the store's back: the cache still has the old values.
    exec("UPDATE CommonSetting SET VarValue = '6' WHERE Section = 'КЭШ' AND VarName = 'ЧИСЛО'");
    exec("DELETE FROM CommonSetting WHERE Section = 'КЭШ' AND VarName = 'ПУСТО'");
    // Section and name are given in lower case and still match the upper-case key of the cache.
    EXPECT_EQ(store.ReadInteger("кэш", "число", 0, ""), 5);
    std::string s = "x";
    store.ReadString("Кэш", "Пусто", s, "default", "");
    // An empty stored text is a value like any other. Taking it for a missing setting would return
    // "default" and create the row again.
    EXPECT_EQ(s, "");
    EXPECT_FALSE(stored("КЭШ", "ПУСТО").found);  // served from the cache, nothing created

    // Without the cache the next read goes to the table and finds the 6 written earlier.
    store.FreeCache();
    EXPECT_EQ(store.ReadInteger("кэш", "число", 0, ""), 6);
}

// A name absent from the cache may still have a row, added by someone else after loading. The
// store has to look in the table before inserting; each default here differs from the stored
// value, so a skipped lookup would show.
TEST_F(CommonSettingTest, ARowMadeAfterTheCacheWasReadIsReadNotMadeAgain) {
    exec("DELETE FROM CommonSetting WHERE Section = 'ПОЗЖЕ'");
    store.LoadCache();
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9101, 'ПОЗЖЕ', 'ЧИСЛО', 2, '7')");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9102, 'ПОЗЖЕ', 'ТЕКСТ', 1, 'есть')");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9103, 'ПОЗЖЕ', 'ФЛАГ', 0, 'Нет')");
    boxes.clear();
    EXPECT_EQ(store.ReadInteger("Позже", "Число", 1, ""), 7);
    std::string text;
    store.ReadString("Позже", "Текст", text, "нет", "");
    EXPECT_EQ(text, "есть");
    EXPECT_FALSE(store.ReadBool("Позже", "Флаг", true, ""));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ПОЗЖЕ'").asInt64(), 3);
    // A new one is made with its default, once.
    EXPECT_EQ(store.ReadInteger("Позже", "Новое", 4, "Новая"), 4);
    // The different default, 5, shows that this read finds the row made by the one before.
    EXPECT_EQ(store.ReadInteger("Позже", "Новое", 5, "Новая"), 4);
    EXPECT_EQ(stored("ПОЗЖЕ", "НОВОЕ").value, "4");
    store.FreeCache();
}

// The first description has an empty table name, the second no FieldName at all. Each read shows
// one box, gives the caller its default and, as checked for the first, creates no row.
TEST_F(CommonSettingTest, ABadTableSpecShowsTheAttributeMessageAndReadsNothing) {
    EXPECT_EQ(store.ReadTableValue("Описание", "Bad", "TableName=;FieldId=Id;FieldName=Name", 3, ""), 3);
    std::string s;
    store.ReadTableSet("Описание", "Bad2", s, "TableName=SettingGroup;FieldId=Id", "1", "");
    EXPECT_EQ(s, "1");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0],
              "Общие параметры системы\rВнимание!!! Неверно определены атрибуты для параметра: Bad(Раздел: Описание)");
    EXPECT_FALSE(stored("ОПИСАНИЕ", "BAD").found);
}

TEST_F(CommonSettingTest, ATableSpecFromDataCannotReachOtherTables) {
    // Group 1 exists and is called Молоко, so a name in VarText would mean that the text after the
    // table name had reached a statement. The setting itself is still created.
    store.ReadTableValue("Описание", "Injected", "TableName=SettingGroup WHERE 1=1 --;FieldId=Id;FieldName=Name", 1, "");
    const StoredRow r = stored("ОПИСАНИЕ", "INJECTED");
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.text, "");  // the name is not looked up for a table the catalogue does not know
}

// The limit counts characters, not bytes: in UTF-8 the letter takes two bytes, so the 250 letters
// kept are 500 bytes long.
TEST_F(CommonSettingTest, CaptionsAreCutToTheColumnAndGroupsAreKept) {
    std::string caption, cut;
    for (int i = 0; i < 300; ++i) caption += "ж";
    for (int i = 0; i < 250; ++i) cut += "ж";
    // The group is state of the store, given to the rows it creates while set, so it is put back
    // to 0 straight after the one read meant for it.
    store.IdSettingGroup = 5;
    store.ReadInteger("Группа", "Длинная", 1, caption);
    store.IdSettingGroup = 0;
    const StoredRow r = stored("ГРУППА", "ДЛИННАЯ");
    EXPECT_EQ(r.note, cut);
    EXPECT_EQ(r.group, 5);
}

// The formula text may be in either column. F1 has it in VarInfo with VarValue empty; F2 has
// VarInfo empty, so VarValue is used.
TEST_F(CommonSettingTest, FormulasComeBackTrimmedAndUpperCased) {
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarInfo) "
         "VALUES (9006, 'ФОРМУЛЫ', 'F1', 10, '', '  price * 1.2 + kol  ')");
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, VarInfo) "
         "VALUES (9007, 'ФОРМУЛЫ', 'F2', 10, 'summa', '')");
    std::vector<std::string> list;
    store.ReadFormula("Формулы", "F1", list, "", "");
    EXPECT_EQ(list, (std::vector<std::string>{"PRICE * 1.2 + KOL"}));
    store.ReadFormula("Формулы", "F2", list, "", "");
    EXPECT_EQ(list, (std::vector<std::string>{"SUMMA"}));
}

// Needs no database, as the name is settled when a store is constructed, so the environment must
// be set before that. The client name is put in upper case; when it is "Console", the session is
// at the machine itself and the computer name is used instead.
TEST(CommonSettingWorkstation, ChangesAreLoggedUnderTheWorkstationName) {
    // A terminal client is logged by its own name, not the server's.
    ScopedEnvironment session("SESSIONNAME", "RDP-Tcp#5");
    ScopedEnvironment client("CLIENTNAME", "kassa7");
    ScopedEnvironment computer("COMPUTERNAME", "TERMSRV");
    EXPECT_EQ(TcsCommonSetting().ComputerName, "KASSA7");
    ScopedEnvironment console("CLIENTNAME", "Console");
    EXPECT_EQ(TcsCommonSetting().ComputerName, "TERMSRV");
}

// Text with quotes must arrive in the row, the cache and the log exactly as passed, which holds
// only if it is bound as a parameter.
TEST_F(CommonSettingTest, WriteValueBindsTheTextsAndLogsTheChange) {
    store.ComputerName = "WS1";
    store.IdUser = 3;
    std::string before;
    store.ReadString("Запись", "Имя", before, "old", "Имя");
    // Loaded while the row still says "old", so the read after the write shows whether the cached
    // copy was updated as well.
    store.LoadCache();
    // Pasted into a statement, the quote after Brien would end the literal and the rest would set
    // VarNote.
    const std::string tricky = "O'Brien', VarNote = 'x";
    ASSERT_TRUE(store.WriteValue("Запись", "Имя", tricky, "Подпись 'с кавычкой'"));
    const StoredRow r = stored("ЗАПИСЬ", "ИМЯ");
    EXPECT_EQ(r.value, tricky);
    EXPECT_EQ(r.note, "Подпись 'с кавычкой'");
    std::string s;
    store.ReadString("Запись", "Имя", s, "", "");
    EXPECT_EQ(s, tricky);  // the cache follows the write

    TcsViewQuery log;
    log.SetDatabaseName(MainConnectionName);
    log.SetSQL("SELECT OldVarValue, NewVarValue, IdAction, ComputerName, IdUser FROM COMMONSETTINGAction "
               "WHERE Section = 'ЗАПИСЬ' AND VarName = 'ИМЯ'");
    const TSelectedRows rows = OpenRows(log);
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Rows[0][0].asString(), "old");
    EXPECT_EQ(rows.Rows[0][1].asString(), tricky);
    EXPECT_EQ(rows.Rows[0][2].asInt64(), 1);
    EXPECT_EQ(rows.Rows[0][3].asString(), "WS1");
    EXPECT_EQ(rows.Rows[0][4].asInt64(), 3);

    // The same value again changes nothing worth a log row.
    ASSERT_TRUE(store.WriteValue("Запись", "Имя", tricky, "Подпись"));
    EXPECT_EQ(OpenRows(log).Rows.size(), 1u);
    // A quote in the section cannot widen the statement.
    EXPECT_TRUE(store.WriteValue("x' OR '1'='1", "Имя", "all", ""));
    EXPECT_EQ(stored("ЗАПИСЬ", "ИМЯ").value, tricky);
}

// The writers and their reads keep their statements from one setting to the
// next; they still read and write the right rows after the connection was
// opened again, inside a global transaction and after it, and when reads run
// in transactions of their own (a driver without read-only transactions).
TEST_F(CommonSettingTest, KeptStatementsFollowTheConnectionAndItsTransactions) {
    const std::string S = "ХРАНИМЫЕ";
    auto logged = [&](const char* name) {
        return SelectOneValue(MainConnectionName,
                              "SELECT COUNT(*) FROM COMMONSETTINGAction WHERE Section = :S AND VarName = :N",
                              {{"S", Value(S)}, {"N", Value(std::string(name))}})
            .asInt64();
    };
    // Making a table-valued setting runs both the insert and the lookup of the group's name, so
    // each such read here uses more than one of the kept statements.
    EXPECT_EQ(store.ReadTableValue(S, "Первая", kSpec, 1, ""), 1);
    EXPECT_EQ(stored(S, "ПЕРВАЯ").text, "Молоко");
    ASSERT_TRUE(store.WriteValue(S, "Первая", "2", ""));

    // Statements prepared on the old connection are gone after this; the store has to notice and
    // prepare them again.
    conn->Close();
    conn->Open();
    EXPECT_EQ(store.ReadTableValue(S, "Вторая", kSpec, 2, ""), 2);
    EXPECT_EQ(stored(S, "ВТОРАЯ").text, "Кефир");
    ASSERT_TRUE(store.WriteValue(S, "Вторая", "1", ""));
    EXPECT_EQ(stored(S, "ВТОРАЯ").value, "1");

    // The change to "3", its log row and the new setting all belong to this transaction. After the
    // rollback the value is "2" again, and the next read must create Третья afresh instead of
    // taking it as made.
    conn->StartGlobalTransaction();
    ASSERT_TRUE(store.WriteValue(S, "Первая", "3", ""));
    EXPECT_EQ(store.ReadTableValue(S, "Третья", kSpec, 1, ""), 1);
    conn->RollbackGlobalTransaction();
    EXPECT_EQ(stored(S, "ПЕРВАЯ").value, "2");
    EXPECT_FALSE(stored(S, "ТРЕТЬЯ").found);
    EXPECT_EQ(store.ReadTableValue(S, "Третья", kSpec, 1, ""), 1);
    EXPECT_EQ(stored(S, "ТРЕТЬЯ").text, "Молоко");

    // Turned off before the transaction starts and back on after the last write, so the same work
    // is done inside and outside a global transaction without read-only ones.
    conn->IsROSupported = false;
    conn->StartGlobalTransaction();
    ASSERT_TRUE(store.WriteValue(S, "Первая", "4", ""));
    EXPECT_EQ(store.ReadTableValue(S, "Четвертая", kSpec, 2, ""), 2);
    conn->CommitGlobalTransaction();
    ASSERT_TRUE(store.WriteValue(S, "Первая", "5", ""));
    EXPECT_EQ(store.ReadTableValue(S, "Пятая", kSpec, 2, ""), 2);
    conn->IsROSupported = true;
    EXPECT_EQ(stored(S, "ПЕРВАЯ").value, "5");
    EXPECT_EQ(stored(S, "ЧЕТВЕРТАЯ").text, "Кефир");
    EXPECT_EQ(stored(S, "ПЯТАЯ").text, "Кефир");
    // 1 to 2, 2 to 4 and 4 to 5; the change taken back left no row.
    EXPECT_EQ(logged("ПЕРВАЯ"), 3);
    EXPECT_EQ(logged("ВТОРАЯ"), 1);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(CommonSettingTest, PasswordsAreNeverWrittenInClear) {
    std::string s;
    store.ReadPassword("Пароли", "Почта", s, "", "Пароль почты");
    EXPECT_EQ(stored("ПАРОЛИ", "ПОЧТА").value, "");
    // The call does not say that this is a password; the store has to take the kind from the
    // setting and encipher the text before writing.
    ASSERT_TRUE(store.WriteValue("Пароли", "Почта", "p@ss", "Пароль почты"));
    const StoredRow r = stored("ПАРОЛИ", "ПОЧТА");
    EXPECT_EQ(r.value.find("p@ss"), std::string::npos);
    store.ReadPassword("Пароли", "Почта", s, "", "");
    EXPECT_EQ(s, "p@ss");
    // The log is searched as well as the row, because it keeps both the old and the new value of a
    // change.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT COUNT(*) FROM COMMONSETTINGAction WHERE VarName = 'ПОЧТА' AND "
                             "(NewVarValue LIKE '%p@ss%' OR OldVarValue LIKE '%p@ss%')")
                  .asInt64(),
              0);

    // One stored in clear (an older version, a hand edit) is enciphered once read.
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9009, 'ПАРОЛИ', 'СТАРЫЙ', 13, 'open')");
    // This read returns the text and replaces it in the row with its enciphered form; the second
    // read below then has to decipher that to get the same answer.
    store.ReadPassword("Пароли", "Старый", s, "", "");
    EXPECT_EQ(s, "open");
    EXPECT_EQ(stored("ПАРОЛИ", "СТАРЫЙ").value.rfind("enc1:", 0), 0u);
    store.ReadPassword("Пароли", "Старый", s, "", "");
    EXPECT_EQ(s, "open");

    // A value copied into another setting does not open there.
    exec("INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES (9008, 'ПАРОЛИ', 'КОПИЯ', 13, :V)",
         {{"V", Value(r.value)}});
    // The copied text was enciphered for Почта, so under another name the read falls back to its
    // default.
    store.ReadPassword("Пароли", "Копия", s, "нет", "");
    EXPECT_EQ(s, "нет");

    // Without the key nothing secret is stored, and nothing opens.
    SetSettingSecretKey("");
    EXPECT_FALSE(store.WriteValue("Пароли", "Почта", "new", ""));
    store.ReadPassword("Пароли", "Почта", s, "", "");
    EXPECT_EQ(s, "");
    // The suite sets the key only once, so tests that run later need it back.
    SetSettingSecretKey(std::string(32, 'k'));
}

// The result tells whether a row was added: a second registration returns false, even with the
// names in another case. The group is passed as an argument and must not stay behind in the
// store's IdSettingGroup.
TEST_F(CommonSettingTest, ScriptsRegisterSettingsOnce) {
    EXPECT_TRUE(InsertCommonSetting("Скрипт", "Режим", 6, "Режим работы", "Первый;Второй", 7));
    const StoredRow r = stored("СКРИПТ", "РЕЖИМ");
    EXPECT_EQ(r.varType, 6);
    EXPECT_EQ(r.value, "");
    EXPECT_EQ(r.info, "Первый\r\nВторой");
    EXPECT_EQ(r.group, 7);
    EXPECT_EQ(store.IdSettingGroup, 0);
    EXPECT_FALSE(InsertCommonSetting("СКРИПТ", "режим", 6, "", "", 0));

    EXPECT_TRUE(InsertReportSetting("Отчет1", 1, "Подпись отчета", "", 2));
    // Report settings live in a table of their own under one fixed section, with the report's name
    // as the setting name.
    const StoredRow rep = stored("НАСТРОЙКИ ОТЧЕТОВ", "ОТЧЕТ1", "ReportSetting");
    ASSERT_TRUE(rep.found);
    EXPECT_EQ(rep.note, "Подпись отчета");
    EXPECT_EQ(rep.group, 2);
    // Ids of report settings come from the report settings' own generator.
    EXPECT_EQ(rep.id, SelectOneValue(MainConnectionName, "SELECT GEN_ID(ReportSetting, 0) FROM rdb$database").asInt64());
    EXPECT_FALSE(InsertReportSetting("отчет1", 1, "", "", 0));
}

// Two workstations making the same setting at once: the second finds the
// first's row (committed, or still being written) and says nothing; the
// row is there once.
TEST_F(CommonSettingTest, ASettingTwoWorkstationsMakeAtOnceIsMadeOnceAndNobodyIsTold) {
    for (const bool committed : {false, true}) {
        SCOPED_TRACE(committed ? "committed first" : "still being written");
        const std::string name = committed ? "RACE2" : "RACE1";
        exec("DELETE FROM CommonSetting WHERE Section = 'ГОНКА'");
        // Loaded while the section is empty, so the cache does not know the row the other
        // attachment is about to insert.
        store.LoadCache();
        qx::db::Attachment other = db->attachAnother();
        {
            qx::db::Transaction tx(other);
            qx::db::Statement st(other, "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue) VALUES "
                                        "(GEN_ID(CommonSetting, 1), 'ГОНКА', :N, 1, 'Да')");
            st.set("N", Value(name));
            st.execute(tx);
            if (committed) tx.commit();
            boxes.clear();
            // In the uncommitted case the other transaction is still open here and is committed by
            // this same thread further down. The read must therefore finish without waiting for
            // it, and returns true either way.
            EXPECT_TRUE(store.ReadBool("ГОНКА", name, true, "Настройка двух рабочих мест"));
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            if (!committed) tx.commit();
        }
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM CommonSetting WHERE Section = 'ГОНКА' AND "
                                                     "VarName = '" + name + "'")
                      .asInt64(),
                  1);
        other.detach();
    }
}

TEST_F(CommonSettingTest, DefaultsOfAStepAreAddedOnceAndSeenByOthersAtItsEnd) {
    store.LoadCache();
    // While the scope is open, the defaults the store creates are held back from other readers
    // until Commit.
    TSettingDefaultsScope scope(store);
    ASSERT_TRUE(store.DefaultsOpen());
    EXPECT_EQ(store.ReadInteger("Старт", "Число", 7, "Число"), 7);
    EXPECT_EQ(store.ReadInteger("старт", "число", 8, ""), 7);
    // Kinds read through the store's query instead of the cache see the
    // step's own rows too.
    std::vector<std::string> memo{"а", "б"};
    store.ReadMemo("Старт", "Текст", memo, "");
    // Filled with other text, so equality with memo proves that the lines came from the row made a
    // moment ago.
    std::vector<std::string> again{"другой"};
    store.ReadMemo("Старт", "Текст", again, "");
    EXPECT_EQ(again, memo);
    // A script registering a setting the step has just made adds nothing.
    EXPECT_FALSE(InsertCommonSetting("Старт", "Число", 2, "", "", 0));
    // A value written over a default of the same step.
    EXPECT_TRUE(store.ReadBool("Старт", "Флаг", true, ""));
    // The row is not yet visible outside the step, so the write has to reach the pending one;
    // after Commit the table must show "Нет", not the default.
    EXPECT_TRUE(store.WriteValue("Старт", "Флаг", "Нет", "Флаг"));
    EXPECT_FALSE(store.ReadBool("Старт", "Флаг", true, ""));
    // Until the end of the step nobody else sees the rows.
    EXPECT_FALSE(stored("СТАРТ", "ЧИСЛО").found);
    scope.Commit();

    EXPECT_FALSE(store.DefaultsOpen());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(stored("СТАРТ", "ЧИСЛО").value, "7");
    EXPECT_EQ(stored("СТАРТ", "ФЛАГ").value, "Нет");
    EXPECT_EQ(stored("СТАРТ", "ТЕКСТ").info, "а\r\nб");
    // Number, memo and flag make three rows; counting distinct ids also shows that no two were
    // given the same one.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(DISTINCT Id) FROM CommonSetting WHERE Section = 'СТАРТ'")
                  .asInt64(),
              3);
    // The ids were taken from the table's generator: the settings editor's
    // next id is above them.
    EXPECT_GT(gen.NextId("CommonSetting"),
              SelectOneValue(MainConnectionName, "SELECT MAX(Id) FROM CommonSetting WHERE Section = 'СТАРТ'")
                  .asInt64());
    // The change of the flag is logged with the rows.
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT NewVarValue FROM COMMONSETTINGAction WHERE Section = 'СТАРТ' AND VarName = 'ФЛАГ'")
                  .asString(),
              "Нет");
}

// Leaving a step without Commit must undo its rows and also what the cache learned of them.
// Otherwise the next start would take the settings as present and not create them.
TEST_F(CommonSettingTest, AStepCutShortLeavesNoDefaultsAndTheNextStartMakesThemAll) {
    const struct {
        const char* how;
        bool connectionLost;  // the process died; else the step failed with an error
    } cases[] = {{"connection lost", true}, {"step failed", false}};
    for (const auto& c : cases) {
        store.LoadCache();
        try {
            TSettingDefaultsScope scope(store);
            EXPECT_EQ(store.ReadInteger("Обрыв", "Число", 7, ""), 7);
            std::string s;
            store.ReadString("Обрыв", "Текст", s, "по умолчанию", "");
            if (c.connectionLost) MainConnection->Close();
            // The throw destroys the scope before the handler is entered, so in both cases it ends
            // without Commit; in the first the connection is already closed by then.
            throw std::runtime_error("the step stops here");
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(store.DefaultsOpen()) << c.how;
        EXPECT_FALSE(stored("ОБРЫВ", "ЧИСЛО").found) << c.how;
        EXPECT_FALSE(stored("ОБРЫВ", "ТЕКСТ").found) << c.how;
        // The cache forgot the rows that were never written: they are made
        // again, with what the next start reads them with.
        {
            TSettingDefaultsScope scope(store);
            // The default is now 9 instead of 7, so a value left over from the abandoned step
            // would be noticed.
            EXPECT_EQ(store.ReadInteger("Обрыв", "Число", 9, ""), 9) << c.how;
            scope.Commit();
        }
        EXPECT_EQ(stored("ОБРЫВ", "ЧИСЛО").value, "9") << c.how;
        EXPECT_TRUE(boxes.empty()) << c.how << ": " << boxes.front();
        // Both cases use the same names, so the committed row has to go before the second one
        // starts.
        exec("DELETE FROM CommonSetting WHERE Section = 'ОБРЫВ'");
    }
}

} // namespace
