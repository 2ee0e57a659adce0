// The data functions of scripts on the program's own enterprise database:
// the global transaction, conditions that scripts splice into their SQL,
// one-value reads by column type, queries of open forms, dates of
// actuality, copying a dataset into local tables, and the script constants.

#include "script/library/csDataFunctions.h"

#include "core/data/CommonSql.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csViewQuery.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "script/library/csFunctions.h"
#include "script/library/csScripter.h"
#include "support/TempDir.h"
#include "trade/core/TradeCoreFixture.h"
#include "ui/base/FormQuery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace qx::script;

namespace {

// The tests here compile and run script text directly instead of storing it first. The constants
// of scripts are wired to the test's shop, so a test can change a value on one side and look at it
// on the other.
class DataFunctions : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        // These hooks capture the fixture, so they may not outlive it; TearDown replaces the whole
        // host with an empty one.
        FunctionsHost().SetConst = [this](std::string_view n, const Variant& v) { shop->SetConst(n, v); };
        FunctionsHost().GetConst = [this](std::string_view n) { return shop->GetConst(n); };
        FunctionsHost().ClearConst = [this] { shop->ClearConst(); };
        FunctionsHost().DeleteConst = [this](std::string_view n) { return shop->DeleteConst(n); };
        RegisterFunctionLibrary();
        // The global unit is dropped and rebuilt after the hooks and the library are in place, so
        // nothing remains from a unit built by an earlier test.
        resetGlobalUnit();
        globalUnit();
        qx::ui::app().reset();
        exec("DELETE FROM Label WHERE Id >= 900");
    }
    void TearDown() override {
        // A test may stop with the global transaction still open, as the one that starts it twice
        // can. It is rolled back here, before the base class takes the connection down.
        if (conn->IsGlobalTransaction) conn->RollbackGlobalTransaction();
        qx::ui::app().reset();
        FunctionsHost() = {};
        resetGlobalUnit();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Runs a script; its variable r afterwards. A run-time error is the
    // script's error text in `error`.
    Variant run(const std::string& text) {
        error.clear();
        Script s;
        s.setText(text);
        EXPECT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        // A script that does not compile has already failed the test above; returning here keeps
        // it from being executed.
        if (!s.compiled()) return Variant();
        try {
            s.execute();
        } catch (const std::exception& e) {
            // A run-time error does not fail the test by itself. It is kept as text, so tests that
            // expect one can look at the message, while those that expect none compare it with an
            // empty string.
            error = e.what();
            return Variant();
        }
        return s.variable("r");
    }
    // The condition is spliced into the statement as it stands, so callers pass complete SQL.
    static std::int64_t count(const std::string& where) {
        return value("SELECT count(*) FROM Label WHERE " + where).asInt64();
    }
    std::string error;
};

// Two inserts are rolled back together, and a third is then committed, which shows that the rows
// vanish because of the rollback and not because the inserts failed. The doubled quotes are the
// script's way of writing one quote inside a string.
TEST_F(DataFunctions, RollbackOfTheGlobalTransactionUndoesEveryStatement) {
    run("begin StartGlobalTransaction; SQLExecute('insert into Label (Id, FullName) values (901, ''a'')'); "
        "SQLExecute('insert into Label (Id, FullName) values (902, ''b'')'); RollbackGlobalTransaction; end.");
    EXPECT_EQ(error, "");
    EXPECT_EQ(count("Id in (901, 902)"), 0);
    EXPECT_FALSE(conn->IsGlobalTransaction);
    run("begin StartGlobalTransaction; SQLExecute('insert into Label (Id, FullName) values (903, ''c'')'); "
        "CommitGlobalTransaction; end.");
    EXPECT_EQ(count("Id = 903"), 1);
    // Ending it when none is open does nothing; starting it twice stops the script.
    run("var r: Integer; begin CommitGlobalTransaction; RollbackGlobalTransaction; r := 1; end.");
    EXPECT_EQ(error, "");
    // The second start has to stop the script. A transaction still open after it is rolled back in
    // TearDown.
    run("begin StartGlobalTransaction; StartGlobalTransaction; end.");
    EXPECT_NE(error.find("Глобальная транзакция уже открыта"), std::string::npos) << error;
}

