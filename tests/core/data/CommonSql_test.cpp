/*
 * Tests the building of SQL conditions and statements, the saving of parameters as text, the
 * catalogue checks and the running of statements. Conditions keep typed values out of the SQL: the
 * text holds numbered names such as :Search1 and the values travel beside it in Params. The early
 * tests compare texts without a database, the CommonSqlDb tests share one server database for the
 * suite, and the last test uses a local one in a temp folder. Search patterns depend on the global
 * GlobalLikeSymbol, so it is set before they are built.
 */
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/StrProc.h"

#include "core/data/ReadQuery.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxQuery.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"
#include "core/data/Schema.h"
#include "ConnectionFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qx::db::Value;

// Flattens the parameters in their stored order, so a comparison checks names, values and order at
// once.
std::string paramText(const TSqlCondition& c) {
    std::string s;
    for (const auto& [name, value] : c.Params) s += name + "=" + value.asString() + ";";
    return s;
}

// ---------------------------------------------------------------- comma lists

TEST(SQLWhereFromCommaString, ToleratesBlanksSemicolonsAndEmptyItems) {
    // A semicolon separates like a comma, blanks around an item are trimmed, and an empty item
    // uses up no number: the 3 after ",," becomes ListId3.
    const TSqlCondition c = SQLWhereFromCommaString(" 1; 2,,3 , ", "Id");
    EXPECT_EQ(c.Text, "(Id = :ListId1 OR Id = :ListId2 OR Id = :ListId3)");
    EXPECT_EQ(paramText(c), "ListId1=1;ListId2=2;ListId3=3;");
    // Without items there is no condition at all, so a caller has to check Empty() before adding
    // the text after a WHERE.
    EXPECT_TRUE(SQLWhereFromCommaString(",,", "Id").Empty());
    EXPECT_TRUE(SQLWhereFromCommaString("", "Id").Empty());
}

TEST(SQLWhereFromCommaString, RefusesAnythingButIntegers) {
    // "1 2" is refused too: a blank inside an item does not separate.
    for (const char* bad : {"1,2) OR (1=1", "1,x", "1.5", "1 2", "0x10"})
        EXPECT_THROW(SQLWhereFromCommaString(bad, "Id"), std::invalid_argument) << bad;
}

// ---------------------------------------------------------------- search condition

struct SearchCase {
    // Input as entered in the search field; the other two members are the expected SQL and the
    // values as paramText prints them.
    const char* typed;
    const char* text;
    const char* params;
};

TEST(GetSearchString, BuildsTheConditionOfWhatWasTyped) {
    GlobalLikeSymbol = "%";
    // "&" joins with and, "~" with or, and "*" becomes the wildcard inside a piece. The first
    // piece is tied to the start of the field and later ones match anywhere: "мол&ко" gives "мол%"
    // and "%ко%". A leading "=" compares whole values without wildcards. Empty pieces are dropped,
    // so "=~a&b" keeps just the and. No inner brackets are added, so "a&b~c" reads as (a and b) or
    // c by SQL precedence.
    const SearchCase cases[] = {
        {"мол", " (NAME like CAST(:Search1 AS VARCHAR(250))) ", "Search1=мол%;"},
        {"мол*ко", " (NAME like CAST(:Search1 AS VARCHAR(250))) ", "Search1=мол%ко%;"},
        {"мол&ко", " (NAME like CAST(:Search1 AS VARCHAR(250)) and NAME like CAST(:Search2 AS VARCHAR(250))) ", "Search1=мол%;Search2=%ко%;"},
        {"a~b", " (NAME like CAST(:Search1 AS VARCHAR(250)) or NAME like CAST(:Search2 AS VARCHAR(250))) ", "Search1=a%;Search2=%b%;"},
        {"=&мол", " (NAME = CAST(:Search1 AS VARCHAR(250))) ", "Search1=мол;"},
        {"мол%&", " (NAME like CAST(:Search1 AS VARCHAR(250))) ", "Search1=мол%;"},
        {"&&", " (NAME like CAST(:Search1 AS VARCHAR(250))) ", "Search1=%;"},
        {"=~a&b", " (NAME = CAST(:Search1 AS VARCHAR(250)) and NAME = CAST(:Search2 AS VARCHAR(250))) ", "Search1=a;Search2=b;"},
        {"a&b~c", " (NAME like CAST(:Search1 AS VARCHAR(250)) and NAME like CAST(:Search2 AS VARCHAR(250)) or NAME like CAST(:Search3 AS VARCHAR(250))) ",
         "Search1=a%;Search2=%b%;Search3=%c%;"},
    };
    for (const auto& c : cases) {
        const TSqlCondition r = GetSearchString("NAME", c.typed);
        EXPECT_EQ(r.Text, c.text) << c.typed;
        EXPECT_EQ(paramText(r), c.params) << c.typed;
    }
    // Nothing typed gives no condition, while "&&" in the table gives the pattern "%".
    EXPECT_TRUE(GetSearchString("NAME", "").Empty());
}

