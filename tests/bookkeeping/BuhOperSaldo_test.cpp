// Balances and turnovers of accounts: every function asked for the cached
// period and for other days, with and without the cache; groups, expanded
// and collapsed analytic accounts, the Schet-or-list rule, two books on one
// chart, the script class; and the opening balances of a book.

#include "bookkeeping/BuhOper.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "documents/DocumentsFixture.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Reads a sum from text so that the four decimals of figures such as 789.0048 stay exact. The
// result of parse is dereferenced unchecked, so pass well-formed literals only.
Currency money(const char* Text) { return *Currency::parse(Text); }

// Chart 1, used by books 1 and 2: cash 50; group 60 over the open 601 and
// 602; 62 kept by analytic records with its balances per record, 76 kept by
// them with one balance; group 70 over group 701 (over 7011) and 702; 80.
class BuhOperSaldoTest : public DocumentsFixture {
protected:
    // Runs once for the suite, and the tests below only read these rows, so the figures they
    // expect can be traced from the one table of entries. The base set-up goes first, as db is
    // used right after it.
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        db->exec({"INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)",
                  "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, Status) VALUES (1, 'Первая', 1, '01.12.2023', 0)",
                  "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, Status) VALUES (2, 'Вторая', 1, '01.12.2023', 0)",
                  "INSERT INTO DefineSpr (Id, Name) VALUES (901, 'Покупатели')",
                  "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 901, 'П1', 'Первый', 0)",
                  "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9002, 901, 'П2', 'Второй', 0)"});
        // The rows carry no reference to a parent: 601 belongs under 60, and 7011 under 701 and
        // 70, by the digits of their codes. An isOpen of 0 marks a group, and saldoType 1 on
        // account 76 asks for one balance instead of one per record.
        const struct {
            int id;
            const char* schet;
            int isOpen, saldoType, isAnalitic, analitic;
        } accounts[] = {{50, "50", 1, 0, 0, 0},   {60, "60", 0, 0, 0, 0},   {601, "601", 1, 0, 0, 0},
                        {602, "602", 1, 0, 0, 0}, {62, "62", 1, 0, 1, 901}, {76, "76", 1, 1, 1, 901},
                        {70, "70", 0, 0, 0, 0},   {701, "701", 0, 0, 0, 0}, {7011, "7011", 1, 0, 0, 0},
                        {702, "702", 1, 0, 0, 0}, {80, "80", 1, 0, 0, 0}};
        for (const auto& a : accounts)
            exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans, SaldoType, IsAnalitic, "
                 "Analitic, Status) VALUES (:Id, 1, :Schet, :Schet, :IsOpen, 1, :SaldoType, :IsAnalitic, :Analitic, 0)",
                 {{"Id", a.id}, {"Schet", std::string(a.schet)}, {"IsOpen", a.isOpen}, {"SaldoType", a.saldoType},
                  {"IsAnalitic", a.isAnalitic}, {"Analitic", a.analitic}});
        // dtAn and ktAn hold ids from CommonSpr, 9001 for code П1 and 9002 for П2, while the
        // balance functions are asked by code. The dates lie on both sides of January: three
        // entries in December form its opening balances, and the 999 of 01.02.2024 must stay out
        // of a figure up to 31.01.2024. The entry of 3 has no credit account, so it only adds to
        // the debit of 602.
        const struct {
            int book;
            const char* date;
            int dt, dtAn, kt, ktAn;
            const char* sum;
        } entries[] = {
            {1, "15.12.2023", 50, 0, 80, 0, "1000.0050"}, {1, "20.12.2023", 62, 9001, 80, 0, "300"},
            {1, "21.12.2023", 80, 0, 62, 9002, "50.0025"}, {1, "10.01.2024", 601, 0, 50, 0, "200.0001"},
            {1, "15.01.2024", 62, 9002, 50, 0, "20"},      {1, "20.01.2024", 50, 0, 7011, 0, "10"},
            {1, "25.01.2024", 702, 0, 602, 0, "5"},        {1, "31.01.2024", 76, 9001, 50, 0, "1.0001"},
            {1, "01.02.2024", 50, 0, 80, 0, "999"},        {1, "15.01.2024", 602, 0, 0, 0, "3"},
            {2, "15.01.2024", 50, 0, 80, 0, "5000"},
        };
        int id = 0;
        // The ids run from 1 in table order, since id is raised before use. Inside this function
        // the name entries means the local table, not the member function below.
        for (const auto& e : entries)
            exec("INSERT INTO BuhOper (Id, IdBook, DateOper, DtSchet, DtAnalitic, KtSchet, KtAnalitic, Summa) "
                 "VALUES (:Id, :Book, :Date, :Dt, :DtAn, :Kt, :KtAn, :Summa)",
                 {{"Id", ++id}, {"Book", e.book}, {"Date", qx::db::Value(StrToDateSafe(e.date))}, {"Dt", e.dt},
                  {"DtAn", e.dtAn}, {"Kt", e.kt}, {"KtAn", e.ktAn}, {"Summa", money(e.sum)}});
    }
    // Each test starts on book 1, because the service keeps the book between calls and two of the
    // tests switch it.
    void SetUp() override {
        DocumentsFixture::SetUp();
        entries().IdBook = 1;
    }
    // Returns a reference to the shop's own service object, so IdBook and the cache set through
    // one call are still there at the next; the tests rely on this.
    TBuhOper& entries() { return shop->Service<TBuhOper>(); }
    static TDateTime day(const char* Text) { return StrToDateSafe(Text); }
};