// The script raises before it reaches its commit and has no handler of its own. It therefore goes
// through the script runner, which has to end the transaction the script left behind; the plain
// run of this fixture would not show that.
TEST_F(DataFunctions, AScriptThatFailsInsideTheGlobalTransactionLeavesNothing) {
    TcsScripter runner;
    runner.DatabaseName = MainConnectionName;
    ASSERT_TRUE(runner.AddScript("T", "begin StartGlobalTransaction; SQLExecute('insert into Label (Id, FullName) values (904, ''d'')'); "
                                      "raise Exception.Create('stop'); CommitGlobalTransaction; end.",
                                 false, true, true, -1, std::nullopt, 0));
    EXPECT_FALSE(runner.RunScriptByName("T", false));
    // The script contains no rollback, so a closed transaction here is the runner's doing.
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(count("Id = 904"), 0);
}

// Commas, semicolons and blanks separate the numbers, and empty pieces are skipped: \",5,,7,\"
// gives the two ids 5 and 7. A list with no number gives an empty text, not an empty pair of
// brackets, so the caller has to allow for having no condition at all.
TEST_F(DataFunctions, CommaListsGiveConditionsOfIntegersOnly) {
    const std::pair<const char*, const char*> rows[] = {
        {",5,,7,", "(Id = 5 OR Id = 7)"},
        {"1, 2;3", "(Id = 1 OR Id = 2 OR Id = 3)"},
        {" ; , ", ""},
        {"", ""},
    };
    for (auto [list, where] : rows) EXPECT_EQ(ScriptWhereFromCommaString(list, "Id"), where) << list;
    // A piece that is not an integer is refused outright rather than left out, so text from the
    // list cannot become part of the SQL. The script call below must report the same refusal and
    // name the piece.
    EXPECT_THROW(ScriptWhereFromCommaString("5;x", "Id"), std::invalid_argument);
    EXPECT_THROW(ScriptWhereFromCommaString("5) or (1=1", "Id"), std::invalid_argument);
    run("var r: String; begin r := SQLWhereFromCommaString('5;x', 'Id'); end.");
    EXPECT_NE(error.find("\"x\""), std::string::npos) << error;
}

// The first piece is matched from the start of the value and later ones anywhere in it; & joins
// them with and, ~ with or. A leading =& asks for equality, * becomes %, and a & with nothing
// after it adds no condition. Quotes are doubled. The result begins with a space, which is what
// lets it follow the word where directly in the script below.
TEST_F(DataFunctions, SearchStringsFollowTheTypedPattern) {
    const std::pair<const char*, const char*> rows[] = {
        {"abc&def", " (NAME like 'abc%' and NAME like '%def%') "},
        {"abc~def", " (NAME like 'abc%' or NAME like '%def%') "},
        {"=&abc", " (NAME = 'abc') "},
        {"a*c&", " (NAME like 'a%c%') "},
        {"O'Br", " (NAME like 'O''Br%') "},
        {"", ""},
    };
    for (auto [text, where] : rows) EXPECT_EQ(ScriptSearchString("NAME", text, "%"), where) << text;
    // A quote in the text stays a character of the pattern (the goods name).
    exec("INSERT INTO Label (Id, FullName) VALUES (905, 'O''Brien'' tea')");
    // The script's string is O'Brien' with both quotes part of the name, so the pattern has to
    // find the stored \"O'Brien' tea\" by its beginning.
    const Variant n = run("var r: Variant; begin r := SQLSelect('select count(*) from Label where' + "
                          "GetSearchString('FullName', 'O''Brien''')); end.");
    EXPECT_EQ(n.toString(), "1");
}

