/*
 * Evaluates report expressions that call the function library and checks their values, their
 * effects on data and their warnings. The expressions run SQL on the main database, read and
 * change queries on open forms by "form.query" names, copy query rows into local tables and ask
 * for documents. Three records of type 60 are inserted once for the whole suite and shared by its
 * tests, so a test that adds a record must remove it. Message boxes are collected in boxes, which
 * shows whether a failure was silent or came with a warning.
 */
#include "reports/FunctionLibraryData.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csTable.h"
#include "core/data/csViewQuery.h"
#include "core/report/Report.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "reports/TcsFunctionLibrary.h"
#include "reports/csReport.h"
#include "support/EnterpriseDatabaseFixture.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/FormQuery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using qx::report::TfrReport;
using qx::ui::app;

namespace {

class FunctionLibraryDataTest : public EnterpriseDatabaseFixture {
protected:
    // The base class goes first, as the inserts need its database. This runs once per suite and
    // not per test.
    static void SetUpTestSuite() {
        EnterpriseDatabaseFixture::SetUpTestSuite();
        for (int id : {601, 602, 603})
            ExecStatement(MainConnectionName,
                          "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 60, :C, :N, 0)",
                          {{"Id", Variant(id)}, {"C", Variant("C" + std::to_string(id))},
                           {"N", Variant(std::string(id == 601 ? "Чай" : id == 602 ? "Кофе" : "Какао"))}});
    }
    // Messages are recorded and get their default answer, so a warning does not hold up the test.
    void SetUp() override {
        app().reset();
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
    }
    void TearDown() override {
        // The handler captures this fixture and must not outlive it.
        SetMessageHandler(previousHandler);
        app().reset();
    }
    // The value of a report expression, with the manager's library registered.
    Variant calc(const std::string& Expression) { return report.Calc(Expression); }

    // A form "frmList" with the query "qList" over the records 601..603.
    TcsQuery& listQuery() {
        auto* form = new qx::ui::Form(nullptr);
        form->setName("frmList");
        auto* q = form->make<TcsQueryComponent>("qList");
        q->Query().SetDatabaseName(MainConnectionName);
        // The parameter is set before the query is opened, as the statement needs its value to
        // select rows. The returned reference points into the component on the form and holds only
        // while the form exists.
        q->Query().SetSqlText("select Id, Name from CommonSpr where Id >= :IdFrom and Id_Type = 60 order by Name");
        q->Query().ParamByName("IdFrom")->set(Variant(601));
        q->Query().open();
        return q->Query();
    }

