/*
 * Runs the text import against a test database and checks what it leaves in records, tables, its
 * Protocol and its receipt files. The fixture inserts the reference kinds, field definitions and
 * table alias once for the suite, then gives each test its own folder, which also serves as the
 * shop's TempDir. Some tests call the field and reference methods directly; others write a small
 * import text, pass it to ImportFiles and query the tables afterwards. Because database rows
 * outlive a single test, tests that change shared rows or use fixed ids clean up with their own
 * statements.
 */
#include "exchange/ImportTextUnit.h"

#include "core/data/ShopTransaction.h"
#include "exchange/ImportSettings.h"
#include "platform/db/Firebird.h"
#include "platform/os/CodePage.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"
#include "userfields/FieldDefinitions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

// Kind 905 of the analytic references with typed fields; kind 906 the
// records its references name.
class ImportFieldsTest : public TradeCoreFixture {
protected:
    fs::path folder;
    // These rows are inserted once and shared, so tests rely on their exact values: record 9051
    // must keep code W1, name Склад and Saldo0 1.2346, and row 27 must allow both inserting and
    // updating at the start of a test.
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO DefineSpr (Id, Name, Status) VALUES (905, 'Склады', 0)",
                 "INSERT INTO DefineSpr (Id, Name, Status) VALUES (906, 'Категории', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9061, 906, 'A', 'Категория A', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9062, 906, 'B', 'Категория B', 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status, Saldo0) VALUES (9051, 905, 'W1', 'Склад', 0, "
                 "1.2346)",
                 "INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId) VALUES (77, 'Категории', 'CommonSpr', 'Id')",
                 "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, AliasName, ImportDoInsertRecord, "
                 "ImportDoUpdateRecord, Status) VALUES (27, 'Выходные', 'OffWorkDays', 'WAREHOUSES2', 1, 1, 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        // FieldSpr ties a field to what its values refer to. In "1;906" the second number is the
        // DefineSpr kind inserted above, while in "2;77" it is the DefineAnySpr row that points to
        // CommonSpr and its Id. Text and number fields leave it empty.
        auto field = [](const char* Name, int Type, const char* Spr) {
            TFieldInfo f;
            f.TableName = "COMMONSPR";
            f.IdTypeSpr = 905;
            f.FieldName = Name;
            f.FieldType = Type;
            f.FieldSpr = Spr;
            EXPECT_TRUE(InsertFieldInfo(f)) << Name;
        };
        field("NAME", 0, "");
        field("SALDO0", 3, "");
        field("LABELCATEGORIES", 6, "1;906");
        field("IDTYPEOPERROW", 2, "2;77");
        field("IDBUHBOOK", 10, "");
    }
    void SetUp() override {
        TradeCoreFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::temp_directory_path() / ("quaxel_fields_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The trailing slash is part of the value. Receipts named in an import text, such as
        // ack.txt, are later read back from this same folder.
        shop->TempDir = folder.string() + "/";
        shop->IdOwnerBase = 1;
        ReadImportSettings(*shop);
    }
    void TearDown() override {
        // The error_code overload does not throw, so a folder that can't be removed does not stop
        // the base TearDown from running.
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    // Takes UTF-8 text and stores it as CP1251, in binary mode so that line ends stay as written.
    // The temporary stream closes at the end of its statement, so the content is on disk before
    // the path is returned. Writing the same name again replaces the content.
    fs::path write(const std::string& Name, const std::string& Utf8) {
        const fs::path p = folder / Name;
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Utf8);
        return p;
    }
    void setting(const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
        ReadImportSettings(*shop);
    }
    // AnyTables is already filled when this returns. A test that changes the DefineSprInAnyTable
    // permissions therefore has to build a new importer afterwards to see them.
    std::unique_ptr<I> importer() {
        auto i = std::make_unique<I>(*shop);
        i->LoadSprNames();
        return i;
    }
};