TEST(GetSearchString, TypedWildcardsAndQuotesStayInTheValue) {
    GlobalLikeSymbol = "%";
    const TSqlCondition r = GetSearchString("NAME", "10%_x' or '1'='1");
    // The escape clause appears because the input holds wildcards that must be taken literally;
    // the conditions in the table above have none. The doubled backslash is a single one in the
    // SQL.
    EXPECT_EQ(r.Text, " (NAME like CAST(:Search1 AS VARCHAR(250)) escape '\\') ");
    // Both "%" and "_" get a backslash, the quotes stay as typed, and the final "%" is the added
    // wildcard.
    EXPECT_EQ(paramText(r), "Search1=10\\%\\_x' or '1'='1%;");
    // A quote never reaches the statement text.
    EXPECT_EQ(GetSearchString("NAME", "O'Brien' --").Text, GetSearchString("NAME", "OBrien").Text);
}

// ---------------------------------------------------------------- builders

TEST(StatementBuilders, KeyFieldsAreLeftOutWhereverTheyStand) {
    // Id stands last in the list here, and leaving it out must not leave a comma behind Kol.
    EXPECT_EQ(UpdateSQLByIdText({"Name", "Kol", "Id"}, "Doc"),
              "UPDATE Doc SET \n Name = :Name, \n Kol = :Kol\nWHERE id = :Id");
    // "ID" is recognised as the key whatever its case. Here IdLabel is part of the key as well and
    // moves to the WHERE.
    EXPECT_EQ(UpdateSQLByIdLabelText({"IdLabel", "Cena", "ID"}, "LabelCena"),
              "UPDATE LabelCena SET \n Cena = :Cena\nWHERE id = :Id and IdLabel = :IdLabel");
    EXPECT_EQ(InsertSQLText({"Id", "Name"}, "Doc"), "INSERT INTO Doc (\nId, \nName\n) VALUES (\n:Id, \n:Name\n)");
}

TEST(StatementBuilders, TheTextIsReplacedOnlyWhenItDiffers) {
    TcsExecSQLQuery q;
    SetInsertSQL({"Id", "Name"}, q, "Doc");
    q.Prepare();
    SetInsertSQL({"Id", "Name"}, q, "Doc");
    // Setting the same text again would cost the preparation, so the query must still be prepared
    // here. The shorter field list below changes the text and does drop it.
    EXPECT_TRUE(q.Prepared());
    SetInsertSQL({"Id"}, q, "Doc");
    EXPECT_FALSE(q.Prepared());

    TqxQuery cq;
    SetUpdateSQLById({"Id", "Name"}, cq, "Doc");
    EXPECT_EQ(cq.SqlText(), UpdateSQLByIdText({"Id", "Name"}, "Doc"));
    TcsBDEQuery lq;
    SetUpdateSQLByIdLabel({"Id", "IdLabel", "Kol"}, lq, "D_ROWS");
    EXPECT_EQ(lq.SqlText(), "UPDATE D_ROWS SET \n Kol = :Kol\nWHERE id = :Id and IdLabel = :IdLabel");
}

// ---------------------------------------------------------------- parameters as text