    // Declared before report and therefore destroyed after it, so the library's manager outlives
    // the report that calls it.
    TcsReport manager;
    TfrReport report;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
};

TEST_F(FunctionLibraryDataTest, StatementsAndConditionsOfTheMainDatabase) {
    EXPECT_EQ(calc("SQLSELECT('select Name from CommonSpr where Id = 602')"), Variant("Кофе"));
    // The value is the number of rows changed, which is 3 for the shared records.
    EXPECT_EQ(calc("SQLEXECUTE('update CommonSpr set Code = Code where Id_Type = 60')"), Variant(3));
    // The database name is accepted in upper and lower case. Inside an expression a doubled quote
    // stands for one quote, so the statement receives 'C601'.
    EXPECT_EQ(calc("COMMONQUERY('RADEROVI', 'update CommonSpr set Code = ''C601'' where Id = 601')"), Variant(true));
    // A failed statement gives False here without a message, unlike SQLSELECT below.
    EXPECT_EQ(calc("EXECQUERY('raderovi', 'update NoSuchTable set X = 1', 3)"), Variant(false));
    EXPECT_TRUE(boxes.empty());
    // SQLSELECT shows its own error window and gives no value.
    EXPECT_TRUE(calc("SQLSELECT('select Nothing from Nowhere')").isEmpty());

    // Commas and semicolons both separate ids, and blanks around them are ignored.
    EXPECT_EQ(calc("SQLWHEREFROMCOMMASTRING('601, 602;603', 'Id')"), Variant("(Id = 601 OR Id = 602 OR Id = 603)"));
    EXPECT_EQ(calc("SQLWHEREFROMCOMMASTRING('', 'Id')"), Variant(""));
    // A list that holds no ids does not become SQL.
    EXPECT_THROW(calc("SQLWHEREFROMCOMMASTRING('1) or (1=1', 'Id')"), std::exception);
    // The & splits the text into terms that must all match: the first at the start of the name,
    // the later one anywhere in it. The quote in the first term is doubled again for SQL.
    EXPECT_EQ(calc("GETSEARCHSTRING('NAME', 'ч''ай&ко')"), Variant(" (NAME like 'ч''ай%' and NAME like '%ко%') "));
    EXPECT_EQ(calc("GETNAMEFROMCOMMASTRING('601,602', 'CommonSpr', 'Name')"), Variant("Чай, Кофе"));
    EXPECT_EQ(calc("GetNameFromCommaString('601', 'NoSuchTable', 'Name')"), Variant(""));
    std::vector<Variant> march5{Variant(TDateTime::fromDate(2024, 3, 5))};
    Variant value;
    // The library is called directly here, with a ready date and then a null as argument. The date
    // is written day first, so 5 March gives 05/03.
    manager.FunctionLibrary()->DoFunction("ACCESSDATE", march5, value);
    EXPECT_EQ(value, Variant("#05/03/2024"));
    std::vector<Variant> null{Variant::null()};
    manager.FunctionLibrary()->DoFunction("ACCESSDATE", null, value);
    EXPECT_TRUE(value.isNull());
}

TEST_F(FunctionLibraryDataTest, FormQueriesAreReadAndChangedByName) {
    TcsQuery& q = listQuery();
    const std::string sql = q.SqlText();
    // The tripled quotes leave the name wrapped in quotes of its own, and the query is found all
    // the same. The next call shows that the form's name may differ in case.
    EXPECT_EQ(calc("GETQUERYSQL('''frmList.qList''')"), Variant(sql));
    EXPECT_EQ(calc("GETQUERYPARAM('frmlist.qList', 'IdFrom')"), Variant(601));
    EXPECT_TRUE(boxes.empty());

    // A name without a dot finds nothing.
    EXPECT_EQ(calc("GETQUERYSQL('qList')"), Variant(""));
    EXPECT_TRUE(calc("GETQUERYPARAM('frmList.qList', 'Nope')").isNull());
    // Both failed lookups warn, in the order of the calls, though one gives an empty string and
    // the other null.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Не найден Query \"qList\"");
    EXPECT_EQ(boxes[1], "Параметр \"Nope\" не найден в Query \"frmList.qList\"");

    EXPECT_EQ(calc("SETQUERYPARAM('frmList.qList', 'IdFrom', 602)"), Variant(true));
    EXPECT_EQ(q.ParamByName("IdFrom")->value, Variant(602));

    // A statement that does not open leaves the old one, open as it was.
    boxes.clear();
    EXPECT_EQ(calc("SETQUERYSQL('frmList.qList', 'select Nothing from Nowhere')"), Variant(false));
    EXPECT_EQ(q.SqlText(), sql);
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(boxes.empty());
    // A query that is not there changed nothing: a warning and False.
    EXPECT_EQ(calc("SETQUERYSQL('frmNone.qList', 'select Id from CommonSpr')"), Variant(false));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Не найден Query \"frmNone.qList\"");
    // This statement has no IdFrom, so record 601 is among its rows although the parameter was set
    // to 602 above.
    EXPECT_EQ(calc("SETQUERYSQL('frmList.qList', 'select Id, Name from CommonSpr where Id_Type = 60 order by Name')"),
              Variant(true));
    EXPECT_TRUE(q.active());

    // Back on the same record after the reopening, though a new record now
    // stands before it.
    ASSERT_TRUE(q.locate("Id", Variant(601)));
    const int before = q.recNo();
    // The new name sorts before the other three, so record 601 moves one place down. Returning to
    // the old row number would land on a different record.
    ExecStatement(MainConnectionName, "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (604, 60, 'C4', 'Абрикос', 0)");
    EXPECT_EQ(calc("QUERYREFRESH('frmList.qList', 1)"), Variant(true));
    EXPECT_EQ(q.findField("Id")->asInteger(), 601);
    EXPECT_EQ(q.recNo(), before + 1);
    EXPECT_EQ(calc("QUERYREFRESH('frmNone.qList', 1)"), Variant(false));
    // Other tests count on exactly three records of type 60.
    ExecStatement(MainConnectionName, "DELETE FROM CommonSpr WHERE Id = 604");
}

// A dBASE III file read back by its own layout.
struct DbfRead {
    // Field names go with their type letters; the values in rows are raw bytes at full column
    // width, with the padding left on.
    std::vector<std::pair<std::string, char>> fields;
    std::vector<std::vector<std::string>> rows;
};
DbfRead readDbf(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Numbers in the file have their low byte first. The casts keep bytes above 127 from turning
    // negative.
    auto u16 = [&](std::size_t at) { return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8); };
    DbfRead r;
    // A file that is too short or of another kind gives an empty result, which the counts in the
    // test then catch.
    if (b.size() < 32 || b[0] != 0x03) return r;
    // Only the low two bytes of the record count are read, enough for up to 65535 records.
    const std::uint32_t n = static_cast<unsigned char>(b[4]) | (static_cast<unsigned char>(b[5]) << 8);
    std::vector<int> widths;
    // Field descriptors of 32 bytes follow the 32-byte header until the 0x0D mark. In each, the
    // name starts at 0 and ends with a zero byte, the type is at 11 and the width at 16.
    for (std::size_t at = 32; b[at] != 0x0D; at += 32) {
        r.fields.emplace_back(std::string(b.c_str() + at), b[at + 11]);
        widths.push_back(static_cast<unsigned char>(b[at + 16]));
    }
    // The header states its own length at offset 8, and the records begin there.
    std::size_t at = static_cast<std::size_t>(u16(8));
    for (std::uint32_t i = 0; i < n; ++i) {
        ++at;  // the deletion flag
        auto& row = r.rows.emplace_back();
        for (int w : widths) {
            row.push_back(b.substr(at, static_cast<std::size_t>(w)));
            at += static_cast<std::size_t>(w);
        }
    }
    return r;
}