TEST_F(ImportFieldsTest, FieldsAreWrittenByTheirTypes) {
    auto import = importer();
    TImportRecord r;
    // Opening the stored row gives the import something to compare with: a value that matches it
    // is not put into Given().
    ASSERT_TRUE(r.Open(*shop, "CommonSpr", "Id = :Id", {{"Id", 9051}}));
    bool changed = false, error = false;
    std::string written;
    import->WriteRecordFields(r, "CommonSpr", 905,
                              {"COMMONSPR.SALDO0=1.23460004", "COMMONSPR.NAME=Склад", "COMMONSPR.LABELCATEGORIES=A, ,B"},
                              true, changed, error, written);
    EXPECT_TRUE(changed);  // the list only
    EXPECT_FALSE(error);
    // The input 1.23460004 differs from the stored 1.2346 only beyond the column's meaningful
    // digits, so it counts as the same number and is not written again.
    EXPECT_EQ(r.Given().count("SALDO0"), 0u);
    EXPECT_EQ(r.Given().count("NAME"), 0u);
    // The list "A, ,B" is turned into ids with a comma at both ends: A gives 9061, the blank entry
    // is dropped and B gives 9062.
    EXPECT_EQ(r.Get("LABELCATEGORIES").asString(), ",9061,9062,");
    // The written list names the fields that were handled, including the two whose values did not
    // change, so it can't be used to tell whether the record was modified.
    EXPECT_EQ(written, "SALDO0;NAME;LABELCATEGORIES;");

    TImportRecord again;
    ASSERT_TRUE(again.Open(*shop, "CommonSpr", "Id = :Id", {{"Id", 9051}}));
    changed = error = false;
    import->WriteRecordFields(again, "CommonSpr", 905,
                              {"COMMONSPR.LABELCATEGORIES=A,C", "COMMONSPR.IDTYPEOPERROW=[CODE=B.ID_TYPE=906]",
                               "COMMONSPR.NAME=Новый склад", "COMMONSPR.IDBUHBOOK=x", "COMMONSPR.SALDO0=5"},
                              true, changed, error, written);
    EXPECT_TRUE(error);
    // Code C does not exist in kind 906. That raises the error flag, yet the part that was found,
    // A, is kept and the following fields are still processed.
    EXPECT_EQ(again.Get("LABELCATEGORIES").asString(), ",9061,");
    // Inside the brackets a dot separates the conditions: CODE=B and ID_TYPE=906 together select
    // record 9062.
    EXPECT_EQ(again.Get("IDTYPEOPERROW").asInt64(), 9062);
    EXPECT_EQ(again.Get("NAME").asString(), "Новый склад");
    EXPECT_EQ(again.Given().count("SALDO0"), 0u);  // after the error nothing more
    ASSERT_EQ(import->Protocol.size(), 4u);
    EXPECT_EQ(import->Protocol[0], "***** Не удается завершить процедуру перекодировки: 'COMMONSPR.LABELCATEGORIES=C");
    // rfind with position 0 matches only at the start of the text, so the check covers the fixed
    // beginning of the message and leaves its remaining details open.
    EXPECT_EQ(import->Protocol[2].rfind("***** Ошибка при записи значений в БД ", 0), 0u);
}

