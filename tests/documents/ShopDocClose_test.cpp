/*
 * Checks how a document is deleted, closed and reopened, and that a refused or failed attempt
 * leaves the database as it was. Documents are written with plain SQL together with a row in each
 * dependent table, and most tests compare per-table row counts taken before and after the call.
 * DocPostingLinks().StepProbe is called with a step's name and throws to simulate a failure in the
 * middle of the work. The probe, the wait screen and Setting.DateActual are shared state, so a
 * test that changes one puts it back before others depend on it.
 */
#include "documents/ShopDoc.h"

#include "DocumentsFixture.h"
#include "bookkeeping/BuhOper.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsSchema.h"
#include "documents/ShopDocPost.h"
#include "stock/ShopTempKart.h"
#include "trade/core/Moves.h"
#include "trade/core/ShopScreen.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Keeps every text the wait windows show, in order.
class DeletionWaitTexts : public TShopScreen {
public:
    // Keeps only a reference: the vector must outlive this screen and each wait window it hands
    // out.
    explicit DeletionWaitTexts(std::vector<std::string>& Shown) : shown_(Shown) {}
    // Every call gives a new window, yet all of them write to the same vector, so the order of
    // texts holds across windows.
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<Recording>(shown_); }

private:
    struct Recording : TShopWait {
        explicit Recording(std::vector<std::string>& Shown) : shown(Shown) {}
        // The text is copied into a string, since the view need not stay valid after the call.
        void ShowMessage(std::string_view Text) override { shown.emplace_back(Text); }
        std::vector<std::string>& shown;
    };
    std::vector<std::string>& shown_;
};

// The rows that hang on document IdDoc, table by table.
std::vector<std::string> dependents(int IdDoc) {
    // One line per table with its count, such as "Doc=1". Two snapshots compare equal only if no
    // table gained or lost rows; changed values inside a row do not show.
    std::vector<std::string> lines;
    // The column differs by table. PlatByDoc is counted by IdPlat, the payments this document
    // makes, not those made to it, and Del_Main holds the archive copy that a deletion leaves.
    const std::pair<const char*, const char*> tables[] = {
        {"Main", "Id"},          {"Doc", "IdDoc"},          {"Doc_Z", "IdDoc"},          {"DocByBatch", "IdDoc"},
        {"DocByCell", "IdDoc"},  {"TempKart", "IdDoc"},     {"TempKartByBatch", "IdDoc"}, {"TempKartByCell", "IdDoc"},
        {"ModelCalcValue", "IdMain"}, {"BuhOperBuffer", "IdMain"}, {"main_kkmpaylist", "IdMain"},
        {"PlatByDoc", "IdPlat"}, {"Del_Main", "Id"},
    };
    for (const auto& [table, column] : tables)
        lines.push_back(std::string(table) + "=" +
                        SelectOneValue(MainConnectionName,
                                       std::string("SELECT COUNT(*) FROM ") + table + " WHERE " + column + " = :Id",
                                       {{"Id", qx::db::Value(IdDoc)}})
                            .asString());
    return lines;
}

class ShopDocCloseTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Kind 9 carries its settings as lines of text joined by CR and LF. The suffix ORD gives
        // the link column Doc.IdDocORD, and the DOPRIM text reappears in the refusal message. Kind
        // 5 is the order kind, and the two ReestrListFields rows hold scripts that forbid
        // deletion, with and without a message of their own.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL1', 'Склад 1', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 1, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Приход', '+', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, DoReserveInInvoice) "
            "VALUES (5, 'Заказ', '-', 0, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, SettingValues) VALUES (9, 'По заявке', '+', 0, "
            "'DOUSE=1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DOFIELDNAMESUFFIKS=ORD' || ASCII_CHAR(13) || "
            "ASCII_CHAR(10) || 'DOPRIM=приход по заявке')",
            "INSERT INTO ReestrListFields (Id, Name, OnDeleteScript) VALUES (7, 'С сообщением', "
            "'FORM.STOPDELETE := 1; FORM.STOPDELETEMESSAGE := ''Документ нужен бухгалтерии'';')",
            "INSERT INTO ReestrListFields (Id, Name, OnDeleteScript) VALUES (8, 'Без сообщения', "
            "'FORM.STOPDELETE := 1;')",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
        std::vector<std::string> messages;
        // Has to follow the inserts: kind 9 defines the suffix ORD, and a test below writes to
        // Doc.IdDocORD.
        ASSERT_TRUE(EnsureDocLinkColumns(*conn, messages));
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        // The tests expect the rows by cell to be deleted too, with "cells" as a step of its own.
        shop->UseKartByCell = true;
    }
    void TearDown() override {
        // The probe is global, so it is cleared here as well in case an ASSERT left a test before
        // its own reset.
        DocPostingLinks().StepProbe = nullptr;
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }

    // A receipt draft with one row and something in every dependent table.
    int draft(int Status = 0, int IdMoves = 2, int IsInvoice = 0) {
        // A fresh number per document, also used as the key in most dependent tables. Keys of
        // further rows are derived from it, so tests can add rows without collisions.
        const int id = ++lastId;
        const TSqlParamValues p = {{"Id", qx::db::Value(id)}, {"Status", qx::db::Value(Status)},
                                   {"IdMoves", qx::db::Value(IdMoves)}, {"IsInvoice", qx::db::Value(IsInvoice)}};
        // Written directly and not through the document code, so Status 1 or 2 here is just a
        // value: nothing was posted and no stock moved. TypeMove stays '+' whichever kind is
        // passed.
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
             "Summa2, SummaV, CountRow, IsInvoice) VALUES (:Id, :Id, '01.03.2024', 1, 10, 3, 30, :IdMoves, '+', "
             ":Status, 10, 0, 0, 1, :IsInvoice)",
             p);
        const TSqlParamValues one = {{"Id", qx::db::Value(id)}};
        // The row's key is ten times the document's: document 3 has row 30.
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id * 10, :Id, 100, 1, 10)", one);
        exec("INSERT INTO Doc_Z (Id, IdDoc, Summa) VALUES (:Id, :Id, 1)", one);
        exec("INSERT INTO DocByBatch (Id, IdDoc, IdLabel, IdLabelByBatch, Kol) VALUES (:Id, :Id, 100, 500, 1)", one);
        exec("INSERT INTO DocByCell (Id, IdDoc, IdLabel, Kol) VALUES (:Id, :Id, 100, 1)", one);
        exec("INSERT INTO TempKart (Id, IdDoc, IdLabel, IdSection, Kol) VALUES (:Id, :Id, 100, 10, 1)", one);
        exec("INSERT INTO TempKartByBatch (Id, IdDoc, IdLabel, IdLabelByBatch, Kol) VALUES (:Id, :Id, 100, 500, 1)", one);
        exec("INSERT INTO TempKartByCell (Id, IdDoc, IdLabel, Kol) VALUES (:Id, :Id, 100, 1)", one);
        exec("INSERT INTO ModelCalcValue (Id, IdMain) VALUES (:Id, :Id)", one);
        exec("INSERT INTO BuhOperBuffer (Id, IdMain) VALUES (:Id, :Id)", one);
        exec("INSERT INTO main_kkmpaylist (Id, IdMain) VALUES (:Id, :Id)", one);
        // The document pays another (it is a payment itself).
        exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (:Id, :Id, 999, 1, 5)", one);
        return id;
    }
    int64_t failureLines(int IdDoc) {
        // A successful deletion is also logged with IdAction 3, so the text in Prim is what tells
        // a failure from a success.
        return value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = :Id AND IdAction = 3 AND "
                     "Prim = 'Ошибка при попытке удалить документ'",
                     {{"Id", qx::db::Value(IdDoc)}})
            .asInt64();
    }
    // Static because the test framework builds a new fixture object for each test; a plain member
    // would start again at 0 and repeat keys already in the database.
    static inline int lastId = 0;
};