// With Id = -1 there is no row, so the kind of the answer can be told only from the column: 0 for
// an integer, an empty text for a string, and a default TDateTime for a date. Scripts can then use
// the result without testing it for null.
TEST_F(DataFunctions, SQLSelectAnswersByColumnTypeAndKeepsAmountsExact) {
    const std::pair<const char*, Variant::Kind> rows[] = {
        {"select Id from Label where Id = -1", Variant::Kind::Int},
        {"select FullName from Label where Id = -1", Variant::Kind::Text},
        {"select DateSeb from Label where Id = -1", Variant::Kind::Date},
    };
    for (auto [sql, kind] : rows) {
        const Variant v = SQLSelectExact(sql);
        EXPECT_EQ(v.kind(), kind) << sql;
        if (kind == Variant::Kind::Date) EXPECT_EQ(*v.asDate(), TDateTime()) << sql;
        else EXPECT_EQ(v.toString(), kind == Variant::Kind::Int ? "0" : "") << sql;
    }
    exec("DELETE FROM Main WHERE Id = 900");
    // The amount is bound as a Currency parameter, so it does not pass through a floating number
    // on its way in.
    exec("INSERT INTO Main (Id, Summa) VALUES (900, :S)", {{"S", qx::db::Value(*Currency::parse("123456789012.3456"))}});
    const Variant s = run("var r: Variant; begin r := SQLSelect('select Summa from Main where Id = 900'); end.");
    // The kind is asserted first because the next line dereferences asMoney.
    ASSERT_EQ(s.kind(), Variant::Kind::Money);
    EXPECT_EQ(s.asMoney()->toString(), "123456789012.3456");
    EXPECT_EQ(run("var r: Variant; begin r := SQLSelect('select Id from Main where Id = 900'); end.").kind(), Variant::Kind::Int);
}

// Two forms share the name frmGoods, and the older has no qList. The lookup must not give up at a
// form of the right name that lacks the component.
TEST_F(DataFunctions, FormQueriesAreFoundByFormAndComponentName) {
    exec("INSERT INTO Label (Id, FullName) VALUES (906, 'x')");
    auto* older = new qx::ui::Form(nullptr);
    older->setName("frmGoods");
    auto* form = new qx::ui::Form(nullptr);
    form->setName("frmGoods");
    auto* q = form->make<TcsQueryComponent>("qList");
    q->Query().SetDatabaseName(MainConnectionName);
    q->Query().SetSqlText("select Id from Label where Id = :Id");
    q->Query().ParamByName("Id")->set(Variant(std::int64_t{906}));
    q->Query().open();
    // qOther is found under its name but is a form and not a query, so the lookup below has to
    // answer with a null pointer.
    form->make<qx::ui::Form>("qOther");
    // The name is accepted in quotes and in a different letter case.
    EXPECT_EQ(FindFormQuery("'FRMGOODS.qList'"), &q->Query());
    EXPECT_EQ(FindFormQuery("frmGoods.qOther"), nullptr);

    // A text that does not open keeps the old one, open as it was.
    EXPECT_EQ(run("var r: Boolean; begin r := SetQuerySQL('frmGoods.qList', 'select Nothing from Nowhere'); end.").toString(),
              "False");
    EXPECT_EQ(q->Query().SqlText(), "select Id from Label where Id = :Id");
    EXPECT_TRUE(q->Query().active());
    // The parameter value 906 is still there after the failed change of text, which would have
    // been lost had the old query been rebuilt without it.
    EXPECT_EQ(run("var r: Variant; begin r := GetQueryParam('frmGoods.qList', 'Id'); end.").toString(), "906");
    EXPECT_EQ(run("var r: Boolean; begin r := QueryRefresh('frmGoods.qList', True); end.").toString(), "True");
    EXPECT_TRUE(boxes.empty());
    // An unknown form makes QueryRefresh answer False without a message, whereas SetQuerySQL below
    // shows one. The counts of boxes taken between the calls tell the two apart.
    EXPECT_EQ(run("var r: Boolean; begin r := QueryRefresh('frmNone.qList', True); end.").toString(), "False");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(run("var r: Boolean; begin r := SetQuerySQL('frmNone.qList', 'select 1 from rdb$database'); end.").toString(),
              "False");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Не найден Query \"frmNone.qList\"");
    EXPECT_EQ(run("var r: Boolean; begin r := SetQueryParam('frmGoods.qList', 'Nope', 1); end.").toString(), "False");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "Параметр \"Nope\" не найден в Query \"frmGoods.qList\"");
    // Both forms were made without an owner, so the test deletes them itself.
    delete form;
    delete older;
}