TEST(QueryParamsText, TypedParametersComeBackAsTheyWere) {
    TSqlParamValues params = {
        {"DATEFROM", Value::date(TDateTime::fromDate(2024, 2, 1), DatePart::Date)},
        {"IDSHOP", Value(int64_t{12})},
        {"NAME", Value("молоко")},
        {"SUMMA", Value(12.5)},
        {"NOTHING", Value::null()},
    };
    std::vector<std::string> lines;
    SaveQueryParams(params, lines);
    // A letter in brackets records the type: D, I, S or F. The null parameter gets no line, so
    // five parameters give four lines.
    EXPECT_EQ(lines, (std::vector<std::string>{"DATEFROM=(D) 01.02.2024", "IDSHOP=(I) 12", "NAME=(S) молоко",
                                               "SUMMA=(F) 12.5"}));

    // Names differ in case from the saved ones and still match. Other has no line and keeps its
    // value.
    TSqlParamValues loaded = {{"DateFrom", Value::null()}, {"IdShop", Value::null()}, {"Name", Value::null()},
                              {"Summa", Value::null()},    {"Other", Value("kept")}};
    LoadQueryParams(loaded, lines);
    // Equality with the original shows that the type came back and not just the text.
    EXPECT_EQ(loaded[0].second, params[0].second);
    EXPECT_EQ(loaded[1].second, params[1].second);
    EXPECT_EQ(loaded[2].second, params[2].second);
    EXPECT_EQ(loaded[3].second, params[3].second);
    EXPECT_EQ(loaded[4].second, Value("kept"));
}

TEST(QueryParamsText, AnUnknownLetterChangesNothing) {
    qx::db::Params params;
    params.set("X", Value(int64_t{1}));
    params.set("DATEFROM", Value::null());
    // The line with the unknown letter is skipped and loading goes on to the next. The letter D
    // also covers a date with a time.
    LoadQueryParams(params, {"X=(Q) 5", "DATEFROM=(D) 01.02.2024 10:30"});
    EXPECT_EQ(params.get("X"), Value(int64_t{1}));
    EXPECT_EQ(params.get("DATEFROM"), Value(TDateTime::fromDateTime(2024, 2, 1, 10, 30, 0)));
}

// ---------------------------------------------------------------- with a database

// One database for the suite; the tests only add rows of their own.
class CommonSqlDb : public SuiteDatabaseFixture {
protected:
    // The tests depend on these rows in detail: the blank after Молоко shows where names are
    // trimmed, Id 5 is left free for the retry test to insert, and row 6 is there to be updated.
    static void SetUpTestSuite() {
        // Rows of the setting groups of the core schema.
        OpenSuiteDatabase({"INSERT INTO SettingGroup (Id, Name) VALUES (1, 'Молоко ')",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (2, 'Кефир')",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (3, '10% скидка')",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (4, 'O''Brien')",
                           "INSERT INTO SettingGroup (Id, Name) VALUES (6, 'spare')"});
    }
    static void TearDownTestSuite() {
        CloseSuiteDatabase();
    }
    void SetUp() override { GlobalLikeSymbol = "%"; }

    // Runs a condition as callers would, with the values bound apart from the text, and returns
    // the ids in ascending order.
    static std::vector<int64_t> findIds(const TSqlCondition& c) {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        // There are no blanks around the condition here. Search conditions bring their own, and a
        // comma-list condition stands in brackets, which part it from WHERE and ORDER. An empty
        // condition would break the statement.
        q.SetSQL("SELECT Id FROM SettingGroup WHERE" + c.Text + "ORDER BY Id");
        c.ApplyTo(q);
        std::vector<int64_t> ids;
        for (const auto& r : OpenRows(q).Rows) ids.push_back(r.at(0).asInt64());
        return ids;
    }

};