TEST_F(FunctionLibraryDataTest, AQueryIsCopiedIntoLocalTables) {
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path());
    RegisterLocalDatabase("REPLOCAL", &local);
    TcsQuery& q = listQuery();
    q.close();
    // The alias is longer than a dBASE field name may be, so the copy has to shorten it.
    q.SetSqlText("select Id, Name as NameOfTheGoodsItem from CommonSpr where Id_Type = 60 order by Id");
    q.open();

    // dBASE: names cut to ten characters, texts in code page 866.
    EXPECT_EQ(calc("CREATETABLEFROM('REPLOCAL', 'frmList.qList', 'goods.dbf')"), Variant("goods.dbf"));
    const DbfRead f = readDbf(dir.path() / "goods.dbf");
    ASSERT_EQ(f.fields.size(), 2u);
    EXPECT_EQ(f.fields[1].first, "NAMEOFTHEG");
    ASSERT_EQ(f.rows.size(), 3u);
    // In code page 866 a Cyrillic letter is one byte, so three bytes hold the whole word; in UTF-8
    // it would take six.
    EXPECT_EQ(f.rows[0][1].substr(0, 3), qx::os::utf8ToCp866("Чай"));

    // Without a name: a new table "t_<stamp>.db", its own key first.
    for (const char* name : {"''", "'0'"}) {
        // An empty name and "0" both ask for a generated one.
        const std::string file = calc(std::string("CREATETABLEFROM('REPLOCAL', 'frmList.qList', ") + name + ")").toString();
        ASSERT_EQ(file.substr(0, 2), "t_") << file;
        ASSERT_EQ(file.substr(file.size() - 3), ".db") << file;
        const std::string table = file.substr(0, file.size() - 3);
        const std::vector<qx::db::FieldDef> fields = local.tableFields(table);
        ASSERT_EQ(fields.size(), 3u);
        EXPECT_EQ(fields[0].name, "PRIM_KEY_FIELD");
        EXPECT_EQ(fields[2].name, "NAMEOFTHEGOODSITEM");
        // Counting the key column leaves out nulls, so 3 also shows that the key was filled in for
        // each row.
        EXPECT_EQ(local.selectValue("select count(PRIM_KEY_FIELD) from " + table).asInt64(), 3);
        EXPECT_EQ(local.selectValue("select NAMEOFTHEGOODSITEM from " + table + " where Id = 602").toString(), "Кофе");
        local.dropTable(table);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(calc("CREATETABLEFROM('REPLOCAL', 'frmList.qNone', 'x.db')"), Variant(""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "DataSet frmList.qNone не найден");
    // An index is made on local tables only.
    EXPECT_EQ(calc("CREATEINDEXFORTABLE('frmList.qList', 'ByName', 'NameOfTheGoodsItem')"), Variant(false));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "DataSet frmList.qList не является таблицей");
    // The registration holds a pointer to a database that ends with this test, so it is taken back
    // first.
    RegisterLocalDatabase("REPLOCAL", nullptr);
}

TEST_F(FunctionLibraryDataTest, AStatementMakesALocalTableFile) {
    qx::test::TempDir dir;
    qx::db::LocalDatabase local(dir.path());
    RegisterLocalDatabase("REPLOCAL", &local);
    const std::string file = (dir.path() / "work.db").string();
    EXPECT_EQ(calc("CREATETABLQUERY('REPLOCAL', '" + file + "', 'create table work (Id integer)')"), Variant(true));
    EXPECT_TRUE(std::filesystem::exists(file));
    // A statement that cannot be run gives False.
    EXPECT_EQ(calc("CREATETABLQUERY('REPLOCAL', '" + (dir.path() / "other.db").string() + "', 'create table bad (')"),
              Variant(false));
    RegisterLocalDatabase("REPLOCAL", nullptr);
}

TEST_F(FunctionLibraryDataTest, DocumentsAreChosenThroughTheDocumentsWindows) {
    qx::modules::InstallModuleWindowHooks(true);
    TShop shop;
    shop.MainDatabase = MainConnection;
    // The global points at a shop on this test's stack and is set back to null before the shop is
    // gone.
    MainShop = &shop;
    // The filter card cancelled: nothing is chosen.
    app().responder().whenShown("frmReestrDocShowKart").result(qx::ui::mr::Cancel);
    EXPECT_EQ(calc("GETIDDOCLIST('Выбор', '')"), Variant(""));
    // No script left over means that the card was shown and cancelled, so the empty value did not
    // come from an earlier exit.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    // Without the documents' windows nothing can be chosen either.
    DocIdListChooser previous = ReportDocIdListChooser();
    // The function returns a reference to the shared chooser, so this assignment holds for the
    // whole program until previous is put back.
    ReportDocIdListChooser() = nullptr;
    EXPECT_EQ(calc("GETIDDOCLIST('', '')"), Variant(""));
    ReportDocIdListChooser() = previous;
    MainShop = nullptr;
}

} // namespace
