/*
 * Runs the resort document service against a database: rows are saved and read back, and documents
 * are posted to stock, unposted, closed and reopened. The suite seeds reference rows once, and
 * each test gets a shop with the resort settings written into it. On the main path Save stores a
 * draft (status 0), MakeStatus1 turns it into a receipt and a write-off in Main and moves
 * Kart.KolTek (status 1), and MakeStatus0 undoes that; CloseReopenList switches between 1 and 2.
 * Seeded stock is shared and the TearDown here does not reset it, so a test that posts
 * successfully also unposts before it ends.
 */
#include "documents/ResortDoc.h"

#include "DocumentsFixture.h"
#include "core/data/SelectRows.h"
#include "documents/ShopDocPost.h"
#include "stock/ShopKartByBatch.h"

#include <stdexcept>
#include <thread>

namespace {

class ResortDocTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The ids are fixed because the tests rely on them: section 10, labels 100 to 102,
        // operation kinds 3 and 4, movement kinds 1 ('+') and 2 ('-'). Label 100 alone gets a Kart
        // row, with 50 in stock, so 101 starts from nothing.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'PIN', 'Пересортица приход', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, 'POUT', 'Пересортица расход', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (100, '1', 'Яблоки', 0, 'кг')",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (101, '2', 'Яблоки 1 сорт', 0, 'кг')",
            "INSERT INTO Label (Id, Code, FullName, Status, Ed) VALUES (102, '3', 'Яблоки 2 сорт', 0, 'кг')",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 50)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, Nomer) "
            "VALUES (1, 'Оприходование', '+', 0, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, Nomer) VALUES (2, 'Списание', '-', 0, 1, 2)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        configure(*shop);
    }
    void TearDown() override {
        // Rows go before their headers. DateActual is cleared because the closing test ends with a
        // date lock set, which would otherwise reach the next test.
        exec("DELETE FROM ResortRow");
        exec("DELETE FROM ResortHeader");
        exec("UPDATE Setting SET DateActual = NULL");
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Takes the shop as a parameter because the two-workstation test must give a second shop the
    // same settings. The values point at the seeded Moves rows 1 and 2 and Type_oper rows 3 and 4.
    static void configure(TShop& s) {
        TShopResort& r = ShopDocOf(s).Resort();
        r.IDMOVESIN = "1";
        r.IDMOVESOUT = "2";
        r.IDOPERIN = 3;
        r.IDOPEROUT = 4;
    }

    static TResortLine line(int IdLabel, double Kol, int Cena) {
        TResortLine l;
        l.IdLabel = IdLabel;
        l.Kol = Kol;
        // Cena is given in whole currency units and scaled to the raw form; widening to 64 bits
        // first keeps the product from overflowing int. Summa is not set here: Add works it out.
        l.Cena = Currency::fromRaw(int64_t{Cena} * Currency::Scale);
        l.Ed = "кг";
        return l;
    }
    // A draft taking in 3 of 101 for 2 of 100.
    int draft(TResortService& resort, int Status = 0) {
        TResortHeader h;
        h.NDoc = resort.NextNDoc();
        h.DateDoc = date(2024, 3, 5);
        h.IdSection = 10;
        h.IdTypeSection = 1;
        TResortRows rows;
        const TResortLine in = line(101, 3, 10), out = line(100, 2, 12);
        rows.Add(&in, &out, [&] { return resort.NewRowId(); });
        std::string error;
        // EXPECT rather than ASSERT, since an ASSERT needs a function returning void. Save also
        // fills in h.Id, which the lines below use.
        EXPECT_TRUE(resort.Save(h, rows, error)) << error;
        // The status is written straight into the header, so such a document has no receipt or
        // write-off in Main and has moved no stock. That is enough for tests of status rules, but
        // not for unposting.
        if (Status != 0) exec("UPDATE ResortHeader SET Status = :S WHERE Id = :Id", {{"S", Status}, {"Id", h.Id}});
        return h.Id;
    }
    double kolTek(int IdLabel) {
        const qx::db::Value v =
            value("SELECT KolTek FROM Kart WHERE IdLabel = :L AND IdSection = 10", {{"L", IdLabel}});
        // Null counts as 0, so a label without stock in the section compares like one with a zero
        // balance.
        return v.isNull() ? 0.0 : v.asDouble();
    }
    int64_t count(const std::string& sql, const TSqlParamValues& p = {}) { return value(sql, p).asInt64(); }
    int headerStatus(int Id) {
        return static_cast<int>(value("SELECT Status FROM ResortHeader WHERE Id = :Id", {{"Id", Id}}).asInt64());
    }
};