TEST_F(CommonSqlDb, SearchConditionsFindTheRightRows) {
    EXPECT_EQ(findIds(GetSearchString("Name", "Мол")), (std::vector<int64_t>{1}));
    // The field may be an SQL expression. "К%" finds КЕФИР and "%ЛОК%" finds МОЛОКО, hence both
    // ids.
    EXPECT_EQ(findIds(GetSearchString("Upper(Name)", "К~ЛОК")), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(findIds(GetSearchString("Name", "10%")), (std::vector<int64_t>{3}));
    // A typed "%" is a percent sign, not "anything".
    EXPECT_EQ(findIds(GetSearchString("Name", "1%к")), (std::vector<int64_t>{}));
    EXPECT_EQ(findIds(GetSearchString("Name", "O'B")), (std::vector<int64_t>{4}));
    EXPECT_EQ(findIds(GetSearchString("Name", "x' or '1'='1")), (std::vector<int64_t>{}));
    // A pattern longer than the column still runs.
    EXPECT_EQ(findIds(GetSearchString("Name", "Молоко и кефир и сметана и творог")), (std::vector<int64_t>{}));
    EXPECT_EQ(findIds(SQLWhereFromCommaString(",2,4,", "Id")), (std::vector<int64_t>{2, 4}));
}

TEST_F(CommonSqlDb, NamesOfListedRowsAreTrimmedAndJoined) {
    EXPECT_EQ(GetNameFromCommaString(" 1 , 2 ", MainConnectionName, "SettingGroup", "Id", "Name", "; "), "Молоко; Кефир");
    EXPECT_EQ(GetNameFromCommaString(",,", MainConnectionName, "SettingGroup", "Id", "Name", "; "), "");
    // Table and field names can't be bound as parameters and go into the statement text, so one
    // that is not a plain name from the catalogue raises.
    EXPECT_THROW(GetNameFromCommaString("1", MainConnectionName, "SettingGroup", "Id", "Name FROM SettingGroup --", ","),
                 std::invalid_argument);
    EXPECT_THROW(GetNameFromCommaString("1", MainConnectionName, "NoSuchTable", "Id", "Name", ","), std::invalid_argument);
}

TEST_F(CommonSqlDb, CommonQueryReportsFailureWithoutRaising) {
    // Connection names are matched without regard to case.
    EXPECT_TRUE(CommonQuery(LowerCaseAnsi(MainConnectionName), "UPDATE SettingGroup SET Name = 'x' WHERE Id = 6"));
    EXPECT_FALSE(CommonQuery(MainConnectionName, "UPDATE NoSuchTable SET Name = 'x'"));
    EXPECT_FALSE(CommonQuery("NoSuchConnection", "UPDATE SettingGroup SET Name = 'x'"));
    std::string error;
    EXPECT_FALSE(CommonQueryErr(MainConnectionName, "UPDATE NoSuchTable SET Name = 'x'", error));
    // The server turns unquoted names to upper case, so that is how the table appears in its
    // message.
    EXPECT_NE(error.find("NOSUCHTABLE"), std::string::npos) << error;
    EXPECT_TRUE(CommonQueryErr(MainConnectionName, "UPDATE SettingGroup SET Name = 'y' WHERE Id = 6", error));
    // The same string still held the earlier failure; a successful call empties it.
    EXPECT_EQ(error, "");
}

TEST_F(CommonSqlDb, ExecSQLWithRetryTriesAtLeastTwice) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("INSERT INTO SettingGroup (Id, Name) VALUES (1, 'dup')");
    // A count of 0 is accepted. Id 1 is already taken, so repeating the insert can't help and the
    // result is false.
    EXPECT_FALSE(ExecSQLWithRetry(q, 0));
    q.SetSQL("INSERT INTO SettingGroup (Id, Name) VALUES (5, 'new')");
    EXPECT_TRUE(ExecSQLWithRetry(q, 3));
}

TEST_F(CommonSqlDb, CatalogueChecksTablesAndFields) {
    // The name comes back in the catalogue's own spelling, upper case here, whatever the caller
    // typed.
    EXPECT_EQ(CheckedTableName(*conn, "settinggroup"), "SETTINGGROUP");
    EXPECT_EQ(CheckedFieldName(*conn, "SettingGroup", "name"), "NAME");
    // The whole argument has to be a table name; an added alias is refused.
    EXPECT_THROW(CheckedTableName(*conn, "SettingGroup g"), std::invalid_argument);
    EXPECT_THROW(CheckedFieldName(*conn, "SettingGroup", "Price"), std::invalid_argument);
    // Turns true when VARNOTE exists and holds 250 characters, so a missing field and a wrong
    // length both fail below.
    bool found = false;
    for (const auto& f : CatalogueFields(*conn, "CommonSetting"))
        if (f.Name == "VARNOTE") found = f.CharLength == 250;
    EXPECT_TRUE(found);
}