TEST_F(ShopDocCloseTest, RefusedDeletionsDeleteNothing) {
    struct Case {
        const char* name;
        // A function and not a ready id, so that each case is set up only when its turn comes. The
        // actuality date, for one, would otherwise block the cases before it.
        std::function<int()> arrange;  // gives the document to delete
        std::string expected;
    };
    const Case cases[] = {
        {"returned, the return a draft",
         [this] {
             const int id = draft();
             // The return is itself only a draft; its row's link to the first document is enough
             // to refuse.
             const int back = draft();
             exec("UPDATE Doc SET IdDocBack = :Id WHERE IdDoc = :Back", {{"Id", qx::db::Value(id)}, {"Back", qx::db::Value(back)}});
             return id;
         },
         "По данной накладной оформлен возврат. Запрещено удалять документ"},
        {"returned sum",
         [this] {
             const int id = draft();
             exec("UPDATE Main SET SummaBack = 4 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
             return id;
         },
         "По данной накладной оформлен возврат на сумму 4.00 Запрещено удалять документ"},
        {"shipped order",
         [this] {
             const int id = draft(0, 5, 1);
             // The shipped quantity on the order's header refuses by itself, with no shipping row
             // present. The next case is the reverse: a linked row and no quantity.
             exec("UPDATE Main SET KolInvoiceOut = 1 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
             return id;
         },
         "К заказу привязан документ. Запрещено удалять заказ"},
        {"order with a shipping row",
         [this] {
             const int id = draft(0, 5, 1);
             const int ship = draft();
             exec("UPDATE Doc SET IdDocInvoice = :Id WHERE IdDoc = :Ship", {{"Id", qx::db::Value(id)}, {"Ship", qx::db::Value(ship)}});
             return id;
         },
         "К заказу привязан документ. Запрещено удалять заказ"},
        {"row made on its basis",
         [this] {
             const int id = draft(0, 9);
             const int next = draft();
             // The link column is the one named by kind 9's suffix, so this refusal depends on the
             // settings of the document's own kind and not on fixed columns.
             exec("UPDATE Doc SET IdDocORD = :Id WHERE IdDoc = :Next", {{"Id", qx::db::Value(id)}, {"Next", qx::db::Value(next)}});
             return id;
         },
         "По данной накладной оформлен приход по заявке. Запрещено удалять документ"},
        {"payments",
         [this] {
             const int id = draft();
             // Here the document is the one being paid (IdDoc). The payment row that draft() adds
             // has it as the payer (IdPlat) and does not prevent deletion. Adding 5000 keeps the
             // key clear of the one draft() used.
             exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (:Id + 5000, 998, :Id, 1, 3)",
                  {{"Id", qx::db::Value(id)}});
             return id;
         },
         "К документу привязаны платежи"},
        {"entries",
         [this] {
             const int id = draft();
             exec("INSERT INTO BuhOper (Id, IdMain, Summa) VALUES (:Id, :Id, 1)", {{"Id", qx::db::Value(id)}});
             return id;
         },
         "По документу сфомировано 1 проводок"},
        {"delete script with its message",
         [this] {
             const int id = draft();
             // The script is found through IdReestrFields here and through IdReestrFieldsInDoc in
             // the next case, so both columns are covered.
             exec("UPDATE Main SET IdReestrFields = 7 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
             return id;
         },
         "Документ нужен бухгалтерии"},
        {"delete script without one",
         [this] {
             const int id = draft();
             exec("UPDATE Main SET IdReestrFieldsInDoc = 8 WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
             return id;
         },
         "Отказ от удаления записи"},
        {"posted", [this] { return draft(1); }, "Удалять можно только документ со статусом <Черновик>"},
        {"closed", [this] { return draft(2); }, "Документ в статусе <Закрыт>"},
        {"actuality date",
         [this] {
             // Later than the drafts' date of 01.03.2024, so the document falls before the
             // actuality date.
             exec("UPDATE Setting SET DateActual = '01.04.2024'");
             return draft();
         },
         "Дата документа \"01.03.2024\" меньше даты актуальности \"01.04.2024\""},
    };
    for (const Case& c : cases) {
        const int id = c.arrange();
        // Taken after arrange(), so the rows a case adds for its own refusal are part of what must
        // survive.
        const std::vector<std::string> before = dependents(id);
        std::string error;
        EXPECT_FALSE(doc().DeleteDoc(id, 0, "", error, false)) << c.name;
        // Reset right after the call, whichever case ran, because the date would make later
        // deletions fail for another reason.
        exec("UPDATE Setting SET DateActual = NULL");
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(dependents(id), before) << c.name;
        // The refusal is logged although nothing was deleted. The id is new, so exactly one line
        // means one entry for this one call.
        EXPECT_EQ(failureLines(id), 1) << c.name;
    }
}

TEST_F(ShopDocCloseTest, DeletingADraftRemovesEverythingAndKeepsACopy) {
    const int id = draft();
    std::string error;
    std::vector<std::string> waited;
    // The recording screen refers to waited, so the previous screen is kept and put back before
    // waited goes out of scope.
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<DeletionWaitTexts>(waited));
    ASSERT_TRUE(doc().DeleteDoc(id, 4, "Удаление из реестра", error, true)) << error;
    SetShopScreen(std::move(previous));
    EXPECT_EQ(error, "");
    // Asked to show its progress, the deletion names its steps.
    const std::vector<std::string> steps = {"Удаление документа ... Запись в архив",
                                            "Удаление документа ... Очистка буфера проводок",
                                            "Удаление документа ... Очистка данных по платежам ККМ",
                                            "Удаление документа ... Удаление значений калькуляции",
                                            "Удаление строк в дополнительных таблицах",
                                            "Удаление строк документа по затратам",
                                            "Удаление строк документа",
                                            "Удаление документа ... "};
    auto at = waited.begin();
    // Each search starts where the last one ended, so the steps must come in this order while
    // other texts may stand between them.
    for (const std::string& step : steps) {
        at = std::find(at, waited.end(), step);
        ASSERT_NE(at, waited.end()) << step << " in " << ::testing::PrintToString(waited);
    }
    // Comparing the last character works because draft() gives each table at most one row here:
    // all lines must end in 0 except "Del_Main=1", the archive copy.
    for (const std::string& line : dependents(id))
        EXPECT_EQ(line.back(), line.starts_with("Del_Main") ? '1' : '0') << line;
    EXPECT_EQ(value("SELECT NDoc FROM Del_Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asString(),
              std::to_string(id));
    // The reason passed to DeleteDoc becomes the text of the log line, in place of the failure
    // text that failureLines() looks for.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = :Id AND IdAction = 3 AND Prim = 'Удаление из реестра'",
                    {{"Id", qx::db::Value(id)}})
                  .asInt64(),
              1);
    EXPECT_EQ(failureLines(id), 0);
}

TEST_F(ShopDocCloseTest, AFailedDeletionStepLeavesEverything) {
    // These must match the names given to the probe. A name that no step uses would throw nothing,
    // the deletion would succeed and the EXPECT_FALSE below would fail.
    const char* steps[] = {"archive", "entry buffer", "receipt payments", "payments", "calculation values", "cells",
                           "batches", "reservations", "user fields", "cost rows", "rows", "header"};
    for (const char* failing : steps) {
        // A new document for each step, so the failure log of one round does not count in the
        // next.
        const int id = draft();
        const std::vector<std::string> before = dependents(id);
        DocPostingLinks().StepProbe = [failing](std::string_view step) {
            if (step == failing) throw std::runtime_error("нет места на диске");
        };
        std::string error;
        EXPECT_FALSE(doc().DeleteDoc(id, 0, "", error, false)) << failing;
        DocPostingLinks().StepProbe = nullptr;
        EXPECT_NE(error.find("нет места на диске"), std::string::npos) << failing << ": " << error;
        // Also covers the archive: a Del_Main row written before the failing step has to go again.
        EXPECT_EQ(dependents(id), before) << failing;
        // The log line remains although the deletion was undone, so it must not be part of the
        // work that is rolled back.
        EXPECT_EQ(failureLines(id), 1) << failing;
    }
}

TEST_F(ShopDocCloseTest, DeleteDocRowsLeavesNothingHalfDeleted) {
    const int id = draft();
    const std::vector<std::string> before = dependents(id);
    DocPostingLinks().StepProbe = nullptr;
    // A row that a later table's rule keeps: the delete of TempKart fails
    // here, after doc, doc_Z and the batch and cell rows went.
    exec("CREATE EXCEPTION E_KEEP_TEMPKART 'keep'");
    // Raises on any delete from TempKart, so the failure comes from the database itself and not
    // from the probe.
    exec("CREATE TRIGGER TempKart_Keep FOR TempKart BEFORE DELETE AS BEGIN EXCEPTION E_KEEP_TEMPKART; END");
    EXPECT_FALSE(doc().DeleteDocRows(id));
    // The trigger uses the exception, so it has to be dropped first; the database refuses to drop
    // an exception still in use.
    exec("DROP TRIGGER TempKart_Keep");
    exec("DROP EXCEPTION E_KEEP_TEMPKART");
    EXPECT_EQ(dependents(id), before);
}

TEST_F(ShopDocCloseTest, ClosingAndReopeningSayWhatTheyDo) {
    const int draftId = draft();
    const int posted = draft(1);
    std::string error;
    // Closing accepts only status 1 and reopening only status 2; the draft (0) and the posted
    // document (1) are each tried with the wrong operation.
    doc().CloseDoc(draftId, 0, true, "", error);
    EXPECT_NE(error.find("Обрабатываются только документы в статусе <Чистовик>"), std::string::npos) << error;
    doc().ReopenDoc(posted, 0, true, "", error);
    EXPECT_NE(error.find("Обрабатываются только документы в статусе <Закрыт>"), std::string::npos) << error;
    doc().CloseDoc(99999, 0, true, "", error);
    // The two messages are not identical: closing puts a carriage return before the bracket,
    // reopening a blank.
    EXPECT_EQ(error, "Документ не найден (IdDoc=99999\r(Возможно удален с другой рабочей станции)");
    doc().ReopenDoc(99999, 0, true, "", error);
    EXPECT_EQ(error, "Документ не найден (IdDoc=99999 (Возможно удален с другой рабочей станции)");
    doc().CloseDoc(posted, 0, true, "Закрыт месяц", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(posted)}}).asInt64(), 2);
    // The lock on the document must be released when closing ends, or it would stand in the way of
    // later work on it.
    EXPECT_FALSE(shop->HoldsLock("Main", posted));
    doc().ReopenDoc(posted, 0, true, "Открыт снова", error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(posted)}}).asInt64(), 1);
    // One line for closing and one for reopening. The refused reopening at the start of this test
    // was on the same document, so a total of 2 also shows that it logged neither.
    EXPECT_EQ(value("SELECT COUNT(*) FROM DocAction WHERE IdDoc = :Id AND IdAction IN (5, 6)",
                    {{"Id", qx::db::Value(posted)}})
                  .asInt64(),
              2);
}