TEST_F(ImportFieldsTest, TextAndNumberFieldsAskForNoReferenceKind) {
    std::vector<std::string> boxes;
    // Records the text of each message request and still gives the default answer, so an
    // unexpected question shows up as a test failure instead of waiting for a user.
    MessageHandler previous = SetMessageHandler([&boxes](const MessageRequest& R) {
        boxes.push_back(R.text);
        return DefaultAnswer(R);
    });
    auto import = importer();
    TImportRecord r;
    ASSERT_TRUE(r.Open(*shop, "CommonSpr", "Id = :Id", {{"Id", 9051}}));
    bool changed = false, error = false;
    std::string written;
    import->WriteRecordFields(r, "CommonSpr", 905, {"COMMONSPR.NAME=Склад 2", "COMMONSPR.SALDO0=7"}, true, changed,
                              error, written);
    // The handler refers to the local vector boxes, so the previous one is put back before the
    // checks and before boxes goes out of scope.
    SetMessageHandler(previous);
    EXPECT_FALSE(error);
    EXPECT_EQ(written, "NAME;SALDO0;");
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(ImportFieldsTest, ReferencesByConditionAreBoundAndFindNothingOnSqlText) {
    auto import = importer();
    EXPECT_EQ(import->RecodeRefValue("2;77", "F", "[CODE=A.ID_TYPE=906]", 0, ""), 9061);
    // The whole text after CODE= is taken as the value to look for. No record has the code "A OR
    // 1=1", so the answer is -1; read as SQL, the condition would have matched rows.
    EXPECT_EQ(import->RecodeRefValue("2;77", "F", "[CODE=A OR 1=1]", 0, ""), -1);
    EXPECT_EQ(import->RecodeRefValue("2;77", "F", "[CODE=A) OR (1=1]", 0, ""), -1);
    // An unknown column name gives the same -1 as a value that isn't found, not an exception.
    EXPECT_EQ(import->RecodeRefValue("2;77", "F", "[NOSUCH=A]", 0, ""), -1);
    // Codes are matched without regard to case: "b" finds code B, id 9062.
    EXPECT_EQ(import->RecodeRefValue("1;906", "F", "b", 0, ""), 9062);
    // A plain number without brackets is taken as the id itself.
    EXPECT_EQ(import->RecodeRefValue("2;77", "F", "9062", 0, ""), 9062);
}

TEST_F(ImportFieldsTest, AnalyticRecordsAreAddedWithTheirKindsCodeOrFound) {
    // Leaves 9051 as the sole record of kind 905, so the lookups and the count of added records
    // start from a known state.
    exec("DELETE FROM CommonSpr WHERE Id_Type = 905 AND Id <> 9051");
    // The next generator value is 123, which becomes the code 000123 for the record that arrives
    // without a code.
    gen.SetGenerator("SPR_905", 122);
    // Three outcomes in one block: the first record is new and its name contains SQL text, the
    // second finds W1 through the code w1, and the third names kind 999, which has no DefineSpr
    // row.
    const fs::path file = write("c.txt",
                                "<SEND DATEIMPORT FILENAME=ack.txt;HEADER=H;TRANSPORT=t>\n"
                                "<COMMONSPR.UNIQUEKEY=NAME>;COMMONSPR.ID_TYPE=905;COMMONSPR.NAME=x') DELETE FROM Label --;\n"
                                "COMMONSPR.ID_TYPE=905;COMMONSPR.CODE=w1;COMMONSPR.NAME=Другое;\n"
                                "COMMONSPR.ID_TYPE=999;COMMONSPR.NAME=Нет вида;\n"
                                "</SEND DATEIMPORT>\n");
    const int64_t labels = value("SELECT COUNT(*) FROM Label").asInt64();
    auto import = importer();
    import->ImportFiles(file.string(), false);
    EXPECT_EQ(value("SELECT Name FROM CommonSpr WHERE Id_Type = 905 AND Code = '000123'").asString(),
              "x') DELETE FROM Label --");
    EXPECT_EQ(value("SELECT COUNT(*) FROM Label").asInt64(), labels);
    // The found record with updating off keeps its name and gets no receipt line.
    EXPECT_EQ(value("SELECT Name FROM CommonSpr WHERE Id = 9051").asString(), "Склад");
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A receipt line for the found record or for the refused one would raise this count above two.
    EXPECT_EQ(std::count(receipt.begin(), receipt.end(), '\n'), 2) << receipt;
    EXPECT_NE(qx::os::cp1251ToUtf8(receipt).find("CommonSpr.Id_Type=905;CommonSpr.NAME=x') DELETE FROM Label --;"),
              std::string::npos);
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        "      Не найден тип справочника в таблице DefineSpr. ID = 999"),
              import->Protocol.end());
    EXPECT_NE(std::find(import->Protocol.begin(), import->Protocol.end(),
                        "Добавлено записей в аналитический справочник: 1"),
              import->Protocol.end());
    // A key on a numeric column is compared as a number.
    auto byNumber = importer();
    byNumber->ImportFiles(write("n.txt", "<COMMONSPR.UNIQUEKEY=NPRICE>;COMMONSPR.ID_TYPE=905;COMMONSPR.NPRICE=0;"
                                         "COMMONSPR.NAME=Склад;\n")
                              .string(),
                          false);
    // Empty counters show that the key value 0 matched a record already there, so no new one was
    // added.
    EXPECT_TRUE(byNumber->Counters.empty());
}

TEST_F(ImportFieldsTest, AnAliasWritesTheRealTableAndPermissionsHold) {
    const fs::path file = write("w.txt",
                                "<SEND DATEIMPORT FILENAME=ack2.txt;HEADER=H;TRANSPORT=t>\n"
                                "WAREHOUSES2.ID=7_15;WAREHOUSES2.PRIM=Праздник;WAREHOUSES2.TYPEOFF=1;\n"
                                "</SEND DATEIMPORT>\n");
    auto import = importer();
    import->ImportFiles(file.string(), false);
    // The key 7_15 is split at the underscore: 7 goes into IdOwner and 15 into IdInOwner.
    EXPECT_EQ(value("SELECT Prim FROM OffWorkDays WHERE IdOwner = 7 AND IdInOwner = 15").asString(), "Праздник");
    // The counter carries the real table name, while the receipt checked below keeps the alias
    // used in the import text.
    EXPECT_EQ(import->Counters["INSERT_OFFWORKDAYS"], 1);
    std::ifstream in(folder / "ack2.txt", std::ios::binary);
    std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(receipt.find("WAREHOUSES2.UniqueKey=ID;WAREHOUSES2.ID=7_15;WAREHOUSES2.DateImport="), std::string::npos)
        << receipt;
    // Open to inserts only: a found row stays as it is.
    exec("UPDATE DefineSprInAnyTable SET ImportDoUpdateRecord = 0 WHERE Id = 27");
    auto insertsOnly = importer();
    // The two digits are the insert and update permissions and the number after the underscore is
    // the DefineSprInAnyTable id: inserting 1, updating 0, row 27.
    EXPECT_EQ(insertsOnly->AnyTables["OFFWORKDAYS"], "10_27");
    insertsOnly->ImportFiles(write("w2.txt", "WAREHOUSES2.ID=7_15;WAREHOUSES2.PRIM=Другое;\n").string(), false);
    EXPECT_EQ(value("SELECT Prim FROM OffWorkDays WHERE IdOwner = 7 AND IdInOwner = 15").asString(), "Праздник");
    // Row 27 is inserted once for the suite, so its permission is put back here for other tests.
    exec("UPDATE DefineSprInAnyTable SET ImportDoUpdateRecord = 1 WHERE Id = 27");
    exec("DELETE FROM OffWorkDays WHERE IdOwner = 7");
}