// The arguments are the date, the kind and the id. Kind 1 with id 0 shows a message and stores
// nothing. Kind 2 with id 30 is stored under COMMONSPR_30 as text, and kind 5 is refused although
// its id is given. Neither refusal stops the script.
TEST_F(DataFunctions, DatesOfActualityNeedAnId) {
    run("begin SetDateActual(Date, 1, 0); end.");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "SetDateActual: Не указан ID объекта учета");
    EXPECT_TRUE(shop->DateActualOverrides.empty());
    run("begin SetDateActual(EncodeDate(2024, 3, 1), 2, 30); SetDateActual(Date, 5, 1); end.");
    EXPECT_EQ(shop->DateActualOverrides["COMMONSPR_30"], "01.03.2024");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "SetDateActual: Недопустимое значение параметра KindOfDate (0 или 1 или 2)");
    run("begin SetDateActual(0, 2, 30); end.");
    // An empty date removes the entry instead of storing an empty text. The check uses count,
    // because indexing would create the key it is looking for.
    EXPECT_EQ(shop->DateActualOverrides.count("COMMONSPR_30"), 0u);
}

// The enterprise's date a script sets holds against the dates the date form
// and the period closing set later, until the script sets an empty date.
TEST_F(DataFunctions, TheScriptsDateOfActualityOverridesTheOthers) {
    // Kind 0 is accepted with id 0, unlike kind 1 in the test above.
    run("begin SetDateActual(EncodeDate(2024, 2, 15), 0, 0); end.");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", shop->DateActual), "15.02.2024");
    // This later date must have no effect while the script's own is in force; the same call works
    // further down, after the script has passed 0.
    shop->SetDateActual(TDateTime::fromDate(2024, 3, 1));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", shop->DateActual), "15.02.2024");
    run("begin SetDateActual(0, 0, 0); end.");
    shop->SetDateActual(TDateTime::fromDate(2024, 3, 1));
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", shop->DateActual), "01.03.2024");
}

// A dBASE III file read back by its own layout: header, field descriptors,
// fixed-width records.
struct DbfRead {
    // The name and the one-letter type of each field, in file order. The rows keep the raw text of
    // their values, still padded with blanks and in the file's own code page.
    std::vector<std::pair<std::string, char>> fields;
    std::vector<std::vector<std::string>> rows;
};
// Field descriptors are 32 bytes long, start at offset 32 and end at a 0x0D byte: three of them
// fill offsets 32 to 127, and the mark stands at 128. A file that is too short or does not begin
// with 0x03 gives an empty result, which the callers notice by the field count.
DbfRead readDbf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Two bytes, low one first. The casts matter because a plain char may be signed, and a byte
    // above 127 would then spoil the sum.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8); };
    DbfRead r;
    if (b.size() < 32 || b[0] != 0x03) return r;
    // Just the low two bytes of the record count are taken, which is enough for tables of up to
    // 65535 rows.
    const std::uint32_t n = static_cast<unsigned char>(b[4]) | (static_cast<unsigned char>(b[5]) << 8);
    const int header = u16(8);
    std::vector<int> widths;
    for (std::size_t at = 32; b[at] != 0x0D; at += 32) {
        // The name is padded with zero bytes, so building the string from a C pointer stops at its
        // end. The type letter is at offset 11 of the descriptor and the width at 16.
        r.fields.emplace_back(std::string(b.c_str() + at), b[at + 11]);
        widths.push_back(static_cast<unsigned char>(b[at + 16]));
    }
    // Records begin where the header says it ends, not right after the last descriptor.
    std::size_t at = static_cast<std::size_t>(header);
    for (std::uint32_t i = 0; i < n; ++i) {
        ++at;  // deletion flag
        auto& row = r.rows.emplace_back();
        for (int w : widths) {
            row.push_back(b.substr(at, static_cast<std::size_t>(w)));
            at += static_cast<std::size_t>(w);
        }
    }
    return r;
}

