// The entries service: dates of actuality, entry checks, deletion by
// document and the windows it opens.

#include "bookkeeping/BuhOper.h"

#include "core/data/CommonUtil.h"
#include "core/data/ShopTransaction.h"
#include "documents/DocumentsFixture.h"
#include "documents/ShopDocPost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Book 1 closed before 10.01.2024 under an enterprise-wide date of
// 01.01.2024; in it account 11 closed before 20.01.2024 and account 12 by a
// row older than the book's date.
class BuhOperTest : public DocumentsFixture {
protected:
    // Written once for the suite. Book 2 has neither a date of actuality nor account rows, so it
    // shows whether a rule leaks in from book 1 or from the enterprise-wide date.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        db->exec({
            "UPDATE Setting SET DateActual = '01.01.2024', MinDate = NULL",
            "INSERT INTO BuhBooks (Id, Name, DateActual, AskFiltr, Status) VALUES (1, 'Основная', '10.01.2024', 1, 0)",
            "INSERT INTO BuhBooks (Id, Name, AskFiltr, Status) VALUES (2, 'Без даты', 0, 0)",
            "INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (1, 1, 11, '20.01.2024')",
            "INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (2, 1, 12, '05.01.2024')",
        });
    }
    // Entries are emptied before each test because ids such as 1 are used again. The books and the
    // account dates stay, so a test that moves one has to put it back.
    void SetUp() override {
        DocumentsFixture::SetUp();
        exec("DELETE FROM BuhOper");
    }
    TBuhOper& entries() { return shop->Service<TBuhOper>(); }

    // idMain is the document the entry belongs to, and 0 for the book or an account stands for
    // none. manual is 1 for a hand-made entry and 0 for one generated from a document.
    struct Entry {
        int id, idMain, book;
        const char* date;
        int dt, kt, manual;
    };
    // The sum is fixed at 10, as no rule tested here depends on it.
    static void add(const Entry& e) {
        exec("INSERT INTO BuhOper (Id, IdMain, IdBook, DateOper, DtSchet, KtSchet, Summa, IsManual) "
             "VALUES (:Id, :IdMain, :IdBook, :DateOper, :Dt, :Kt, 10, :Manual)",
             {{"Id", e.id},
              {"IdMain", e.idMain},
              {"IdBook", e.book},
              {"DateOper", qx::db::Value(StrToDateSafe(e.date))},
              {"Dt", e.dt},
              {"Kt", e.kt},
              {"Manual", e.manual}});
    }
    static int64_t entriesOf(int IdMain) {
        return value("SELECT COUNT(*) FROM BuhOper WHERE IdMain = :Id", {{"Id", IdMain}}).asInt64();
    }
};