TEST_F(ImportFieldsTest, ContractsOffAreToldAndABrokenAttributeParentRefusesItsLineAlone) {
    exec("INSERT INTO DefineSprAttr (Id, Name, Status) VALUES (42, 'Цвет', 0)");
    shop->UseContracts = false;
    // X_RED has no numeric kind before the underscore, so its line is refused, whereas 42_ОСНОВНЫЕ
    // names a parent by kind and name. The last two lines give one cost item code in different
    // case.
    const fs::path file = write("k.txt", "CONTRACTSMAKEROW(7_5)\nSPRATTR.IDTYPESPR=42;SPRATTR.NAME=Синий;SPRATTR.IDPARENT=X_RED;\n"
                                         "SPRATTR.IDTYPESPR=42;SPRATTR.NAME=Зеленый;SPRATTR.IDPARENT=42_ОСНОВНЫЕ;\n"
                                         "ZATRAT.CODE=tr1;ZATRAT.NAME=Доставка;\nZATRAT.CODE=TR1;ZATRAT.NAME=Иное;\n");
    auto import = importer();
    import->ImportFiles(file.string(), false);
    ASSERT_GE(import->Protocol.size(), 5u);
    EXPECT_EQ(import->Protocol[0], "***** Работа с договорами не подключена в системе");
    // The statement goes on all the same: its contract is looked for.
    EXPECT_EQ(import->Protocol[2], "***** Не найдено приложение к договору из строки 7_5");
    EXPECT_EQ(import->Protocol[4].rfind("***** Ошибка при чтении строки справочника атрибутов: ", 0), 0u);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SprAttr WHERE IdTypeSpr = 42 AND Name = 'Синий'").asInt64(), 0);
    const int64_t parent = value("SELECT Id FROM SprAttr WHERE IdTypeSpr = 42 AND Name = 'ОСНОВНЫЕ'").asInt64();
    // The test never inserts ОСНОВНЫЕ itself, so a positive id means the import created the parent
    // before linking Зеленый to it.
    EXPECT_GT(parent, 0);
    EXPECT_EQ(value("SELECT IdParent FROM SprAttr WHERE IdTypeSpr = 42 AND Name = 'Зеленый'").asInt64(), parent);
    // Cost items: the code as written, found again by its capitals.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Zatrat WHERE Upper(Code) = 'TR1'").asInt64(), 1);
    EXPECT_EQ(value("SELECT Code FROM Zatrat WHERE Upper(Code) = 'TR1'").asString(), "tr1");
    // The second line, TR1, finds the item added by tr1 and leaves its name unchanged.
    EXPECT_EQ(value("SELECT Name FROM Zatrat WHERE Upper(Code) = 'TR1'").asString(), "Доставка");
    exec("DELETE FROM Zatrat WHERE Upper(Code) = 'TR1'");
}