// Short numbers are filled with zeros on the left and long ones keep their last six digits:
// 1234567 becomes 234567. An empty number becomes six zeros.
TEST_F(ResortDocTest, NumbersArePaddedToSixDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"12", "000012"}, {"1234567", "234567"}, {"123456", "123456"}, {"", "000000"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(TResortService::PadNDoc(in), out) << in;
    TResortService resort(*shop);
    const std::string a = resort.NextNDoc(), b = resort.NextNDoc();
    EXPECT_EQ(a.size(), 6u);
    // stoi reads base ten despite the leading zeros, so this compares the numbers themselves: two
    // calls in a row must differ by exactly one.
    EXPECT_EQ(std::stoi(b), std::stoi(a) + 1);
}

TEST_F(ResortDocTest, SavedRowsComeBackAsTheyWereEntered) {
    TResortService resort(*shop);
    TResortHeader h;
    h.NDoc = "000007";
    h.DateDoc = date(2024, 3, 5);
    h.Prim = "пересорт";
    h.IdSection = 10;
    h.IdTypeSection = 1;
    TResortRows rows;
    auto newId = [&] { return resort.NewRowId(); };
    // An intake written off against two items, then a write-off alone.
    const TResortLine in = line(100, 5, 10), out1 = line(101, 2, 4), out2 = line(102, 3, 7), alone = line(102, 1, 7);
    rows.Add(&in, &out1, newId);
    // The second write-off is linked by hand through IdRowIn, because Add with both lines would
    // create another intake and Add with a null intake would leave it unlinked. It must follow the
    // first Add, which gives the intake its Id.
    TResortLine secondOut = out2;
    secondOut.IdRowIn = rows.In.back().Id;
    rows.Out.push_back(secondOut);
    rows.Out.back().Id = 99;
    rows.Add(nullptr, &alone, newId);
    std::string error;
    ASSERT_TRUE(resort.Save(h, rows, error)) << error;
    ASSERT_GT(h.Id, 0);

    // Three write-offs make three table rows: 100 with 101, 100 with 102, and 102 alone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id", {{"Id", h.Id}}), 3);
    // The two rows of one intake share its Id, which is how reading back can join them into a
    // single intake again.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Id) FROM ResortRow WHERE IdDoc = :Id AND IdLabelIn = 100", {{"Id", h.Id}}),
              1);
    // The stored sum is that of the whole intake, 5 at 10 = 50, not a share for the write-off of
    // 2.
    EXPECT_EQ(value("SELECT SummaIn FROM ResortRow WHERE IdDoc = :Id AND IdLabelOut = 101", {{"Id", h.Id}}).asDouble(),
              50.0);

    TResortHeader back;
    ASSERT_TRUE(resort.ReadHeader(h.Id, back));
    EXPECT_EQ(back.NDoc, "000007");
    EXPECT_EQ(back.Prim, "пересорт");
    EXPECT_EQ(back.Status, 0);
    TResortRows loaded;
    loaded.Unpack(resort.ReadRows(h.Id), {});
    ASSERT_EQ(loaded.In.size(), 1u);
    ASSERT_EQ(loaded.Out.size(), 3u);
    EXPECT_EQ(loaded.In[0].IdLabel, 100);
    EXPECT_EQ(loaded.LinkedOut(loaded.In[0].Id).size(), 2u);
    // One write-off without an intake is enough to make Linked false for the whole set.
    EXPECT_FALSE(loaded.Linked);
    int alones = 0;
    for (const TResortLine& l : loaded.Out) alones += l.IdRowIn == 0 ? 1 : 0;
    EXPECT_EQ(alones, 1);

    // Saved again with fewer rows: the earlier rows go.
    ASSERT_TRUE(loaded.DeleteIn(loaded.In[0].Id));
    // Deleting the intake takes its two linked write-offs with it, so of three only the standalone
    // one stays.
    EXPECT_EQ(loaded.Out.size(), 1u);
    // The header read back carries the document's Id, so this save replaces the stored rows
    // instead of making a new document.
    ASSERT_TRUE(resort.Save(back, loaded, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id", {{"Id", h.Id}}), 1);
}

TEST_F(ResortDocTest, RowRulesOfTheForm) {
    TResortRows rows;
    int next = 500;
    // A plain counter replaces the service's ids, so the row rules are tested without saving. The
    // intake takes the first value, 500, which DeleteIn uses below.
    auto newId = [&] { return next++; };
    const TResortLine in = line(100, 2, 3), out = line(101, 2, 3);
    rows.Add(&in, &out, newId);
    EXPECT_TRUE(rows.Linked);
    // Add computes the sum from quantity and price: 2 at 3 gives 6.
    EXPECT_EQ(rows.In[0].Summa, Currency::fromRaw(6 * Currency::Scale));
    std::string error;
    // A write-off linked to its intake cannot go alone.
    EXPECT_FALSE(rows.DeleteOut(rows.Out[0].Id, error));
    EXPECT_EQ(error, "Данная позиция привязана к приходу ТМЦ. Удаление только расхода запрещено");
    rows.Add(nullptr, &out, newId);
    EXPECT_FALSE(rows.Linked);
    // Out[1] is the standalone write-off, so it may be deleted alone. The linked one at Out[0]
    // stays until its intake 500 is deleted.
    EXPECT_TRUE(rows.DeleteOut(rows.Out[1].Id, error));
    EXPECT_TRUE(rows.DeleteIn(500));
    EXPECT_TRUE(rows.In.empty());
    EXPECT_TRUE(rows.Out.empty());
}

TEST_F(ResortDocTest, OnlyDraftsAreSavedOverOrDeleted) {
    TResortService resort(*shop);
    for (int status : {1, 2}) {
        const int id = draft(resort, status);
        TResortHeader h;
        ASSERT_TRUE(resort.ReadHeader(id, h));
        std::string error;
        // Saving with an empty row set would wipe the stored row if it were accepted, so the row
        // count of 1 further down shows that the refusal changed nothing.
        EXPECT_FALSE(resort.Save(h, TResortRows(), error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(resort.Delete(id, error));
        EXPECT_EQ(error, "Удалять можно только документ со статусом <Черновик>");
        EXPECT_EQ(headerStatus(id), status);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id", {{"Id", id}}), 1);
    }
    const int id = draft(resort);
    std::string error;
    ASSERT_TRUE(resort.Delete(id, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM ResortHeader WHERE Id = :Id", {{"Id", id}}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ResortRow WHERE IdDoc = :Id", {{"Id", id}}), 0);
}

TEST_F(ResortDocTest, ClosingAndReopeningFollowStatusRightsAndDates) {
    struct Case {
        int status;
        bool canClose, canReopen;
        bool dateLocked;
        int expected;
        // The text expected after DocInfo in the message; an empty string means the change must
        // succeed.
        const char* error;
    };
    // Going from 1 to 2 needs canClose and going from 2 to 1 needs canReopen; the other right does
    // not help. A draft is refused even with both rights, and so is a document dated 05.03.2024
    // when the actual date is 01.01.2025.
    const Case cases[] = {
        {1, true, false, false, 2, ""},
        {1, false, true, false, 1, ":Уточните свои права у администратора"},
        {2, false, true, false, 1, ""},
        {2, true, false, false, 2, ":Уточните свои права у администратора"},
        {0, true, true, false, 0, ":Режим не применим к документам \"Черновикам\""},
        {1, true, true, true, 1, ": Изменения запрещены (дата актуальности)"},
    };
    TResortService resort(*shop);
    for (const Case& c : cases) {
        const int id = draft(resort, c.status);
        // Set in both directions for each case, so a lock from one case cannot leak into the next.
        exec(c.dateLocked ? "UPDATE Setting SET DateActual = '01.01.2025'" : "UPDATE Setting SET DateActual = NULL");
        std::vector<int> done;
        // The id 0 in the list is passed over: it adds neither an error nor an entry in done.
        const std::vector<std::string> errors = resort.CloseReopenList({0, id}, c.canClose, c.canReopen, done);
        EXPECT_EQ(headerStatus(id), c.expected) << c.status;
        if (*c.error) {
            ASSERT_EQ(errors.size(), 1u);
            TResortHeader h;
            resort.ReadHeader(id, h);
            EXPECT_EQ(errors[0], TResortService::DocInfo(h) + c.error);
            EXPECT_TRUE(done.empty());
        } else {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(done, std::vector<int>{id});
        }
    }
    TResortHeader h;
    h.Id = 5;
    h.NDoc = "000012";
    h.DateDoc = date(2024, 3, 1);
    EXPECT_EQ(TResortService::DocInfo(h), "Док. № 000012 от 01.03.2024 (ID=5)");
}

TEST_F(ResortDocTest, PostingThenUnpostingRestoresStock) {
    TResortService resort(*shop);
    // The tests here that post call ReadSetting first, on the same service object that does the
    // posting.
    ASSERT_TRUE(resort.ReadSetting());
    const int id = draft(resort);
    const int64_t mainBefore = count("SELECT COUNT(*) FROM Main");
    std::string error;
    ASSERT_TRUE(resort.MakeStatus1(id, error)) << error;
    TResortHeader h;
    ASSERT_TRUE(resort.ReadHeader(id, h));
    EXPECT_EQ(h.Status, 1);
    ASSERT_GT(h.IdDocIn, 0);
    ASSERT_GT(h.IdDocOut, 0);
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", h.IdDocIn}}).asInt64(), 3);
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", h.IdDocOut}}).asInt64(), 3);
    EXPECT_EQ(value("SELECT TypeMove FROM Main WHERE Id = :Id", {{"Id", h.IdDocIn}}).asString(), "+");
    // The operation kind sits on different sides: IdType2 holds IDOPERIN (3) on the receipt, while
    // IdType1 holds IDOPEROUT (4) on the write-off.
    EXPECT_EQ(value("SELECT IdType2 FROM Main WHERE Id = :Id", {{"Id", h.IdDocIn}}).asInt64(), 3);
    EXPECT_EQ(value("SELECT IdType1 FROM Main WHERE Id = :Id", {{"Id", h.IdDocOut}}).asInt64(), 4);
    // The draft takes in 3 of label 101 and writes off 2 of label 100, so stock goes from 0 to 3
    // and from 50 to 48.
    EXPECT_DOUBLE_EQ(kolTek(101), 3);
    EXPECT_DOUBLE_EQ(kolTek(100), 48);
    // Posted twice: refused, nothing moves again.
    EXPECT_FALSE(resort.MakeStatus1(id, error));
    EXPECT_EQ(error, "Данный режим предназначен только для документов в статусе <Черновик>");
    EXPECT_DOUBLE_EQ(kolTek(100), 48);

    ASSERT_TRUE(resort.MakeStatus0(id, error)) << error;
    ASSERT_TRUE(resort.ReadHeader(id, h));
    EXPECT_EQ(h.Status, 0);
    EXPECT_EQ(h.IdDocIn, 0);
    EXPECT_EQ(h.IdDocOut, 0);
    // Unposting removes both stock documents from Main, not just their effect, and the header's
    // links to them return to 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), mainBefore);
    EXPECT_DOUBLE_EQ(kolTek(101), 0);
    EXPECT_DOUBLE_EQ(kolTek(100), 50);
}

TEST_F(ResortDocTest, AFailureDuringPostingOrUnpostingLeavesNothing) {
    TResortService resort(*shop);
    ASSERT_TRUE(resort.ReadSetting());
    const int id = draft(resort);
    const int64_t mainBefore = count("SELECT COUNT(*) FROM Main");
    const int64_t docBefore = count("SELECT COUNT(*) FROM Doc");
    // Each name is a point inside posting where the probe throws. MakeStatus1 must turn the
    // exception into false plus a message and take back what earlier steps did, so the same draft
    // can be used for the next round.
    for (const char* failing : {"receipt posted", "write-off posted", "links"}) {
        resort.StepProbe = [&](std::string_view step) {
            if (step == failing) throw std::runtime_error("сбой");
        };
        std::string error;
        EXPECT_FALSE(resort.MakeStatus1(id, error)) << failing;
        EXPECT_NE(error.find("сбой"), std::string::npos) << error;
        EXPECT_EQ(headerStatus(id), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), mainBefore);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Doc"), docBefore);
        EXPECT_DOUBLE_EQ(kolTek(100), 50);
        EXPECT_DOUBLE_EQ(kolTek(101), 0);
    }
    // The last probe holds a reference to the loop variable, which no longer exists here, so it
    // must be removed before the next posting.
    resort.StepProbe = nullptr;
    std::string error;
    ASSERT_TRUE(resort.MakeStatus1(id, error)) << error;
    resort.StepProbe = [](std::string_view step) {
        if (step == "write-off unposted") throw std::runtime_error("сбой");
    };
    EXPECT_FALSE(resort.MakeStatus0(id, error));
    TResortHeader h;
    ASSERT_TRUE(resort.ReadHeader(id, h));
    EXPECT_EQ(h.Status, 1);
    // The failure comes after the write-off was unposted, yet the receipt still stands at status 3
    // and label 100 still shows 48: the half-done unposting was taken back as a whole.
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", h.IdDocIn}}).asInt64(), 3);
    EXPECT_DOUBLE_EQ(kolTek(100), 48);
    resort.StepProbe = nullptr;
    ASSERT_TRUE(resort.MakeStatus0(id, error)) << error;
}

TEST_F(ResortDocTest, SettingsAndKindsOfMovementAreChecked) {
    TResortService resort(*shop);
    TShopResort& s = resort.Settings();
    s.IDOPEROUT = 0;
    // A zero operation kind is caught when settings are read, whereas an unknown movement kind
    // passes ReadSetting and stops the document only at posting.
    EXPECT_FALSE(resort.ReadSetting());
    s.IDOPEROUT = 4;
    s.IDMOVESIN = "7";  // no such kind of movement
    ASSERT_TRUE(resort.ReadSetting());
    const int id = draft(resort);
    std::string error;
    EXPECT_FALSE(resort.MakeStatus1(id, error));
    EXPECT_EQ(error, "Не определен вид движения для документов оприходования по складу <Склад> ");
    EXPECT_EQ(headerStatus(id), 0);
}

// A document already standing under the id the counter gives next stops
// the posting: nothing is written over it.
TEST_F(ResortDocTest, PostingRefusesAnIdThatIsTaken) {
    TResortService resort(*shop);
    ASSERT_TRUE(resort.ReadSetting());
    const int id = draft(resort);
    // The receipt takes the next id, the write-off the one after.
    const std::pair<int, const char*> cases[] = {
        {1, "Ошибка при получении уникального ID для приходного документа (ID="},
        {2, "Ошибка при получении уникального ID для расходного документа (ID="},
    };
    for (const auto& [ahead, text] : cases) {
        // NextId uses up a number itself, so the receipt gets the next one and the write-off the
        // one after. If it returns 20, the first case occupies 21 and the second 22.
        const int taken = shop->GenId->NextId("Main") + ahead;
        exec("INSERT INTO Main (Id, NDoc, DateDoc, Status) VALUES (:Id, 'x', '2024-03-05', 0)", {{"Id", taken}});
        const int64_t mainBefore = count("SELECT COUNT(*) FROM Main");
        std::string error;
        EXPECT_FALSE(resort.MakeStatus1(id, error));
        EXPECT_EQ(error, text + std::to_string(taken) + ")");
        EXPECT_EQ(headerStatus(id), 0);
        // In the second case the receipt's id is free and the clash comes with the write-off; the
        // unchanged count shows that no receipt is left behind. The planted row is already
        // included in mainBefore.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), mainBefore);
        EXPECT_DOUBLE_EQ(kolTek(100), 50);
        exec("DELETE FROM Main WHERE Id = :Id", {{"Id", taken}});
    }
}

TEST_F(ResortDocTest, PickerFilterAndPricesTakeOnlyWhatTheDatabaseKnows) {
    TResortService resort(*shop);
    exec("UPDATE CommonSpr SET LabelCategories = '3,5,x; DROP TABLE Label' WHERE Id = 10");
    // Categories narrow the list only when the shop option is on and a section is given. From the
    // stored text just the numbers 3 and 5 reach the filter; the rest is dropped.
    const struct {
        bool bySection;
        int section;
        const char* filter;
    } cases[] = {{false, 10, "Status >= 0"},
                 {true, 0, "Status >= 0"},
                 {true, 10, "Status >= 0 AND Label.IdCategory IN (3,5)"}};
    for (const auto& k : cases) {
        shop->UseCategoryBySection = k.bySection;
        EXPECT_EQ(resort.LabelFilter(k.section), k.filter) << k.bySection << " " << k.section;
    }
    shop->UseCategoryBySection = false;
    exec("UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 10");

    // A price column named by a setting is read only when LabelCena has it.
    exec("INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, Cena_R) VALUES (101, 4, 12.5, 15)");
    const struct {
        const char* column;
        double price;
    } prices[] = {{"LastCena_P", 12.5}, {"CENA_R", 15}, {"NoSuchColumn", 0}, {"Cena_R FROM Label --", 0}};
    // Column names match regardless of case, as CENA_R shows. A name that is not a column of the
    // table gives a price of 0, as does a shop without a price row.
    for (const auto& k : prices) EXPECT_EQ(resort.LabelPrice(4, 101, k.column).toDouble(), k.price) << k.column;
    EXPECT_EQ(resort.LabelPrice(5, 101, "LastCena_P").toDouble(), 0);
    exec("DELETE FROM LabelCena WHERE IdLabel = 101");
}

TEST_F(ResortDocTest, BatchCommandsTellTheirProgressForEveryId) {
    TResortService resort(*shop);
    const int id = draft(resort, 1);
    std::vector<std::string> steps;
    resort.Progress = [&](size_t i, size_t n) { steps.push_back(std::to_string(i) + "/" + std::to_string(n)); };
    std::vector<int> done;
    resort.CloseReopenList({0, id}, true, true, done);
    // The index starts at 0 and the total counts every id passed in, even the 0 that is not
    // processed.
    EXPECT_EQ(steps, (std::vector<std::string>{"0/2", "1/2"}));
    EXPECT_EQ(done, std::vector<int>{id});
    EXPECT_EQ(headerStatus(id), 2);
    steps.clear();
    done.clear();
    // A closed document is left alone by posting and unposting.
    resort.ChangeStatusList({id}, done);
    EXPECT_EQ(steps, std::vector<std::string>{"0/1"});
    EXPECT_TRUE(done.empty());
}

TEST_F(ResortDocTest, TwoWorkstationsPostingOneDraftMoveStockOnce) {
    TResortService resort(*shop);
    const int id = draft(resort);
    SecondWorkstation second(*conn);
    TShop& other = second.shop;
    configure(other);
    TResortService otherResort(other);
    ASSERT_TRUE(resort.ReadSetting());
    ASSERT_TRUE(otherResort.ReadSetting());
    std::string error1, error2;
    bool ok1 = false, ok2 = false;
    // Each thread has its own service, shop, flag and error string, and the results are read only
    // after both joins, so the test needs no lock of its own.
    std::thread a([&] { ok1 = resort.MakeStatus1(id, error1); });
    std::thread b([&] { ok2 = otherResort.MakeStatus1(id, error2); });
    a.join();
    b.join();
    // Either side may win, so the test asks only that exactly one succeeds. Posting twice would
    // leave 46 and 6 instead of 48 and 3.
    EXPECT_TRUE(ok1 != ok2) << error1 << " | " << error2;
    EXPECT_EQ(headerStatus(id), 1);
    EXPECT_DOUBLE_EQ(kolTek(100), 48);
    EXPECT_DOUBLE_EQ(kolTek(101), 3);
    std::string error;
    // The first service unposts whichever side won, which puts the shared stock back.
    ASSERT_TRUE(resort.MakeStatus0(id, error)) << error;
}

}  // namespace