// What the connection keeps of the catalogue follows the program's own
// schema changes: made through it or through another attachment, committed
// or taken back.
TEST_F(CommonSqlDb, KeptCatalogueFollowsTheProgramsSchemaChanges) {
    // Asks the catalogue afresh on each call, so a stale kept copy would show up as a wrong
    // answer.
    auto has = [](const char* Field) {
        for (const auto& f : CatalogueFields(*conn, "SettingGroup"))
            if (f.Name == Field) return true;
        return false;
    };
    EXPECT_FALSE(has("NOTE2"));
    ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE SettingGroup ADD Note2 VARCHAR(20)"));
    EXPECT_TRUE(has("NOTE2"));
    EXPECT_EQ(CheckedFieldName(*conn, "SettingGroup", "note2"), "NOTE2");
    {
        // A second attachment makes and commits the change, and conn has to notice it without
        // having run the statement itself. The block closes that attachment before the check.
        qx::db::Attachment other = db->attachAnother();
        qx::db::Transaction tx(other);
        other.executeImmediate(tx, "ALTER TABLE SettingGroup DROP Note2");
        tx.commit();
    }
    EXPECT_FALSE(has("NOTE2"));
    EXPECT_THROW(CheckedFieldName(*conn, "SettingGroup", "note2"), std::invalid_argument);

    conn->StartGlobalTransaction();
    ASSERT_TRUE(CommonQuery(MainConnectionName, "ALTER TABLE SettingGroup ADD Note3 VARCHAR(20)"));
    // The result is ignored on purpose: the call reads the catalogue while the new field is still
    // uncommitted, so that there is something to forget after the rollback.
    has("NOTE3");
    conn->RollbackGlobalTransaction();
    EXPECT_FALSE(has("NOTE3"));
}

TEST_F(CommonSqlDb, OpenByParamReopensOnOneParameter) {
    TcsViewQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("SELECT Name FROM SettingGroup WHERE Id = :Id");
    EXPECT_TRUE(OpenByParam(&q, "Id", Variant(2)));
    EXPECT_EQ(q["Name"].asString(), "Кефир");
    // False means that the query opened but found no row.
    EXPECT_FALSE(OpenByParam(&q, "Id", Variant(99)));
    // The cast gives the null pointer a type, without which the right OpenByParam could not be
    // chosen. A null query gives false.
    EXPECT_FALSE(OpenByParam(static_cast<TcsViewQuery*>(nullptr), "Id", Variant(2)));
    // A text the server cannot take as an Id: an empty one gives false, any other raises.
    EXPECT_FALSE(OpenByParam(&q, "Id", Variant("")));
    EXPECT_ANY_THROW(OpenByParam(&q, "Id", Variant("abc")));

    TqxQuery cq;
    cq.SetDatabaseName(MainConnectionName);
    cq.SetSqlText("SELECT Name FROM SettingGroup WHERE Id = :Id");
    EXPECT_TRUE(OpenByParam(&cq, "Id", Variant(1)));
    // The value comes as stored, with its trailing blank; GetNameFromCommaString trims, this does
    // not.
    EXPECT_EQ(cq.fieldByName("Name").asString(), "Молоко ");
}

TEST_F(CommonSqlDb, SavedParametersOpenTheSameRowsAgain) {
    TqxQuery first;
    first.SetDatabaseName(MainConnectionName);
    // One parameter for each of three types. The date condition compares equal dates, so it lets
    // rows through just when the date survives the round trip or becomes earlier.
    first.SetSqlText("SELECT Id FROM SettingGroup WHERE Id >= :IdFrom AND Name LIKE :Name AND CAST('01.02.2024' AS DATE) >= :DateFrom");
    first.ParamByName("IdFrom")->set(Value(int64_t{2}));
    first.ParamByName("Name")->set(Value("К%"));
    first.ParamByName("DateFrom")->set(Value::date(TDateTime::fromDate(2024, 2, 1), DatePart::Date));
    std::vector<std::string> lines;
    SaveQueryParams(first.params(), lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"IdFrom=(I) 2", "Name=(S) К%", "DateFrom=(D) 01.02.2024"}));

    TqxQuery second;
    second.SetDatabaseName(MainConnectionName);
    // The text must come first, because the parameters to be filled are those it names.
    second.SetSqlText(first.SqlText());
    LoadQueryParams(second.params(), lines);
    second.open();
    ASSERT_FALSE(second.eof());
    // Of the rows from Id 2 on, Кефир alone begins with К, so the second query ends after one row.
    EXPECT_EQ(second.fieldByName("Id").asInteger(), 2);
    second.next();
    EXPECT_TRUE(second.eof());
}