// Another workstation holds a contract while it activates an appendix that
// lists the goods item of the one whose goods a file writes into the
// contract, or while it deletes that appendix: the statement waits and, the
// contract still held, is refused; once the other is in, the contract has
// one row of the item and no price of the deleted appendix.
TEST_F(ImportFieldsTest, AnAppendixFormedWhileAnotherWorkstationHoldsItsContractLeavesItsRowsWhole) {
    const bool contracts = shop->UseContracts;
    shop->UseContracts = true;
    struct Case {
        const char* Name;
        std::vector<std::string> Elsewhere;
        // After the other workstation is in: the rows of the item in the
        // contract, of the appendix the file names, and the statement again.
        int64_t ItemRows, AppendixRows;
        // nullptr means the repeated statement must succeed with an empty Protocol; otherwise this
        // is the first Protocol line expected.
        const char* Again;
    };
    // Setting Status to itself changes no value but makes a new row version, so in Firebird other
    // transactions can't update that row until this one ends. Both cases take the contract first
    // and then touch the appendix.
    const Case cases[] = {
        {"another appendix activated",
         {"UPDATE Contracts SET Status = Status WHERE Id = 9701", "UPDATE ContractsApp SET Status = 1 WHERE Id = 9712",
          "EXECUTE PROCEDURE CHANGESTATUSCONTRACTSAPP(9701, 9712, 1)"},
         1, 0, nullptr},
        {"the appendix deleted",
         {"UPDATE Contracts SET Status = Status WHERE Id = 9701", "UPDATE ContractsApp SET Status = Status WHERE Id = 9711",
          "DELETE FROM ContractsAppRow WHERE IdContractsApp = 9711", "DELETE FROM ContractsApp WHERE Id = 9711"},
         0, 0, "***** Не найдено приложение к договору из строки 7_11"},
    };
    // Deletes dependent rows before the appendices and contracts they refer to. It runs before
    // each case, so rows left by an earlier case or an interrupted run can't collide with the
    // fixed ids.
    const auto clear = [] {
        exec("DELETE FROM ContractsRow WHERE IdContract = 9701");
        for (const char* t : {"ContractsAppRow", "ContractsApp", "Contracts"})
            exec(std::string("DELETE FROM ") + t + " WHERE Id BETWEEN 9700 AND 9799");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clear();
        exec("INSERT INTO Contracts (Id, NDoc, IdOwner, IdInOwner, Status) VALUES (9701, 'Д-1', 7, 1, 0)");
        // Subtracting 9700 gives IdInOwner and also the price: 9711 becomes 7_11 at price 11, 9712
        // becomes 7_12 at price 12. Both list item 9801, which is what makes them compete for one
        // contract row.
        for (int app : {9711, 9712}) {
            exec("INSERT INTO ContractsApp (Id, IdContract, NDoc, IdOwner, IdInOwner, Status) VALUES (:Id, 9701, :N, 7, "
                 ":K, 0)",
                 {{"Id", app}, {"N", std::to_string(app)}, {"K", app - 9700}});
            exec("INSERT INTO ContractsAppRow (Id, IdContractsApp, IdLabel, Cena) VALUES (:Id, :Id, 9801, :P)",
                 {{"Id", app}, {"P", app - 9700}});
        }
        // Stays uncommitted while the import below runs; that open transaction is what the import
        // has to collide with.
        qx::db::Transaction other(db->attachment());
        for (const std::string& sql : c.Elsewhere) qx::db::Statement(db->attachment(), sql).execute(other);
        auto held = importer();
        held->ImportFiles(write("c.txt", "CONTRACTSAPPMAKEROW(7_11)\n").string(), false);
        const std::string said = held->Protocol.empty() ? std::string() : held->Protocol[0];
        EXPECT_EQ(said.rfind("***** Ошибка при формировании спецификации по приложению к договору. Текст ошибки: ", 0),
                  0u)
            << said;
        // Committing only after the refusal means the next counts show the other transaction's
        // result alone. In the first case the single row belongs to 9712, so none is counted for
        // 9711.
        other.commit();
        EXPECT_EQ(value("SELECT COUNT(*) FROM ContractsRow WHERE IdContract = 9701 AND IdLabel = 9801").asInt64(),
                  c.ItemRows);
        EXPECT_EQ(value("SELECT COUNT(*) FROM ContractsRow WHERE IdContractsApp = 9711").asInt64(), c.AppendixRows);
        // Again, nothing held: formed over the other's row, or not found.
        auto again = importer();
        again->ImportFiles(write("c.txt", "CONTRACTSAPPMAKEROW(7_11)\n").string(), false);
        if (c.Again) {
            ASSERT_FALSE(again->Protocol.empty());
            EXPECT_EQ(again->Protocol[0], c.Again);
        } else {
            EXPECT_EQ(again->Protocol, std::vector<std::string>{});
            EXPECT_EQ(value("SELECT COUNT(*) FROM ContractsRow WHERE IdContract = 9701 AND IdLabel = 9801").asInt64(), 1);
            // Both counts being 1 shows that the row formed by 9712 now belongs to 9711, rather
            // than a second row for the item standing beside it.
            EXPECT_EQ(value("SELECT COUNT(*) FROM ContractsRow WHERE IdContractsApp = 9711").asInt64(), 1);
        }
    }
    clear();
    shop->UseContracts = contracts;
}

} // namespace