TEST_F(BuhOperTest, AnEntryIsCheckedByTheFirstRuleThatApplies) {
    // Some entries break more than one rule, which pins the order. The generated entry of
    // 01.01.2020 on account 11 is also before the closing dates, yet with checkManual the refusal
    // names its origin. On 19.01 account 12 passes with its date of 10.01 and account 11 refuses
    // with 20.01, so swapping the two sides moves the refusal from debit to credit. An entry on
    // the closing date itself passes.
    const struct {
        const char* name;
        Entry entry;  // id -1: none is written
        bool checkManual;
        // A pass can still carry a text: an entry that is already gone passes and says so.
        bool passes;
        const char* text;
    } cases[] = {
        {"the entry was removed", {-1, 5, 1, "15.01.2024", 0, 0, 0}, false, true, "Проводка уже удалена"},
        {"id 0", {0, 5, 0, "15.01.2024", 0, 0, 0}, true, false, "Записи с ID <= 0 не обрабатываются"},
        {"generated, only hand-made ones asked",
         {1, 5, 1, "01.01.2020", 11, 0, 0},
         true,
         false,
         "Запрещено редактировать/ удалять проводоки, сгенерированные по документу"},
        {"hand-made, before the book's date",
         {1, 5, 1, "09.01.2024", 0, 0, 1},
         true,
         false,
         "Дата проводки \"09.01.2024\" меньше даты актуальности \"10.01.2024\""},
        {"no book: the enterprise-wide date decides, always refusing",
         {1, 5, 0, "15.01.2024", 0, 0, 0},
         false,
         false,
         "Дата проводки \"15.01.2024\" меньше даты актуальности \"01.01.2024\""},
        {"before the debit account's date",
         {1, 5, 1, "19.01.2024", 11, 12, 0},
         false,
         false,
         "Дата проводки \"19.01.2024\" меньше даты актуальности счета по дебету \"20.01.2024\""},
        {"before the credit account's date",
         {1, 5, 1, "19.01.2024", 12, 11, 0},
         false,
         false,
         "Дата проводки \"19.01.2024\" меньше даты актуальности счета по кредиту \"20.01.2024\""},
        {"on the account's date itself", {1, 5, 1, "20.01.2024", 11, 11, 0}, false, true, ""},
        {"on the book's date itself, account 12 following the book", {1, 5, 1, "10.01.2024", 12, 0, 1}, true, true, ""},
        {"a book without a date", {1, 5, 2, "01.01.2000", 11, 0, 0}, false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM BuhOper");
        if (c.entry.id >= 0) add(c.entry);
        // The leftover text shows that the call overwrites the string even when the entry passes
        // and the expected text is empty.
        std::string text = "stale";
        // For the row marked -1 nothing was written, so id 1 is asked for and not found.
        EXPECT_EQ(entries().CheckOperById(c.entry.id < 0 ? 1 : c.entry.id, text, c.checkManual), c.passes);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(BuhOperTest, AnAccountsDateIsTheLaterOfItsRowAndTheBook) {
    TBuhOper& e = entries();
    // Account 11 has 20.01 against the book's 10.01 and keeps 20.01; account 12 has 05.01 and is
    // raised to 10.01; 99 has no row and takes the book's date. In book 2 account 11 has no date,
    // since its row belongs to book 1 and a book without a date does not fall back on the
    // enterprise-wide one. Book 0 does take that one.
    const struct {
        int book, schet;
        const char* date;
    } cases[] = {
        {1, 11, "20.01.2024"}, {1, 12, "10.01.2024"}, {1, 99, "10.01.2024"}, {2, 11, ""}, {0, 11, "01.01.2024"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateToStrOrEmpty(e.GetSchetDateActual(c.book, c.schet)), c.date) << c.book << "/" << c.schet;
    // Without a book even a date in 2030 is refused, and no box is shown for it.
    EXPECT_FALSE(e.CheckBookDateActual(0, true, StrToDateSafe("01.01.2030")));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(e.CheckBookDateActual(1, true, StrToDateSafe("09.01.2024")));
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Дата актуальности бухгалтерской книги \"10.01.2024\". Нельзя менять проводки с меньшей датой"}));
}

TEST_F(BuhOperTest, ADateMovedOnAnotherWorkstationCountsAtTheNextCheck) {
    add({1, 5, 1, "15.01.2024", 0, 0, 0});
    std::string text;
    EXPECT_TRUE(entries().CheckOperById(1, text, false));
    // Changes the table past the service, so a date remembered from the check above would wrongly
    // let the entry of 15.01 through.
    exec("UPDATE BuhBooks SET DateActual = '16.01.2024' WHERE Id = 1");
    EXPECT_FALSE(entries().CheckOperById(1, text, false));
    EXPECT_EQ(text, "Дата проводки \"15.01.2024\" меньше даты актуальности \"16.01.2024\"");
    EXPECT_FALSE(entries().DeleteByDoc(5, text, false, false));
    // Restores the date that other tests expect, and shows that the same deletion succeeds once
    // the date is back.
    exec("UPDATE BuhBooks SET DateActual = '10.01.2024' WHERE Id = 1");
    EXPECT_TRUE(entries().DeleteByDoc(5, text, false, false));
    EXPECT_EQ(entriesOf(5), 0);
}

TEST_F(BuhOperTest, DeletingADocumentsEntriesChecksThemAllFirst) {
    TBuhOper& e = entries();
    std::string text = "stale";
    // Hand-made entries stay; the generated ones go.
    add({1, 50, 1, "15.01.2024", 12, 0, 0});
    // This hand-made entry lies before the closing dates, but as it is not to be deleted it cannot
    // block the document either.
    add({2, 50, 1, "01.01.2020", 11, 0, 1});
    EXPECT_TRUE(e.DeleteByDoc(50, text, false, true));
    EXPECT_EQ(text, "");
    EXPECT_EQ(value("SELECT LIST(Id) FROM BuhOper WHERE IdMain = 50").asString(), "2");
    // Only hand-made ones: nothing to delete, and that is no failure.
    EXPECT_TRUE(e.DeleteByDoc(50, text, false, true));
    EXPECT_EQ(entriesOf(50), 1);

    // One refused entry keeps them all; the first refusal is told.
    add({3, 51, 1, "15.01.2024", 0, 0, 0});
    // Entry 3 would pass alone, 4 is before the book's date and 5 before that of account 11. The
    // text has to be the one for 4, and 3 has to remain although it could go.
    add({4, 51, 1, "09.01.2024", 0, 0, 0});
    add({5, 51, 1, "19.01.2024", 11, 0, 0});
    const std::string refusal = "Дата проводки \"09.01.2024\" меньше даты актуальности \"10.01.2024\"";
    EXPECT_FALSE(e.CheckByDoc(51, text, false));
    EXPECT_EQ(text, refusal);
    EXPECT_FALSE(e.DeleteByDoc(51, text, false, false));
    EXPECT_EQ(text, refusal);
    EXPECT_EQ(entriesOf(51), 3);
    // The document service deletes through the same checks.
    text.clear();
    ASSERT_TRUE(DocPostingLinks().DeleteEntriesByDoc);
    EXPECT_FALSE(DocPostingLinks().DeleteEntriesByDoc(*shop, 51, true, text));
    EXPECT_EQ(text, refusal);
    EXPECT_EQ(entriesOf(51), 3);

    // In the caller's transaction the deletion goes back with it.
    exec("DELETE FROM BuhOper WHERE Id IN (4, 5)");
    {
        // DeleteByDoc works inside the transaction opened here, so its success is provisional and
        // the rollback brings entry 3 back. A commit made inside the call would leave the count
        // below at 0.
        OwnGlobalTransaction tx(*conn);
        EXPECT_TRUE(e.DeleteByDoc(51, text, false, false));
        tx.rollback();
    }
    EXPECT_EQ(entriesOf(51), 1);

    // A document without entries passes, whereas id 0 is refused, and without a text.
    EXPECT_TRUE(e.CheckByDoc(52, text, false));
    EXPECT_FALSE(e.CheckByDoc(0, text, false));
    EXPECT_FALSE(e.DeleteByDoc(0, text, false, false));
    EXPECT_EQ(text, "");
}

TEST_F(BuhOperTest, TheRegisterOpensWithTheBooksFilterQuestion) {
    TBuhOper& e = entries();
    e.IdBook = 1;
    e.CodeReestr = 320;
    EXPECT_FALSE(e.ShowReestr());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Модуль <Бухгалтерия: журнал проводок> в системе не подключен"}));

    std::vector<TBuhOperReestrRequest> opened;
    // The handler holds a reference to a local of this test, so it is taken out again below before
    // that list goes out of scope.
    BuhOperWindows().Reestr = [&](TShop&, const TBuhOperReestrRequest& r) {
        opened.push_back(r);
        return true;
    };
    EXPECT_TRUE(e.ShowReestr());
    // Opening by document skips the filter question even for book 1, whose AskFiltr is 1: the
    // request carries AskFiltr 0 and IdMain 50.
    EXPECT_TRUE(e.ShowReestrByDoc(50));
    e.IdBook = 2;
    EXPECT_TRUE(e.ShowReestr());
    BuhOperWindows().Reestr = nullptr;
    ASSERT_EQ(opened.size(), 3u);
    const auto seen = [](const TBuhOperReestrRequest& r) {
        return std::to_string(r.AskFiltr) + " " + std::to_string(r.IdMain) + " " + std::to_string(r.IdBook) + " " +
               std::to_string(r.CodeReestr);
    };
    EXPECT_EQ(seen(opened[0]), "1 0 1 320");
    EXPECT_EQ(seen(opened[1]), "0 50 1 320");
    EXPECT_EQ(seen(opened[2]), "0 0 2 320");
}

} // namespace