TEST_F(ShopDocCloseTest, ReopeningDeletesTheEntriesOfClosedDocumentsInTheSameTransaction) {
    TcsShopGenOper& gen = shop->Service<TcsShopGenOper>();
    TBuhOper& entries = shop->Service<TBuhOper>();
    // Entries belong to documents of status 2 and up, so going back from 2 to 1 takes this
    // document below the limit and its entries have to go.
    gen.MinStatusForGenOper = 2;
    gen.UseBuhState = true;
    entries.DontEditOperByDoc = true;
    const int id = draft(2);
    const TSqlParamValues p = {{"Id", qx::db::Value(id)}};
    // Entries of an open book.
    exec("UPDATE OR INSERT INTO BuhBooks (Id, Name) VALUES (1, 'Основная') MATCHING (Id)");
    // Keys follow from the id: document 4 gets entries 41 and 42. They differ in IsManual, which
    // decides which one the reopening may delete.
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, Summa, IsManual) VALUES (:Id * 10 + 1, :Id, 1, 1, 0)", p);
    exec("INSERT INTO BuhOper (Id, IdMain, IdBook, Summa, IsManual) VALUES (:Id * 10 + 2, :Id, 1, 2, 1)", p);
    exec("UPDATE Main SET BuhState = 1 WHERE Id = :Id", p);
    // A failure after the entries went brings them back.
    DocPostingLinks().StepProbe = [](std::string_view step) {
        if (step == "reopen") throw std::runtime_error("сбой");
    };
    std::string error;
    doc().ReopenDoc(id, 0, false, "", error);
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_NE(error, "");
    // Both entries are back and the status is still 2: deleting entries and changing the status
    // succeed or fail together.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = :Id", p).asInt64(), 2);
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", p).asInt64(), 2);
    doc().ReopenDoc(id, 0, false, "", error);
    EXPECT_EQ(error, "");
    // The entry made by hand stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = :Id AND IsManual = 1", p).asInt64(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = :Id", p).asInt64(), 1);
    // The state returns to 0 even though the manual entry is still there.
    EXPECT_EQ(value("SELECT BuhState FROM Main WHERE Id = :Id", p).asInt64(), 0);
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", p).asInt64(), 1);
}

