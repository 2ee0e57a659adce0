#include "shell/SchemaUpgrade.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/MessageLog.h"
#include "shell/DatabaseSchema.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace qx::db;

namespace {

// Collects the statement error windows.
struct Memos {
    Memos() {
        previous = SetInfoMemoPresenter([this](const std::vector<std::string>& lines, const std::string& caption) {
            shown.push_back({caption, lines});
        });
    }
    ~Memos() { SetInfoMemoPresenter(previous); }
    std::vector<std::pair<std::string, std::vector<std::string>>> shown;
    InfoMemoPresenter previous;
};

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(SchemaUpgrade, TwiceOnOneDatabaseRunsNoStatementTheSecondTime) {
    qx::test::FirebirdDatabase db;
    Memos memos;
    const schema::Report first = UpgradeSchema(db.attachment());
    EXPECT_TRUE(first.failures.empty());
    for (const char* object :
         {"table ListReports", "table PLATBANK", "domain BLOB_TEXT", "table BONUSCERTACTION", "table UsersGridSetting"})
        EXPECT_TRUE(has(first.created, object)) << object;
    const schema::Report second = UpgradeSchema(db.attachment());
    EXPECT_TRUE(second.upToDate()) << (second.created.empty() ? "" : second.created.front());
    EXPECT_TRUE(memos.shown.empty());
}

TEST(SchemaUpgrade, AnOlderDatabaseGetsExactlyWhatItLacks) {
    qx::test::FirebirdDatabase db;
    Memos memos;
    ASSERT_TRUE(UpgradeSchema(db.attachment()).failures.empty());
    // An older installation: the report list without its status (two
    // reports in it), the payment orders without their batch number.
    db.exec({"ALTER TABLE ListReports DROP Status", "ALTER TABLE PLATBANK DROP BatchNumber",
             "INSERT INTO ListReports (Id) VALUES (1)", "INSERT INTO ListReports (Id) VALUES (2)"});
    const schema::Report r = UpgradeSchema(db.attachment());
    EXPECT_EQ(r.created, (std::vector<std::string>{"column ListReports.Status", "column PLATBANK.BatchNumber"}));
    Transaction tx(db.attachment());
    EXPECT_EQ(selectValue(db.attachment(), tx, "SELECT COUNT(*) FROM ListReports WHERE Id IN (1, 2) AND Status = 0").asInt64(), 2);
    EXPECT_TRUE(memos.shown.empty());
}

TEST(SchemaUpgrade, AFailingStepIsShownAndTheOthersStillRun) {
    qx::test::FirebirdDatabase db;
    // A table of that name that is no table of ours: its missing column
    // cannot be added while a view stands in its place.
    db.exec({"CREATE VIEW PLATBANK (Id) AS SELECT 1 FROM rdb$database"});
    Memos memos;
    const schema::Report r = UpgradeSchema(db.attachment());
    ASSERT_FALSE(r.failures.empty());
    EXPECT_EQ(r.failures.front().object, "column PLATBANK.IDState");
    ASSERT_FALSE(memos.shown.empty());
    EXPECT_EQ(memos.shown.front().first, "Ошибка!");
    EXPECT_EQ(memos.shown.front().second.front().rfind("Возникла ошибка при выполнении запроса: \r<", 0), 0u);
    EXPECT_NE(std::find(memos.shown.front().second.begin(), memos.shown.front().second.end(),
                        "ALTER TABLE PLATBANK ADD IDState N_INTEGER"),
              memos.shown.front().second.end());
    // The steps after it ran.
    EXPECT_TRUE(has(r.created, "table BONUSCERTACTION"));
}

// An older database whose imported documents came in twice: the origin
// key that keeps them single cannot be made. The upgrade says which origins
// stand twice and in how many rows (to the person and in the error log), makes
// everything else, and fails nothing; once the doubles are cleared, the next
// start makes the key.
TEST(SchemaUpgrade, DocumentsImportedTwiceAreReportedAndTheStartGoesOn) {
    qx::test::FirebirdDatabase db;
    qx::test::TempDir logs;
    InitErrorLogs(logs.path().string(), "", "WS");
    ASSERT_TRUE(UpgradeSchema(db.attachment()).failures.empty());
    db.exec({"DROP INDEX MAIN_ORIGIN_KEY", "ALTER TABLE PLATBANK DROP BatchNumber"});
    db.exec({"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner) VALUES (1, 7, 100)",
             "INSERT INTO Main (Id, IdOwnerDoc, IdInOwner) VALUES (2, 7, 100)",
             "INSERT INTO Main (Id, IdOwnerDoc, IdInOwner) VALUES (3, 7, 101)",
             "INSERT INTO Main (Id, IdOwnerDoc, IdInOwner) VALUES (4, 7, 101)",
             "INSERT INTO Main (Id, IdOwnerDoc, IdInOwner) VALUES (5, 7, 101)",
             // Documents made here have no origin and may be many.
             "INSERT INTO Main (Id) VALUES (6)", "INSERT INTO Main (Id) VALUES (7)"});
    MessageLog boxes;
    const schema::Report r = UpgradeSchema(db.attachment());
    EXPECT_TRUE(r.failures.empty());
    EXPECT_EQ(r.created, (std::vector<std::string>{"column PLATBANK.BatchNumber"}));
    ASSERT_EQ(r.doubled.size(), 1u);
    const std::string message = r.doubled.front().message();
    EXPECT_EQ(message,
              "В таблице Main повторяются значения ключа (IdOwnerDoc, IdInOwner), который должен быть уникальным: "
              "7_100 (строк: 2); 7_101 (строк: 3). Всего повторяющихся значений: 2, строк с ними: 5. Уникальный индекс "
              "MAIN_ORIGIN_KEY не создан; пока повторы не устранены, база от повторной записи этого ключа не защищена");
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{message}));
    std::stringstream log;
    log << std::ifstream(logs.path() / "Err.Prt").rdbuf();
    EXPECT_NE(log.str().find("7_101 (строк: 3)"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("UpgradeSchema: index MAIN_ORIGIN_KEY"), std::string::npos) << log.str();
    SetErrorLogNames("", "");

    db.exec({"DELETE FROM Main WHERE Id IN (2, 4, 5)"});
    const schema::Report again = UpgradeSchema(db.attachment());
    EXPECT_TRUE(again.doubled.empty());
    EXPECT_EQ(again.created, (std::vector<std::string>{"index MAIN_ORIGIN_KEY"}));
    EXPECT_THROW(db.exec({"INSERT INTO Main (Id, IdOwnerDoc, IdInOwner) VALUES (8, 7, 100)"}), DbError);
    db.exec({"INSERT INTO Main (Id) VALUES (9)"});
}