TEST_F(CommonSqlDb, ValuesToParamsConvertsTextsByTheSourceFieldTypes) {
    TcsViewQuery source;
    source.SetDatabaseName(MainConnectionName);
    // The casts give the source one field of each kind that the texts below must be converted to.
    source.SetSQL("SELECT Id, Name, CAST(1.5 AS DOUBLE PRECISION) AS Price, CAST('01.02.2024' AS DATE) AS D "
                  "FROM SettingGroup WHERE Id = 1");
    source.open();
    TcsExecSQLQuery q;
    q.SetSQL("UPDATE SettingGroup SET Name = :Name WHERE Id = :Id AND :Price > 0 AND :D > :Other");
    q.ParamByName("Other") = Value("kept");
    // Each entry is a "NAME=value" text, and names match without regard to case. The date is read
    // as day.month.year, so "03.04.2024" is 3 April.
    ValuesToParams(q, source, {{"ID=12", {}}, {"Name=Кефир", {}}, {"PRICE=2.5", {}}, {"D=03.04.2024", {}}});
    EXPECT_EQ(q.ParamByName("Id"), Value(int64_t{12}));
    EXPECT_EQ(q.ParamByName("Name"), Value("Кефир"));
    EXPECT_EQ(q.ParamByName("Price"), Value(2.5));
    EXPECT_EQ(q.ParamByName("D"), Value::date(TDateTime::fromDate(2024, 4, 3), DatePart::Date));
    EXPECT_EQ(q.ParamByName("Other"), Value("kept"));

    // Without a line a null string parameter becomes "", others stay null.
    TcsExecSQLQuery empty;
    empty.SetSQL("UPDATE SettingGroup SET Name = :Name WHERE Id = :Id");
    ValuesToParams(empty, source, {});
    EXPECT_EQ(empty.ParamByName("Name"), Value(std::string()));
    EXPECT_TRUE(empty.ParamByName("Id").isNull());
}

TEST(CommonQueryLocal, ANameWithoutServerConnectionRunsOnTheLocalDatabase) {
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path());
    // The registry holds a pointer to a local object, so the name is registered with nullptr at
    // the end, before that object is destroyed.
    RegisterLocalDatabase("DBTEMP_SQL", &local);
    std::vector<std::string> boxes;
    MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return 1;
    });

    EXPECT_TRUE(CommonQuery("dbtemp_sql", "CREATE TABLE T1 (ID INTEGER)"));
    EXPECT_TRUE(local.tableExists("T1"));
    // A broken statement is reported by the result alone; the empty box list further down confirms
    // it.
    EXPECT_FALSE(CommonQuery("DBTEMP_SQL", "CREATE TABLE"));
    const auto file = local.tableFile("T2");
    EXPECT_TRUE(CreateFileBySQL("DBTEMP_SQL", file, "CREATE TABLE T2 (ID INTEGER)"));
    // An old file of that name is replaced.
    EXPECT_TRUE(CreateFileBySQL("DBTEMP_SQL", file, "CREATE TABLE T2 (ID INTEGER, NAME VARCHAR(10))"));
    // front() is evaluated just when the check fails, that is when there is a box to print.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The statement creates T4 while the file asked for is that of T3, so the call fails and shows
    // one box naming the expected file.
    EXPECT_FALSE(CreateFileBySQL("DBTEMP_SQL", local.tableFile("T3"), "CREATE TABLE T4 (ID INTEGER)"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при создании временного файла '" + local.tableFile("T3").string() + "'");

    SetMessageHandler(previous);
    RegisterLocalDatabase("DBTEMP_SQL", nullptr);
}

} // namespace
