// The money side of the opening balances on a real enterprise database:
// objects of accounting with and without analytic records and currency,
// the open rests of supplier and buyer documents with their kept and summed
// fields, the internal moves between warehouses, the errors a real run
// stops at and a test run lists, and the same lists from a second run.

#include "closing/SeasonClosingFixture.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"
#include "payments/PlatByDocSettings.h"

namespace {

// Calls the balance steps of TShopSeasonClosing one by one on documents written straight into
// Main, Doc and PlatByDoc, and compares the lists they fill. The objects and records are inserted
// once for the suite; documents, links and the settings that single tests change are put back
// before each test. Most steps are run in both modes, because a real run stops at an error that a
// test run collects in ErrorList.
class OperRestTest : public SeasonClosingFixture {
protected:
    static void SetUpTestSuite() {
        // The base suite goes first: the statements below need its connection and tables, and add
        // to objects it has made, such as 20 and 22.
        SeasonClosingFixture::SetUpTestSuite();
        const char* setup[] = {
            // Neither supplier nor buyer: a till, a currency account, advances by person.
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (30, 'KASSA', 'Касса', 0, 0, 0, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (31, 'VAL', 'Валютный счет', 0, 0, 0, 0, 5)",
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (300, 'Подотчетные лица', 0)",
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (400, 'Прочее', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (32, 'PODOT', 'Подотчет', 0, 0, 300, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (37, 'PODOTV', 'Подотчет в валюте', 0, 0, 300, 0, 5)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (301, 300, '1', 'Иванов', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (302, 400, '1', 'Чужой', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (303, 300, '2', 'Петров', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (305, 300, '3', 'Сидоров', 0)",
            // A supplier and a buyer with their firms, and a bank.
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (500, 'Фирмы', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (33, 'POSTAV', 'Поставщики', 0, 0, 500, 1, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (34, 'POKUP', 'Покупатели', 0, 0, 500, 2, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr, TypeKontragent, IdCurrency) "
            "VALUES (36, 'BANK', 'Банк', 0, 0, 0, 0, 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (501, 500, '1', 'ООО Альфа', 0)",
            // A second warehouse.
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (40, 'SKL2', 'Склад 2', 1, 0, 200)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (202, 200, '02', 'Второй склад', 0)",
        };
        // Stops at the first statement that fails and prints it, since the later ones may build on
        // its rows.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        // Links and rows hold document ids, and the tests number their documents from 1 each time.
        // A link left behind would attach itself to a new document with the same id.
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Doc");
        SeasonClosingFixture::SetUp();
        // Undoes what the tests of internal moves set: the object a warehouse record stands for,
        // and the record tied to an object. Left in place, they would turn ordinary documents of
        // later tests into internal moves.
        exec("UPDATE CommonSpr SET IdTypeOperRow = 0");
        exec("UPDATE Type_oper SET IdSpr = NULL");
        // The test of the buyer's second sum ends with this switched off, so it is switched on
        // again here.
        shop->Service<TPlatByDocSettings>().IsCustomerPlatWithSumma2 = true;
    }
    // A posted document of the period.
    static void doc(int Id, int Type1, int Spr1, int Type2, int Spr2, const char* Summa, const char* More = "",
                    const char* MoreValues = "") {
        // Side 1 is where the money or goods arrive and side 2 where they leave, as the balances
        // below show. Ids are bound as parameters, but Summa, More and MoreValues are SQL text:
        // both extra strings begin with a comma and must list columns and values in the same
        // order. The fixed date lies before the closing date of closingOn.
        exec(std::string("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, "
                         "Summa") +
             More + ") VALUES (:Id, '10.03.2024', :N, :T1, :S1, :T2, :S2, 1, 0, " + Summa + MoreValues + ")",
             {{"Id", qx::db::Value(Id)},
              {"N", qx::db::Value(std::to_string(Id))},
              {"T1", qx::db::Value(Type1)},
              {"S1", qx::db::Value(Spr1)},
              {"T2", qx::db::Value(Type2)},
              {"S2", qx::db::Value(Spr2)}});
    }
    static void link(int Id, int IdPlat, int IdDoc, const char* Summa, int Kind) {
        // Says that document IdPlat pays IdDoc by Summa. Kind goes into TypeKontragent, the column
        // that is 1 for the supplier object 33 and 2 for the buyer object 34.
        exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, IsInvoice, TypeKontragent) VALUES (" +
             std::to_string(Id) + ", " + std::to_string(IdPlat) + ", " + std::to_string(IdDoc) + ", " + Summa +
             ", 0, " + std::to_string(Kind) + ")");
    }
    std::unique_ptr<TShopSeasonClosing> closingOn(bool Test) {
        // Sets by hand the two values a step needs when it is called without the window or a whole
        // run: 22, the object that takes the other side of each opening balance, and the new
        // period start.
        auto c = closing(Test);
        c->IdTypeOperRest = 22;
        c->NewSeasonDate = date(2024, 4, 1);
        return c;
    }
    // Finds a record by its id, which the lists keep as text in Name. The pointer leads into the
    // list and is dead once a step refills it. Null means that nothing is carried over for that
    // id, and several tests expect just that.
    static const TSeasonClosingRest* item(const TSeasonClosingRestList& List, int Id) {
        for (const TSeasonClosingRest& r : List)
            if (r.Name == std::to_string(Id)) return &r;
        return nullptr;
    }
};

TEST_F(OperRestTest, ASupplierPaymentLeavesItsUnallocatedRestOnlyBeyondACent) {
    // For a payment of 100: 60 allocated leaves 40, which makes a record; 100.004 is over by less
    // than a cent and gives neither record nor error; 100.02 is over by two cents and is an error.
    struct Case {
        const char* allocated;
        bool record;
        bool error;
    } cases[] = {{"60", true, false}, {"100.004", false, false}, {"100.02", false, true}};
    for (const Case& k : cases) {
        exec("DELETE FROM PlatByDoc");
        exec("DELETE FROM Main");
        doc(1, 33, 501, 36, 0, "100");      // the payment to the supplier
        // The goods document has exactly the allocated sum, so it is paid in full and leaves no
        // debt. Whatever stands in the list can therefore come from the payment alone.
        doc(2, 20, 201, 33, 501, k.allocated);  // the goods it paid
        link(1, 1, 2, k.allocated, 1);
        for (bool test : {false, true}) {
            auto c = closingOn(test);
            std::string e;
            const bool ok = c->CalcOperQuantityByKontragent1(e);
            // A test run succeeds even with the error, since it has put it in its list; a real run
            // returns false.
            EXPECT_EQ(ok, test || !k.error) << k.allocated;
            EXPECT_EQ(c->KontragentRestList1.size(), k.record ? 1u : 0u) << k.allocated;
            if (k.record) {
                EXPECT_EQ(c->KontragentRestList1[0].Name, "1");
                // The supplier stays on side 1 as in the payment, object 22 replaces the bank on
                // side 2, and 100 - 60 gives the sum. An empty N_SF still gets its line.
                EXPECT_EQ(c->KontragentRestList1[0].Lines,
                          (Lines{"MAIN.DATEDOC=10.03.2024", "MAIN.NDOC=1", "MAIN.N_SF=", "MAIN.IDTYPE1=33",
                                 "MAIN.IDSPR1=501", "MAIN.IDTYPE2=22", "MAIN.SUMMA=40.00"}));
            }
            // The text comes back in the argument in both modes; the difference is that a test run
            // also keeps it in ErrorList.
            if (k.error) {
                EXPECT_NE(e.find("IdDoc = 1: Сумма разнесено 100.02 не соответствует сумме по документу 100.00"),
                          std::string::npos)
                    << e;
                EXPECT_EQ(c->ErrorList.size(), test ? 1u : 0u);
            } else {
                EXPECT_TRUE(c->ErrorList.empty()) << c->ErrorListText();
            }
        }
    }
}

TEST_F(OperRestTest, ABuyerDebtCountsItsSecondSumOnlyWhenTheSettingSaysSo) {
    doc(1, 34, 501, 20, 201, "100", ", Summa2", ", 20");
    for (bool withSumma2 : {true, false}) {
        // Must be set before the step runs, as the step works with the setting of that moment.
        // Nothing is paid here, so the whole debt is open: 100 + 20 with the second sum, 100
        // without.
        shop->Service<TPlatByDocSettings>().IsCustomerPlatWithSumma2 = withSumma2;
        auto c = closingOn(false);
        std::string e;
        ASSERT_TRUE(c->CalcOperQuantityByKontragent2(e)) << e;
        ASSERT_EQ(c->KontragentRestList2.size(), 1u);
        EXPECT_EQ(c->KontragentRestList2[0].Lines,
                  (Lines{"MAIN.DATEDOC=10.03.2024", "MAIN.NDOC=1", "MAIN.N_SF=", "MAIN.IDTYPE1=34", "MAIN.IDSPR1=501",
                         "MAIN.IDTYPE2=22", withSumma2 ? "MAIN.SUMMA=120.00" : "MAIN.SUMMA=100.00"}));
    }
}

TEST_F(OperRestTest, SumFieldsCarryTheOpenShareOfADebtAndKeptFieldsTheirValue) {
    // Paid 25 of 100: 18 of tax carries 13.5; the rows' tax (6 + 2) 6.
    doc(2, 20, 201, 33, 501, "100", ", SummaNDS, Summa2, Prim", ", 18, 2, 'счет 7'");
    exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa, SummaNDS) VALUES (1, 2, 1, 60, 6)");
    exec("INSERT INTO Doc (Id, IdDoc, Kol, Summa, SummaNDS) VALUES (2, 2, 1, 40, 2)");
    doc(1, 33, 501, 36, 0, "25");
    link(1, 1, 2, "25", 1);
    // A negative debt: its tax of -18 is carried as 18, unscaled.
    doc(3, 33, 501, 20, 201, "-100", ", SummaNDS, Summa2", ", -18, 0");
    // A debt whose tax ends below zero carries none.
    doc(4, 20, 201, 33, 501, "50", ", SummaNDS", ", -5");
    auto c = closingOn(false);
    // An entry is "target=source"; a bare name is both, and the prefix doc. sums the column over
    // the document's rows. Two entries with the same target are added up and give one line.
    c->SumFieldsByKontragent1 = SeasonClosingSumFields("summands, summands=summa2, summanp=doc.summands");
    // Kept fields are copied as they stand, without the share, and come before the summed ones in
    // the record.
    c->FieldListByKontragent1 = {"PRIM"};
    std::string e;
    ASSERT_TRUE(c->CalcOperQuantityByKontragent1(e)) << e;
    const TSeasonClosingRest* paid = item(c->KontragentRestList1, 2);
    // An ASSERT, because the pointer is used on the next line and item returns null for a missing
    // record.
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->Lines, (Lines{"MAIN.DATEDOC=10.03.2024", "MAIN.NDOC=2", "MAIN.N_SF=", "MAIN.IDTYPE2=33",
                                  "MAIN.IDSPR2=501", "MAIN.IDTYPE1=22", "MAIN.SUMMA=75.00", "MAIN.PRIM=счет 7",
                                  // 13.5 of the tax and 1.5 of the second sum in one line
                                  "MAIN.SUMMANDS=15.00", "MAIN.SUMMANP=6.00"}));
    const TSeasonClosingRest* negative = item(c->KontragentRestList1, 3);
    ASSERT_TRUE(negative);
    // K gives in it: the rest stands positive with K on side 2.
    EXPECT_EQ(negative->Lines[3], "MAIN.IDTYPE2=33");
    EXPECT_EQ(negative->Lines[4], "MAIN.IDSPR2=501");
    EXPECT_EQ(negative->Lines[5], "MAIN.IDTYPE1=22");
    EXPECT_EQ(negative->Lines[6], "MAIN.SUMMA=100.00");
    EXPECT_TRUE(has(negative->Lines, "MAIN.SUMMANDS=18.00"));
    const TSeasonClosingRest* below = item(c->KontragentRestList1, 4);
    ASSERT_TRUE(below);
    // The total for this target is negative, so its line is left out altogether rather than
    // written as zero. The document has no rows either, so SUMMANP has nothing to carry.
    EXPECT_FALSE(has(below->Lines, "MAIN.SUMMANDS="));
    EXPECT_FALSE(has(below->Lines, "MAIN.SUMMANP="));
    // The payment is allocated whole.
    EXPECT_FALSE(item(c->KontragentRestList1, 1));
    // A setting that is no column stops a step a script runs on it.
    c->SumFieldsByKontragent1 = {"MAIN.SUMMA=SUMMA; DELETE FROM MAIN"};
    EXPECT_FALSE(c->CalcOperQuantityByKontragent1(e));
    EXPECT_NE(e.find("недопустимый символ"), std::string::npos) << e;
    // The list held records 2, 3 and 4 from the run before. It is empty after the refusal, so no
    // caller can take old balances for new ones; the pointers taken above must not be used any
    // more.
    EXPECT_TRUE(c->KontragentRestList1.empty());
}

TEST_F(OperRestTest, ObjectsGiveTheirMoneyAndCurrencyBalancesPerAnalyticRecord) {
    // Side 1 adds and side 2 takes away: 10 - 3 leaves the till 7.00.
    doc(1, 30, 0, 36, 0, "10");
    doc(2, 36, 0, 30, 0, "3");
    // The currency account: no money left, 1.5 in currency.
    doc(3, 31, 0, 36, 0, "10", ", SummaV, IdCurrency", ", 2, 5");
    doc(4, 36, 0, 31, 0, "10", ", SummaV, IdCurrency", ", 0.5, 5");
    // Object 31 is kept in currency 5, so these 7 in currency 6 must stay out; counted, they would
    // turn 1.50 into 8.50.
    doc(5, 31, 0, 36, 0, "0", ", SummaV, IdCurrency", ", 7, 6");  // another currency
    // Advances by person; a document without its person is passed over.
    doc(6, 32, 301, 36, 0, "50");
    doc(7, 36, 0, 32, 301, "20");
    doc(8, 32, 303, 36, 0, "5");
    // Object 32 is kept by person and this document names none. Its 11 appears neither in the
    // lines nor in the total of 35.00.
    doc(9, 32, 0, 36, 0, "11");
    // In currency: one person in money and currency, one in currency only.
    doc(10, 37, 301, 36, 0, "10", ", SummaV, IdCurrency", ", 1, 5");
    doc(11, 37, 303, 36, 0, "0", ", SummaV, IdCurrency", ", 3, 5");
    auto c = closingOn(false);
    std::string e;
    ASSERT_TRUE(c->CalcOperQuantity(e)) << e;
    const TSeasonClosingRest* till = item(c->OperRestList, 30);
    ASSERT_TRUE(till);
    // Value is "money,currency" with two decimals each, and the second part is written even for an
    // object without a currency.
    EXPECT_EQ(till->Value, "7.00,0.00");
    const TSeasonClosingRest* account = item(c->OperRestList, 31);
    ASSERT_TRUE(account);
    // The money comes to 10 - 10 = 0, yet the record stays, because 2 - 0.5 in currency is still
    // there.
    EXPECT_EQ(account->Value, "0.00,1.50");
    const TSeasonClosingRest* advances = item(c->OperRestList, 32);
    ASSERT_TRUE(advances);
    EXPECT_EQ(advances->Value, "35.00,0.00");
    // Per person 50 - 20 = 30 and 5. An object without a currency has one number in each line,
    // unlike object 37 below, whose lines carry both.
    EXPECT_EQ(advances->Lines, (Lines{"301=30.00", "303=5.00"}));
    const TSeasonClosingRest* inCurrency = item(c->OperRestList, 37);
    ASSERT_TRUE(inCurrency);
    EXPECT_EQ(inCurrency->Value, "10.00,4.00");
    // The second person has no money but 3 in currency, and that is enough for a line. The lines
    // add up to the Value above: 10 + 0 and 1 + 3.
    EXPECT_EQ(inCurrency->Lines, (Lines{"301=10.00,1.00", "303=0.00,3.00"}));
    // The bank and no others: not the goods, counterparties or the balances' own object.
    for (int id : {20, 21, 22, 33, 34}) EXPECT_FALSE(item(c->OperRestList, id)) << id;
    EXPECT_TRUE(item(c->OperRestList, 36));
    // An object whose documents all lack the person gives nothing.
    exec("DELETE FROM Main WHERE Id <> 9");
    ASSERT_TRUE(c->CalcOperQuantity(e)) << e;
    EXPECT_FALSE(item(c->OperRestList, 32));
}

TEST_F(OperRestTest, AnAnalyticIdOfNoRecordOfTheKindStopsARealRunAndIsListedInATestRun) {
    // Record 301 is of kind 300, which object 32 requires; 302 exists but is of kind 400; 999 does
    // not exist at all. The last two give the same message, which names the side and the id.
    doc(1, 32, 301, 36, 0, "50");
    doc(2, 32, 302, 36, 0, "7");   // a record of another kind
    doc(3, 36, 0, 32, 999, "4");   // beyond the largest record
    const std::string other = "В документах обнаружен несуществующий IdSpr1=302 для объекта учета PODOT Подотчет "
                              "(код справочника 300)";
    const std::string beyond = "В документах обнаружен несуществующий IdSpr2=999 для объекта учета PODOT Подотчет "
                               "(код справочника 300)";
    auto real = closingOn(false);
    std::string e;
    EXPECT_FALSE(real->CalcOperQuantity(e));
    // Compared as a whole: a real run ends at the first bad id and says nothing of 999.
    EXPECT_EQ(e, other);
    auto test = closingOn(true);
    EXPECT_TRUE(test->CalcOperQuantity(e));
    EXPECT_EQ(test->ErrorList, (Lines{other, beyond}));
    const TSeasonClosingRest* advances = item(test->OperRestList, 32);
    ASSERT_TRUE(advances);
    // The wrong records are left out of the balances as well: the 7 and the 4 do not touch the
    // 50.00 of record 301.
    EXPECT_EQ(advances->Lines, (Lines{"301=50.00"}));
    // The whole test run reports them.
    auto run = closing(true);
    // RunClosing gets the date as an argument, so closingOn is not needed. It returns false for a
    // test run that found errors, although the step itself returned true above.
    EXPECT_FALSE(run->RunClosing(date(2024, 4, 1)));
    ASSERT_EQ(memos.size(), 1u);
    EXPECT_TRUE(has(memos[0].lines, other));
    EXPECT_TRUE(has(memos[0].lines, beyond));
}

TEST_F(OperRestTest, InternalMovesCarryWhatTheirInternalPaymentsLeaveOpen) {
    // Without warehouses that act as counterparties nothing happens.
    doc(10, 40, 202, 20, 201, "100");
    {
        auto c = closingOn(false);
        std::string e;
        EXPECT_TRUE(c->CalcOperQuantityByInnerMoves(e));
        EXPECT_TRUE(c->KontragentRestList2.empty());
    }
    // From here on, record 202 stands for object 40 and record 201 for object 20, the same pairs
    // that the documents use. This is what makes document 10 and the following ones internal
    // moves.
    exec("UPDATE CommonSpr SET IdTypeOperRow = 40 WHERE Id = 202");
    exec("UPDATE CommonSpr SET IdTypeOperRow = 20 WHERE Id = 201");
    // The payment has the sides of the move turned round. Both are 100 and the link covers them in
    // full, so neither is carried over.
    doc(11, 20, 201, 40, 202, "100");  // pays move 10 whole
    link(1, 11, 10, "100", 2);
    doc(12, 40, 202, 20, 201, "-30");  // a negative move
    doc(13, 40, 202, 20, 201, "50", ", Prim", ", 'перемещение'");  // unpaid
    doc(14, 40, 202, 20, 201, "80");   // paid too much
    doc(15, 20, 201, 40, 202, "100");
    // 100 paid against a move of 80. This is the one error here: it stops the real run, and the
    // test run lists it and goes on.
    link(2, 15, 14, "100", 2);
    for (bool test : {false, true}) {
        auto c = closingOn(test);
        c->FieldListByKontragent2 = {"PRIM"};
        std::string e;
        EXPECT_EQ(c->CalcOperQuantityByInnerMoves(e), test);
        EXPECT_NE(e.find("IdDoc = 14: Сумма оплаты 100.00 не соответствует сумме по документу 80.00"),
                  std::string::npos)
            << e;
        // After the stop, the lists of a real run are of no use, so just the test run's lists are
        // looked at.
        if (!test) continue;
        EXPECT_EQ(c->ErrorList.size(), 1u);
        // The paid sum is kept by document id for both ends of a link, the move and the document
        // that pays it.
        EXPECT_EQ(c->InnerPaidList.GetString("10"), "100.00");
        EXPECT_EQ(c->InnerPaidList.GetString("11"), "100.00");
        ASSERT_EQ(c->KontragentRestList2.size(), 2u);
        // Moves 10 and 14 are missing, one paid and one in error. The records keep both warehouses
        // as they were, without object 22, and the negative sum keeps its sign, unlike a
        // supplier's negative debt. A kept field that is empty still gets a line.
        EXPECT_EQ(c->KontragentRestList2[0].Name, "12");
        EXPECT_EQ(c->KontragentRestList2[0].Lines,
                  (Lines{"MAIN.DATEDOC=10.03.2024", "MAIN.NDOC=12", "MAIN.N_SF=", "MAIN.IDTYPE1=40", "MAIN.IDTYPE2=20",
                         "MAIN.IDSPR1=202", "MAIN.IDSPR2=201", "MAIN.SUMMA=-30.00", "MAIN.PRIM="}));
        EXPECT_EQ(c->KontragentRestList2[1].Name, "13");
        EXPECT_TRUE(has(c->KontragentRestList2[1].Lines, "MAIN.SUMMA=50.00"));
        EXPECT_TRUE(has(c->KontragentRestList2[1].Lines, "MAIN.PRIM=перемещение"));
    }
}

TEST_F(OperRestTest, TheFourStepsRunTwiceGiveTheSameLists) {
    exec("UPDATE CommonSpr SET IdTypeOperRow = 40 WHERE Id = 202");
    exec("UPDATE CommonSpr SET IdTypeOperRow = 20 WHERE Id = 201");
    doc(1, 33, 501, 36, 0, "100");
    doc(2, 20, 201, 33, 501, "150");
    // Leaves 100 - 60 = 40 of the payment and 150 - 60 = 90 of the debt open, so both have a
    // record to compare between the rounds.
    link(1, 1, 2, "60", 1);
    doc(3, 34, 501, 20, 201, "70");
    doc(4, 32, 301, 36, 0, "5");
    // A supplier payment whose record stands for the firm's second warehouse
    // pays a move between the two warehouses.
    exec("UPDATE Type_oper SET IdSpr = 501 WHERE Id IN (20, 33)");
    doc(5, 33, 202, 36, 0, "40");
    doc(6, 40, 202, 20, 201, "90");
    // A link of kind 1, as for a supplier, that nevertheless pays an internal move: its 30 must
    // count against the 90 of document 6.
    link(2, 5, 6, "30", 1);
    // Puts the three lists and the paid sums into one string, so a single comparison covers names,
    // values, lines and their order. The "--" line ends a list, so a record that slips from one
    // list into another is noticed too.
    auto text = [](const TShopSeasonClosing& c) {
        std::string t;
        for (const auto* list : {&c.OperRestList, &c.KontragentRestList1, &c.KontragentRestList2}) {
            for (const TSeasonClosingRest& r : *list) {
                t += r.Name + "=" + r.Value + ":";
                for (const std::string& l : r.Lines) t += l + ";";
                t += "\n";
            }
            t += "--\n";
        }
        return t + c.InnerPaidList.GetTextStr();
    };
    auto c = closingOn(false);
    std::string first;
    // Both rounds use the same object. A step that added to its lists without emptying them would
    // give every record twice and 60.00 instead of 30.00 for move 6.
    for (int round = 0; round < 2; ++round) {
        // The steps run in ascending order in both rounds, and a failed one prints its number and
        // its error text.
        for (int step : {5, 6, 7, 8}) {
            std::string e;
            ASSERT_TRUE(c->RunStep(step, e)) << step << ": " << e;
        }
        if (round == 0) first = text(*c);
    }
    EXPECT_EQ(text(*c), first);
    EXPECT_EQ(c->InnerPaidList.GetString("6"), "30.00");
    // Move 6 is open by 60 after the supplier's payment.
    const TSeasonClosingRest* move = item(c->KontragentRestList2, 6);
    ASSERT_TRUE(move);
    EXPECT_TRUE(has(move->Lines, "MAIN.SUMMA=60.00"));
    // Equal texts would also come from lists that are empty twice, so one record of each kind is
    // looked up by its id.
    EXPECT_TRUE(item(c->KontragentRestList1, 2));
    EXPECT_TRUE(item(c->KontragentRestList2, 3));
    EXPECT_TRUE(item(c->OperRestList, 32));
}

TEST_F(OperRestTest, AScriptCallsTheBalanceSteps) {
    // The script creates its object with nil and has no shop to hand over, so the global one must
    // be set while it runs. It is cleared right after execute, before the checks.
    MainShop = shop.get();
    doc(1, 30, 0, 36, 0, "10");
    // The classes are registered before the global unit is reset and the script compiled, as the
    // script refers to TShopSeasonClosing by name.
    qx::modules::InstallModuleScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    // Sets the date itself and gets the rest through ReadSetting, without the help of closingOn.
    // The E variables are filled by the steps through their arguments.
    s.setText("var C: TShopSeasonClosing; E1, E2, E3: String; B1, B2, B3: Boolean;\n"
              "begin\n"
              "  C := TShopSeasonClosing.Create(nil);\n"
              "  C.ReadSetting;\n"
              "  C.NewSeasonDate := EncodeDate(2024, 4, 1);\n"
              "  B1 := C.CalcOperQuantity(E1);\n"
              "  B2 := C.CalcOperQuantityByKontragent1(E2);\n"
              "  B3 := C.CalcOperQuantityByKontragent2(E3);\n"
              "  C.Free;\n"
              "end.");
    ASSERT_TRUE(s.compile()) << s.errorMessage();
    s.execute();
    MainShop = nullptr;
    // The results are read from the script's global variables. B must be true, which shows that
    // the step was really called; an empty E alone would look the same if it had not been.
    for (const char* b : {"B1", "B2", "B3"}) EXPECT_TRUE(s.variable(b).toBool()) << b;
    for (const char* e : {"E1", "E2", "E3"}) EXPECT_EQ(s.variable(e).toString(), "") << e;
}

} // namespace