TEST_F(ShopDocCloseTest, TwoWorkstationsOneWinsEachTime) {
    // A second shop on the same database stands for another workstation, so the two sides meet
    // only through the database.
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    for (TShop* s : {shop.get(), &other}) {
        // Settings and services of both shops are set up here on one thread, so the threads below
        // do not create them while racing.
        if (DocPostingLinks().EntrySettings) DocPostingLinks().EntrySettings(*s);
        ShopDocOf(*s);
        s->Service<TShopTempKart>();
    }
    Moves move;
    other.ReadMoves(2, move);
    // Which thread wins depends on scheduling, so the race is repeated and the checks only demand
    // one winner, never a particular one.
    for (int round = 0; round < 3; ++round) {
        // Deletion against posting of one draft.
        const int id = draft();
        // draft() also makes the document a payer; that row is removed so the race is run on a
        // plain receipt.
        exec("DELETE FROM PlatByDoc WHERE IdPlat = :Id", {{"Id", qx::db::Value(id)}});
        std::string deleteError, postError;
        bool deleted = false;
        // Both threads capture by reference but write to different variables, which are read only
        // after both joins.
        std::thread a([&] {
            std::string e;
            deleted = ShopDocOf(*shop).DeleteDoc(id, 0, "", e, false);
            deleteError = e;
        });
        std::thread b([&] { ShopDocOf(other).MakeStatusClean(id, 0, move, "", postError); });
        a.join();
        b.join();
        const int64_t exists = value("SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(id)}}).asInt64();
        EXPECT_EQ(deleted, exists == 0) << deleteError << " | " << postError;
        // Holds in just two outcomes: deleted with a posting error, or not deleted with posting
        // done. Both succeeding or both failing breaks it.
        EXPECT_TRUE(deleted != postError.empty()) << deleteError << " | " << postError;
        // Closing twice.
        const int posted = draft(1);
        std::string e1, e2;
        std::thread c([&] { ShopDocOf(*shop).CloseDoc(posted, 0, false, "", e1); });
        std::thread d([&] { ShopDocOf(other).CloseDoc(posted, 0, false, "", e2); });
        c.join();
        d.join();
        // Exactly one of the two closings may report an error; the loser must be told and not pass
        // silently, though the status ends as 2 either way.
        EXPECT_TRUE(e1.empty() != e2.empty()) << e1 << " | " << e2;
        EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(posted)}}).asInt64(), 2);
    }
}

}  // namespace