TEST_F(BuhOperSaldoTest, EveryFunctionGivesTheSameFiguresFromTheCacheAndFromTheEntries) {
    using Ask = std::function<Currency(TBuhOper&)>;
    // jan1 and jan31 bound the period that is cached. jan14 falls inside it, so a balance on that
    // day cannot be read off the period's start or end.
    const TDateTime jan1 = day("01.01.2024"), jan31 = day("31.01.2024"), jan14 = day("14.01.2024");
    // Account 50 ends January with 1000.0050 - 200.0001 - 20 + 10 - 1.0001 = 789.0048; on 14.01
    // only the first two count, giving 800.0049. Account 62 has 300 on П1 and -50.0025 + 20 =
    // -30.0025 on П2; expanded, these stay apart as debit 300 and credit 30.0025, while the net is
    // 269.9975. Group 60 takes 200.0001 from 601 and 3 - 5 = -2 from 602, so its debit is
    // 200.0001, its credit 2 and its net 198.0001.
    const struct {
        const char* name;
        Ask ask;
        const char* expected;
    } cases[] = {
        {"end balance of the cached end", [&](TBuhOper& b) { return b.GetEndSaldo(jan31, "50", ""); }, "789.0048"},
        {"begin balance of the cached start", [&](TBuhOper& b) { return b.GetBeginSaldo(jan1, "50", ""); }, "1000.0050"},
        {"end balance of another day", [&](TBuhOper& b) { return b.GetEndSaldo(jan14, "50", ""); }, "800.0049"},
        {"the day before the start is the start", [&](TBuhOper& b) { return b.GetEndSaldo(day("31.12.2023"), "50", ""); },
         "1000.0050"},
        {"a group by its code", [&](TBuhOper& b) { return b.GetEndSaldo(jan31, "60", ""); }, "198.0001"},
        {"a list with a group, an id twice and blanks",
         [&](TBuhOper& b) { return b.GetEndSaldo(jan31, "", " 60, 601,,601 "); }, "198.0001"},
        {"debit turnover", [&](TBuhOper& b) { return b.GetDtOborot(jan1, jan31, "50", ""); }, "10"},
        {"credit turnover", [&](TBuhOper& b) { return b.GetKtOborot(jan1, jan31, "50", ""); }, "221.0002"},
        {"credit turnover of another period", [&](TBuhOper& b) { return b.GetKtOborot(jan1, day("15.01.2024"), "50", ""); },
         "220.0001"},
        {"turnover to a nested group", [&](TBuhOper& b) { return b.GetDtKtOborot(jan1, jan31, "50", "", "", "70"); }, "10"},
        {"turnover from a group", [&](TBuhOper& b) { return b.GetDtKtOborot(jan1, jan31, "60", "50", "", ""); }, "200.0001"},
        {"debit of an expanded account", [&](TBuhOper& b) { return b.GetEndDtSaldo(jan31, "62", ""); }, "300"},
        {"credit of an expanded account", [&](TBuhOper& b) { return b.GetEndKtSaldo(jan31, "62", ""); }, "30.0025"},
        {"its net balance", [&](TBuhOper& b) { return b.GetEndSaldo(jan31, "62", ""); }, "269.9975"},
        {"its credit at the start", [&](TBuhOper& b) { return b.GetBeginKtSaldo(jan1, "62", ""); }, "50.0025"},
        {"its credit on another day", [&](TBuhOper& b) { return b.GetEndKtSaldo(jan14, "", "62"); }, "50.0025"},
        {"the debit of an account in credit is negative", [&](TBuhOper& b) { return b.GetEndDtSaldo(jan31, "80", ""); },
         "-1250.0025"},
        {"and its credit positive", [&](TBuhOper& b) { return b.GetEndKtSaldo(jan31, "80", ""); }, "1250.0025"},
        {"a collapsed analytic account", [&](TBuhOper& b) { return b.GetEndDtSaldo(jan31, "76", ""); }, "1.0001"},
        {"a group's debit counts its children's positive debits",
         [&](TBuhOper& b) { return b.GetEndDtSaldo(jan31, "60", ""); }, "200.0001"},
        {"a group's credit", [&](TBuhOper& b) { return b.GetEndKtSaldo(jan31, "60", ""); }, "2"},
        {"a nested group's credit", [&](TBuhOper& b) { return b.GetBeginKtSaldo(day("01.02.2024"), "70", ""); }, "10"},
        {"a nested group's debit", [&](TBuhOper& b) { return b.GetEndDtSaldo(jan31, "", "70"); }, "5"},
        {"one analytic record", [&](TBuhOper& b) { return b.GetEndAnalitSaldo(jan31, "62", "П2"); }, "-30.0025"},
        {"one record at the start, its code in lower case",
         [&](TBuhOper& b) { return b.GetBeginAnalitSaldo(jan1, "62", "п2"); }, "-50.0025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left January cached, so without this call only the first case would be
        // asked of the entries themselves.
        entries().ClearCache();
        EXPECT_EQ(c.ask(entries()), money(c.expected)) << "without the cache";
        // The cache covers January alone, yet cases for 14.01, for a period up to 15.01 and for
        // 01.02 are asked too and must still give the figures of the entries.
        entries().CacheData(jan1, jan31);
        EXPECT_EQ(c.ask(entries()), money(c.expected)) << "with the cache";
    }
    // No case may raise a message box. The streamed front() is evaluated only when the check
    // fails, so it is not called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(BuhOperSaldoTest, AGroupStandsForItsOpenAccountsEachOnce) {
    entries().CacheData(day("01.01.2024"), day("31.01.2024"));
    // The nested group 701 gives way to its open account 7011, and group 70 itself closes the
    // list. The second 7011, the empty item and the unknown x add nothing.
    EXPECT_EQ(entries().ExpandSchetList("70, 7011,,x"), "7011,702,70,");
    // 601 keeps the place where it was typed, so group 60 adds just 602 and then itself.
    EXPECT_EQ(entries().ExpandSchetList("601,60"), "601,602,60,");
    EXPECT_EQ(entries().ExpandSchetList(" "), "");
}

TEST_F(BuhOperSaldoTest, SchetAndSchetListBothOrNeitherGiveZeroAndTheMessage) {
    const TDateTime a = day("01.01.2024"), b = day("31.01.2024");
    using Ask = std::function<Currency(TBuhOper&)>;
    // The begin functions answer under the names of the end functions, so GetBeginSaldo is
    // reported as GetEndSaldo. A Schet of one blank counts as not given, and two equal values
    // still break the rule, since it asks how many were given and not whether they agree. The last
    // case passes SQL text as an analytic code; it has to be treated as a plain code that matches
    // no record.
    const struct {
        Ask ask;
        const char* text;
    } cases[] = {
        {[&](TBuhOper& o) { return o.GetDtOborot(a, b, "50", "50"); },
         "GetDtOborot: должен быть указан один из параметров: Schet или SchetList"},
        {[&](TBuhOper& o) { return o.GetKtOborot(a, b, "", ""); },
         "GetKtOborot: должен быть указан один из параметров: Schet или SchetList"},
        {[&](TBuhOper& o) { return o.GetBeginSaldo(a, " ", ""); },
         "GetEndSaldo: должен быть указан один из параметров: Schet или SchetList"},
        {[&](TBuhOper& o) { return o.GetBeginDtSaldo(a, "50", "50"); },
         "GetEndDtSaldo: должен быть указан один из параметров: Schet или SchetList"},
        {[&](TBuhOper& o) { return o.GetEndKtSaldo(a, "", ""); },
         "GetEndKtSaldo: должен быть указан один из параметров: Schet или SchetList"},
        {[&](TBuhOper& o) { return o.GetDtKtOborot(a, b, "", "80", "", ""); },
         "GetDtKtOborot: должен быть указан один из параметров: Schet1 или SchetList1"},
        {[&](TBuhOper& o) { return o.GetDtKtOborot(a, b, "50", "80", "", "80"); },
         "GetDtKtOborot: должен быть указан один из параметров: Schet2 или SchetList2"},
        {[&](TBuhOper& o) { return o.GetEndAnalitSaldo(b, "99", "П1"); },
         "TBuhOper.GetEndAnalitSaldo: Счет 99 не найден в плане счетов"},
        {[&](TBuhOper& o) { return o.GetEndAnalitSaldo(b, "60", "П1"); },
         "TBuhOper.GetEndAnalitSaldo: Счет 60 должен быть открыт"},
        {[&](TBuhOper& o) { return o.GetEndAnalitSaldo(b, "50", "П1"); },
         "TBuhOper.GetEndAnalitSaldo: Не найден справочник аналитики для счета 50"},
        {[&](TBuhOper& o) { return o.GetEndAnalitSaldo(b, "62", "\"П1\" or 1=1"); },
         "TBuhOper.GetEndAnalitSaldo: Не найдена аналитика \"П1\" or 1=1 для счета 62"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Boxes gather over calls, so they are emptied before each case for the count of one to
        // hold.
        boxes.clear();
        EXPECT_EQ(c.ask(entries()), Currency());
        // Ends the test if no box was raised, since back() below needs an element.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back(), c.text);
    }
}

TEST_F(BuhOperSaldoTest, TwoBooksOnOneChartKeepTheirOwnSums) {
    const TDateTime a = day("01.01.2024"), b = day("31.01.2024");
    entries().CacheData(a, b);
    // In book 1 the entries between 50 and 80 fall on 15.12.2023 and 01.02.2024, outside January,
    // so zero is right here and differs from the 5000 of book 2.
    EXPECT_EQ(entries().GetDtKtOborot(a, b, "50", "80", "", ""), Currency());
    // The cache is of book 1: book 2 is answered from its own entries.
    entries().IdBook = 2;
    EXPECT_EQ(entries().GetDtKtOborot(a, b, "50", "80", "", ""), Currency(5000));
    EXPECT_EQ(entries().GetEndSaldo(b, "50", ""), Currency(5000));
    // Book 2 has no entry on 62, so an answer of 300 here would mean that the records cached for
    // book 1 were used.
    EXPECT_EQ(entries().GetEndAnalitSaldo(b, "62", "П1"), Currency());
    // Caching for book 2 must not change its figure, and book 1 must get its own back once IdBook
    // returns to 1, though the last call to CacheData was made for book 2.
    entries().CacheData(a, b);
    EXPECT_EQ(entries().GetEndSaldo(b, "50", ""), Currency(5000));
    entries().IdBook = 1;
    EXPECT_EQ(entries().GetEndSaldo(b, "50", ""), money("789.0048"));
    EXPECT_EQ(entries().GetEndAnalitSaldo(b, "62", "П1"), Currency(300));
}

TEST_F(BuhOperSaldoTest, ScriptInstancesShareTheBookAndTheCache) {
    // TBuhOper.Create in the script names no shop, so MainShop points at the fixture's shop while
    // the script runs and is cleared right after execute.
    MainShop = shop.get();
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    // State is set through one object and read through the other: B1 chooses book 2 and B2 reports
    // it, then B2 fills the cache and B1 asks for the balance. After the return to book 1 the last
    // cached book is still book 2, and U and V must come from book 1 all the same.
    s.setText("var B1, B2: TBuhOper; I: Integer; S, T, U, V: Currency;\n"
              "begin\n"
              "  B1 := TBuhOper.Create;\n"
              "  B2 := TBuhOper.Create;\n"
              "  B1.IdBook := 2;\n"
              "  I := B2.IdBook;\n"
              "  B2.CacheData(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31));\n"
              "  S := B1.GetEndSaldo(EncodeDate(2024, 1, 31), '50', '');\n"
              "  T := B2.GetDtKtOborot(EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31), '50', '80', '', '');\n"
              "  B1.IdBook := 1;\n"
              "  U := B2.GetBeginSaldo(EncodeDate(2024, 2, 1), '62', '');\n"
              "  V := B1.GetEndSaldo(EncodeDate(2024, 1, 31), '62', '');\n"
              "  B1.Free;\n"
              "  B2.Free;\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    MainShop = nullptr;
    EXPECT_EQ(s.variable("I").toInt(), 2);
    EXPECT_EQ(s.variable("S").toMoney(), Currency(5000));
    EXPECT_EQ(s.variable("T").toMoney(), Currency(5000));
    // The opening balance of 01.02 equals the closing one of 31.01: 300 - 50.0025 + 20 = 269.9975.
    EXPECT_EQ(s.variable("U").toMoney(), money("269.9975"));
    EXPECT_EQ(s.variable("U").toMoney(), s.variable("V").toMoney());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

} // namespace