// The same open query is copied twice, once into a .db table and once into a .dbf file, because
// the extension chooses the format. One row has a null date, so that the empty form of a date is
// covered.
TEST_F(DataFunctions, CreateTableFromCopiesADataSetIntoLocalTables) {
    exec("INSERT INTO Label (Id, FullName, DateSeb) VALUES (907, 'Чай', '01.02.2024')");
    exec("INSERT INTO Label (Id, FullName, DateSeb) VALUES (908, 'Кофе', NULL)");
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path());
    RegisterLocalDatabase("TESTLOCAL", &local);
    TcsViewQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL("select Id, FullName as LongFieldNameOfGoods, DateSeb from Label where Id in (907, 908) order by Id");
    q.open();
    Unit& u = globalUnit();
    // The query is added to the global unit as Q, so the scripts below can use it without
    // declaring it.
    u.addObject("Q", dataSetRef(&q));
    EXPECT_EQ(run("var r: String; begin r := CreateTableFrom(Q, 'TESTLOCAL', 'goods.db'); end.").toString(), "goods.db");
    EXPECT_EQ(local.selectValue("select count(*) from goods").asInt64(), 2);
    // A .db table keeps the long column name and gains a filled PRIM_KEY_FIELD column of its own.
    EXPECT_EQ(local.selectValue("select LongFieldNameOfGoods from goods where Id = 908").toString(), "Кофе");
    EXPECT_GT(local.selectValue("select PRIM_KEY_FIELD from goods where Id = 907").asInt64(), 0);

    EXPECT_EQ(run("var r: String; begin r := CreateTableFrom(Q, 'TESTLOCAL', 'goods.dbf'); end.").toString(), "goods.dbf");
    const DbfRead f = readDbf(dir.path() / "goods.dbf");
    // The .dbf file has the three selected fields and no added key. Names are upper-cased and cut
    // to ten characters, so LongFieldNameOfGoods becomes LONGFIELDN.
    ASSERT_EQ(f.fields.size(), 3u);
    EXPECT_EQ(f.fields[1].first, "LONGFIELDN");
    EXPECT_EQ(f.fields[2].second, 'D');
    ASSERT_EQ(f.rows.size(), 2u);
    // The text is stored in code page 866. After conversion the three Cyrillic letters take two
    // bytes each in UTF-8, hence the 6.
    EXPECT_EQ(qx::os::cp866ToUtf8(f.rows[0][1]).substr(0, 6), "Чай");
    EXPECT_EQ(f.rows[0][2], "20240201");
    // A null date is written as eight blanks, the width of a date field.
    EXPECT_EQ(f.rows[1][2], "        ");
    // Numbers are aligned to the right: the three digits of 908 must be the last three characters.
    EXPECT_EQ(f.rows[1][0].find_first_not_of(' '), f.rows[1][0].size() - 3);

    // Without a name the table is named by the time it was made.
    const std::string stamped = run("var r: String; begin r := CreateTableFrom(Q, 'TESTLOCAL', ''); end.").toString();
    // The time of the run is not known to the test, so just the length and the prefix are
    // compared, using the pattern itself as a sample of the right length.
    ASSERT_EQ(stamped.size(), std::string("t_ddmmyyyy_hhnnss.db").size()) << stamped;
    EXPECT_EQ(stamped.substr(0, 2), "t_");
    // The last three characters, .db, are cut off to get the table name for the SQL. Counting the
    // key column rather than rows also shows that no key is null.
    EXPECT_EQ(local.selectValue("select count(PRIM_KEY_FIELD) from " + stamped.substr(0, stamped.size() - 3)).asInt64(), 2);

    EXPECT_EQ(run("var r: String; begin r := CreateTableFrom(nil, 'TESTLOCAL', 'x.db'); end.").toString(), "");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "DataSet is Null");
    // Withdrawn while the database still exists, since the registration holds its address.
    RegisterLocalDatabase("TESTLOCAL", nullptr);
}

// Names are matched without regard to case: the script writes Period, the shop finds PERIOD and
// the script reads period. Deleting an unknown name shows a message but does not fail, and Clear
// leaves the shop with an unassigned value rather than 0 or an empty text.
TEST_F(DataFunctions, ScriptConstantsAreTheBusinessObjectsOnes) {
    run("begin csVariables['Period'] := 12; end.");
    EXPECT_EQ(shop->GetConst("PERIOD").toString(), "12");
    EXPECT_EQ(run("var r: Variant; begin r := csVariables['period']; end.").toString(), "12");
    run("begin csVariables.Delete('Missing'); end.");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Пееременная Missing не объявлена");
    run("begin csVariables.Clear; end.");
    EXPECT_TRUE(shop->GetConst("Period").isUnassigned());
}

} // namespace