// Goods items, accounting entries and batch cards of another base that came
// in twice are told the same way, and their keys are made once the doubles
// are gone; records made here (no origin) may be many, and a batch card's
// origin may stand once per goods item.
TEST(SchemaUpgrade, GoodsEntriesAndBatchesImportedTwiceAreReportedAndTheStartGoesOn) {
    qx::test::FirebirdDatabase db;
    ASSERT_TRUE(UpgradeSchema(db.attachment()).failures.empty());
    db.exec({"DROP INDEX LABEL_ORIGIN_KEY", "DROP INDEX BUHOPER_ORIGIN_KEY", "DROP INDEX LABELBYBATCH_ORIGIN_KEY"});
    db.exec({"INSERT INTO Label (Id, IdOwner, IdInOwner) VALUES (1, 7, 900)",
             "INSERT INTO Label (Id, IdOwner, IdInOwner) VALUES (2, 7, 900)", "INSERT INTO Label (Id) VALUES (3)",
             "INSERT INTO Label (Id, IdOwner, IdInOwner) VALUES (4, 0, 0)",
             "INSERT INTO Label (Id, IdOwner, IdInOwner) VALUES (5, 0, 0)",
             "INSERT INTO BuhOper (Id, IdOwner, IdInOwner) VALUES (1, 7, 500)",
             "INSERT INTO BuhOper (Id, IdOwner, IdInOwner) VALUES (2, 7, 500)", "INSERT INTO BuhOper (Id) VALUES (3)",
             "INSERT INTO BuhOper (Id) VALUES (4)",
             "INSERT INTO LabelByBatch (Id, IdLabel, IdOwner, IdInOwner) VALUES (1, 1, 7, 5)",
             "INSERT INTO LabelByBatch (Id, IdLabel, IdOwner, IdInOwner) VALUES (2, 1, 7, 5)",
             "INSERT INTO LabelByBatch (Id, IdLabel, IdOwner, IdInOwner) VALUES (3, 4, 7, 5)"});
    MessageLog boxes;
    const schema::Report r = UpgradeSchema(db.attachment());
    EXPECT_TRUE(r.failures.empty());
    EXPECT_TRUE(r.created.empty());
    ASSERT_EQ(r.doubled.size(), 3u);
    EXPECT_EQ(r.doubled[0].message(),
              "В таблице Label повторяются значения ключа (IdOwner, IdInOwner), который должен быть уникальным: "
              "7_900 (строк: 2). Всего повторяющихся значений: 1, строк с ними: 2. Уникальный индекс "
              "LABEL_ORIGIN_KEY не создан; пока повторы не устранены, база от повторной записи этого ключа не защищена");
    EXPECT_EQ(r.doubled[1].object, "index BUHOPER_ORIGIN_KEY");
    EXPECT_NE(r.doubled[1].message().find("7_500 (строк: 2)"), std::string::npos) << r.doubled[1].message();
    EXPECT_EQ(r.doubled[2].object, "index LABELBYBATCH_ORIGIN_KEY");
    EXPECT_NE(r.doubled[2].message().find("(IdOwner, IdInOwner, IdLabel)"), std::string::npos) << r.doubled[2].message();
    EXPECT_NE(r.doubled[2].message().find("7_5_1 (строк: 2). Всего повторяющихся значений: 1,"), std::string::npos)
        << r.doubled[2].message();

    db.exec({"DELETE FROM Label WHERE Id = 2", "DELETE FROM BuhOper WHERE Id = 2", "DELETE FROM LabelByBatch WHERE Id = 2"});
    const schema::Report again = UpgradeSchema(db.attachment());
    EXPECT_TRUE(again.doubled.empty());
    EXPECT_EQ(again.created, (std::vector<std::string>{"index LABEL_ORIGIN_KEY", "index BUHOPER_ORIGIN_KEY",
                                                       "index LABELBYBATCH_ORIGIN_KEY"}));
    EXPECT_THROW(db.exec({"INSERT INTO Label (Id, IdOwner, IdInOwner) VALUES (6, 7, 900)"}), DbError);
    EXPECT_THROW(db.exec({"INSERT INTO BuhOper (Id, IdOwner, IdInOwner) VALUES (6, 7, 500)"}), DbError);
    EXPECT_THROW(db.exec({"INSERT INTO LabelByBatch (Id, IdLabel, IdOwner, IdInOwner) VALUES (6, 4, 7, 5)"}), DbError);
}

} // namespace
