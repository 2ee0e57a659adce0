// The opening balances written as documents on a real enterprise database:
// goods rows from FIFO remainders with their cost-price rows re-linked, the
// group's cost spread exactly, negative balances, cost notes, balances of
// objects and analytic records, counterparty documents with their payment
// links; and whole real runs: header totals, a cost table that cannot give
// its remainder, a failure late in the run, and a second closing.

#include "closing/SeasonClosingFixture.h"
#include "documents/ShopDocPost.h"
#include "exchange/ImportSettings.h"
#include "exchange/ImportTextUnit.h"
#include "logistics/ShopExpedition.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableRecords.h"
#include "references/SprKart.h"
#include "references/SystemAnyTables.h"
#include "shell/SetDateActual.h"
#include "stock/ShopTempKart.h"
#include "support/SelfTestProcess.h"
#include "support/TempDir.h"
#include "support/WorkstationMeeting.h"
#include "trade/core/Moves.h"
#include "ui/base/csMaskEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

class ShopSeasonClosingWriteTest : public SeasonClosingFixture {
protected:
    static void SetUpTestSuite() {
        SeasonClosingFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (19, 'Справка', '+', 0, 20)",
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (300, 'Подотчетные лица', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (24, 'PODOT', 'Подотчет', 0, 0, "
            "300)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (301, 300, '1', 'Иванов', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (302, 300, '2', 'Петров', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (303, 300, '3', 'Сидоров', 0)",
            "INSERT INTO Shops (Id, Name) VALUES (1, 'Магазин')",
            "UPDATE Type_oper SET IdShop = 1, IdShopCena = 1 WHERE Id = 20",
            "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (1, 'Товары', 0)",
            "INSERT INTO Label (Id, Code, FullName, IdCategory, NDS, Status) VALUES (1, '1', 'Товар', 1, 0, 0)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    static void clean() {
        for (const char* t : {"CalcSum0", "PlatByDoc", "DocAction", "Doc", "Main", "Kart", "Arc_Doc", "Arc_Main"})
            exec(std::string("DELETE FROM ") + t);
    }
    void SetUp() override {
        clean();
        SeasonClosingFixture::SetUp();
    }
    void TearDown() override {
        clean();
        SeasonClosingFixture::TearDown();
    }
    static void row(int Id, int IdDoc, int IdLabel, double Kol, double Seb) {
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, SummaSeb) VALUES (:Id, :D, :L, :K, :C, :S, :S)",
             {{"Id", qx::db::Value(Id)},
              {"D", qx::db::Value(IdDoc)},
              {"L", qx::db::Value(IdLabel)},
              {"K", qx::db::Value(Kol)},
              {"C", qx::db::Value(Seb / Kol)},
              {"S", qx::db::Value(Seb)}});
    }
    static void cost(int IdRowIn, int IdDocIn, const char* DateIn, int IdRowOut, int IdDocOut, const char* DateOut,
                     double Kol, double CenaIn) {
        exec("INSERT INTO CalcSum0 (IdShop, IdLabel, IdRowIn, IdDocIn, DateDocIn, IdRowOut, IdDocOut, DateDocOut, Kol, "
             "CenaIn) VALUES (1, 1, :RI, :DI, :DDI, :RO, :DO, :DDO, :K, :C)",
             {{"RI", qx::db::Value(IdRowIn)},
              {"DI", qx::db::Value(IdDocIn)},
              {"DDI", qx::db::Value(std::string(DateIn))},
              {"RO", qx::db::Value(IdRowOut)},
              {"DO", qx::db::Value(IdDocOut)},
              {"DDO", qx::db::Value(std::string(DateOut))},
              {"K", qx::db::Value(Kol)},
              {"C", qx::db::Value(CenaIn)}});
    }
    // A closing on 01.04.2024 with the warehouse's kinds of balances and
    // cost notes, keeping the cost table.
    std::unique_ptr<TShopSeasonClosing> writer() {
        auto c = closing(false);
        c->Entries.ListIdMovesRest = "15,16";
        c->Entries.ListIdMovesSeb = "19";
        c->Entries.SaveCalcSum0 = true;
        c->Entries.LetStatus0DocInArc = true;
        EXPECT_TRUE(c->TakeSettingsFromWindow()) << c->ErrorListText();
        c->NewSeasonDate = date(2024, 4, 1);
        return c;
    }
    // The rows of the balance documents: kind, Kol, Cena, SummaSeb, KolOutSeb.
    Lines rows(const std::string& Where = "") {
        Lines out;
        for (const auto& r : rowsOf("SELECT m.IdMoves, d.Kol, d.Cena, d.SummaSeb, d.KolOutSeb FROM Doc d JOIN Main m ON "
                                    "m.Id = d.IdDoc WHERE m.Prim STARTING WITH 'Закрытие периода' " +
                                    Where + " ORDER BY d.Id"))
            out.push_back(r);
        return out;
    }
    Lines rowsOf(const std::string& Sql) {
        Lines out;
        for (const auto& r : SelectRows(MainConnectionName, Sql).Rows) {
            std::string line;
            for (size_t i = 0; i < r.size(); ++i) line += (i ? " " : "") + Trim(r[i].asString());
            out.push_back(line);
        }
        return out;
    }
    // Every written goods document's header agrees with its rows.
    void expectHeadersAddUp() {
        EXPECT_EQ(count("SELECT COUNT(*) FROM Main m WHERE m.Prim STARTING WITH 'Закрытие периода' AND m.IdMoves > 0 AND "
                        "(ABS(m.Summa - (SELECT COALESCE(SUM(d.Summa), 0) FROM Doc d WHERE d.IdDoc = m.Id)) > 0.00005 OR "
                        "m.CountRow <> "
                        "(SELECT COUNT(*) FROM Doc d WHERE d.IdDoc = m.Id) OR m.Status <> 1)"),
                  0)
            << text(rowsOf("SELECT m.IdMoves, m.Summa, m.CountRow, m.Status, (SELECT SUM(d.Summa) FROM Doc d WHERE d.IdDoc = "
                           "m.Id) FROM Main m"));
    }
    static std::string text(const Lines& L) {
        std::string out;
        for (const std::string& l : L) out += l + "\n";
        return out;
    }
};

TEST_F(ShopSeasonClosingWriteTest, GoodsRowsFollowTheFifoRemaindersAndTheGroupCostAddsUpExactly) {
    // Two remainders of 3 at 10 and 5 at 12 for a balance of 6 costing
    // 66.01; the cost table holds them as one row and as two rows.
    cost(101, 1, "01.03.2024", 501, 50, "02.04.2024", 3, 10);
    cost(102, 1, "01.03.2024", 502, 51, "03.04.2024", 2, 12);
    cost(102, 1, "01.03.2024", 503, 52, "04.04.2024", 3, 12);
    auto c = writer();
    c->GoodRestList = {{"201", {"1=6,66.01,20", "2=-2,-10,0"}}};
    c->GroupRestList.SetString("1_1", "6,66.01");
    c->GroupRestList.SetString("1_2", "-2,-10");
    // A group left with a cent of cost and no quantity.
    c->GroupRestList.SetString("1_3", "0,0.01");
    c->GroupQuantityList.SetString("1_1", "6");
    c->GroupQuantityList.SetString("1_2", "-2");
    c->FifoRestList["1_1"] = {"3,10,101", "5,12,102"};
    std::string error;
    for (int step : {12, 13}) ASSERT_TRUE(c->RunStep(step, error)) << step << ": " << error;

    // 3 at the first price, 3 at the second taking the rest of the cost; the
    // negative balance as a positive row of the outgoing document; the cent
    // in a cost note without quantity.
    EXPECT_EQ(rows(), (Lines{"15 3 10 30 3", "15 3 12.0033 36.01 3", "16 2 5 10 0", "19 0 0 0.01 0"}));
    EXPECT_EQ(c->FifoRestList["1_1"], (Lines{"2,12,102"}));
    const int row1 = int(value("SELECT MIN(d.Id) FROM Doc d WHERE d.IdLabel = 1").asInt64());
    const int row2 = int(value("SELECT MAX(d.Id) FROM Doc d WHERE d.IdLabel = 1").asInt64());
    const int doc = int(value("SELECT IdDoc FROM Doc WHERE Id = " + std::to_string(row1)).asInt64());
    // The cost rows follow: the first whole, the second's rows re-linked and
    // the larger one split, 2 staying with the old incoming row.
    EXPECT_EQ(rowsOf("SELECT IdRowIn, IdDocIn, IdRowOut, Kol, CenaIn FROM CalcSum0 ORDER BY IdRowOut, Kol"),
              (Lines{std::to_string(row1) + " " + std::to_string(doc) + " 501 3 10",
                     std::to_string(row2) + " " + std::to_string(doc) + " 502 2 12",
                     std::to_string(row2) + " " + std::to_string(doc) + " 503 1 12", "102 1 503 2 12"}));
    // The headers: dated the day before, posted, the other side the object
    // of the balances, totals from the rows, each logged as an insertion.
    EXPECT_EQ(rowsOf("SELECT IdMoves, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, NameType1, NameSpr1, NameType2, "
                     "NameSpr2, Prim FROM Main ORDER BY Id"),
              (Lines{"15 31.03.2024 20 201 22 0 Склады Основной склад Остатки  Закрытие периода на дату: 01.04.2024",
                     "16 31.03.2024 22 0 20 201 Остатки  Склады Основной склад Закрытие периода на дату: 01.04.2024",
                     "19 31.03.2024 20 0 22 0 Склады  Остатки  Закрытие периода на дату: 01.04.2024"}));
    expectHeadersAddUp();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DocAction WHERE IdReestr = 395 AND IdAction = 2 AND TableName = 'MAIN' AND "
                    "IdDoc IN (SELECT Id FROM Main)"),
              3);
}

TEST_F(ShopSeasonClosingWriteTest, TheIncomingDocumentIsWrittenAsTheTaxRecalculationWouldLeaveIt) {
    // A kind with VAT: the goods items' rates replace the rates the balance
    // lines carry (0 instead of 20, 10 kept, none for an item without one).
    exec("INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, CalcNDS) VALUES (25, 'Приход с НДС', '+', 0, "
         "20, 1)");
    exec("INSERT INTO Label (Id, Code, FullName, IdCategory, NDS, Status) VALUES (2, '2', 'Товар 2', 1, 10, 0)");
    exec("INSERT INTO Label (Id, Code, FullName, IdCategory, Status) VALUES (3, '3', 'Товар 3', 1, 0)");
    auto c = writer();
    c->Entries.ListIdMovesRest = "25,16";
    ASSERT_TRUE(c->TakeSettingsFromWindow()) << c->ErrorListText();
    c->GoodRestList = {{"201", {"1=3,100,20", "2=7,70.07,10", "3=1,0.33,20"}}};
    for (const char* key : {"1_1", "1_2", "1_3"}) c->GroupRestList.SetString(key, "0,0");
    c->GroupRestList.SetString("1_1", "3,100");
    c->GroupRestList.SetString("1_2", "7,70.07");
    c->GroupRestList.SetString("1_3", "1,0.33");
    std::string error;
    ASSERT_TRUE(c->RunStep(12, error)) << error;
    const int id = int(value("SELECT Id FROM Main WHERE IdMoves = 25").asInt64());
    const std::string header = "SELECT Summa, SummaNDS, SummaNP, SummaNDS_Z, Summa0, Summa10, Summa18, Summa20, "
                               "SummaNDS10, SummaNDS18, SummaNDS20, Summa2, SumZ, CountRow, SummaV FROM Main WHERE Id = " +
                               std::to_string(id);
    const std::string lines = "SELECT Id, Kol, Cena, NP, NDS, Summa, SummaNDS, SummaNP, SummaOutNDS, SummaOutNP, "
                              "CenaOutNDS, Summa_Nac, Proc_Nac, Cena_Nac, Skidka FROM Doc WHERE IdDoc = " +
                              std::to_string(id) + " ORDER BY Id";
    const Lines written = rowsOf(header), writtenRows = rowsOf(lines);
    EXPECT_EQ(writtenRows.size(), 3u);
    EXPECT_EQ(rowsOf("SELECT NDS FROM Doc WHERE IdDoc = " + std::to_string(id) + " ORDER BY Id"),
              (Lines{"0", "10", "0"}));

    // The recalculation itself, run on the same document, changes nothing.
    exec("UPDATE Main SET Status = 0 WHERE Id = " + std::to_string(id));
    ASSERT_TRUE(doc().RecalcNalog(id, true, error, false, false)) << error;
    EXPECT_EQ(rowsOf(header), written);
    EXPECT_EQ(rowsOf(lines), writtenRows);
    EXPECT_NE(written.front().find("170.4"), std::string::npos) << written.front();
}

TEST_F(ShopSeasonClosingWriteTest, ObjectsRecordsAndCounterpartyDocumentsBecomeDocumentsWithTheirPaymentLinks) {
    auto c = writer();
    // A debt to the suppliers object and three accountable persons.
    c->OperRestList = {{"21", "-15.50,0.00", {}}, {"24", "12.25,0.00", {"301=10.00", "302=-5.00", "303=7.25"}}};
    // A supplier's invoice of the old period, paid by one payment of the old
    // period and one of the new.
    document(50, "10.03.2024", 1, 20, 201, 21, 0);
    document(60, "05.04.2024", 1, 21, 0, 22, 0, 0);
    document(61, "15.03.2024", 1, 21, 0, 22, 0, 0);
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (1, 60, 50, 1, 30)");
    exec("INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, TypeKontragent, Summa) VALUES (2, 61, 50, 1, 10)");
    c->KontragentRestList1 = {{"50",
                               "",
                               {"MAIN.DATEDOC=10.03.2024", "MAIN.NDOC=77", "MAIN.N_SF=", "MAIN.IDTYPE1=20",
                                "MAIN.IDSPR1=201", "MAIN.IDTYPE2=21", "MAIN.IDSPR2=0", "MAIN.SUMMA=120.00"}}};
    std::string error;
    for (int step : {14, 15, 16}) ASSERT_TRUE(c->RunStep(step, error)) << step << ": " << error;
    const std::string written = "WHERE Prim STARTING WITH 'Закрытие периода' ORDER BY Id";
    EXPECT_EQ(rowsOf("SELECT IdType1, IdSpr1, IdType2, IdSpr2, Summa, Status, DateDoc, NDoc FROM Main " + written),
              (Lines{"22 0 21 0 15.5 1 31.03.2024 ", "24 301 22 0 10 1 31.03.2024 ", "22 0 24 302 5 1 31.03.2024 ",
                     "24 303 22 0 7.25 1 31.03.2024 ", "20 201 21 0 120 1 10.03.2024 77"}));
    const int balance = int(value("SELECT Id FROM Main WHERE NDoc = '77'").asInt64());
    EXPECT_EQ(Trim(value("SELECT NameSpr1 FROM Main WHERE Id = " + std::to_string(balance)).asString()),
              "Основной склад");
    // The new period's payment now pays the balance document.
    EXPECT_EQ(rowsOf("SELECT Id, IdPlat, IdDoc FROM PlatByDoc ORDER BY Id"),
              (Lines{"1 60 " + std::to_string(balance), "2 61 50"}));
}

// Each writing step counts on the run's progress window: the goods lines
// of all sections, the objects of the balances, the counterparty entries.
TEST_F(ShopSeasonClosingWriteTest, EachWritingStepCountsItsEntriesInTheProgressWindow) {
    auto c = writer();
    c->GoodRestList = {{"201", {"1=2,20,0", "2=1,5,0"}}};
    c->GroupRestList.SetString("1_1", "2,20");
    c->GroupRestList.SetString("1_2", "1,5");
    c->GroupQuantityList.SetString("1_1", "2");
    c->GroupQuantityList.SetString("1_2", "1");
    c->OperRestList = {{"21", "-15.50,0.00", {}}, {"24", "12.25,0.00", {"301=10.00"}}, {"22", "1.00", {}}};
    document(50, "10.03.2024", 1, 20, 201, 21, 0);
    c->KontragentRestList1 = {{"50", "", {"MAIN.IDTYPE1=20", "MAIN.IDSPR1=201", "MAIN.IDTYPE2=21"}}};
    struct Case {
        int Step, Count;
    };
    for (const Case& k : {Case{12, 2}, Case{14, 3}, Case{15, 1}}) {
        std::string error;
        ASSERT_TRUE(c->RunStep(k.Step, error)) << k.Step << ": " << error;
        EXPECT_EQ(c->Progress().MaxValue(), k.Count) << k.Step;
        EXPECT_EQ(c->Progress().Position(), k.Count) << k.Step;
    }
}

class ShopSeasonClosingWriteRunTest : public ShopSeasonClosingWriteTest {
protected:
    // Five received on 01.03 at 10, two of them sold on 05.04 (the cost
    // table links them); the card index holds the three left.
    void month() {
        // The generators stand above the ids the test gives its documents.
        gen.SetGenerator("MAIN", 100);
        gen.SetGenerator("DOC", 1000);
        document(1, "01.03.2024", 1, 20, 201, 21, 0, 15);
        row(101, 1, 1, 5, 50);
        document(2, "05.04.2024", 1, 21, 0, 20, 201, 16);
        row(201, 2, 1, 2, 20);
        cost(101, 1, "01.03.2024", 201, 2, "05.04.2024", 2, 10);
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0, KolTek) VALUES (1, 1, 201, 1, 0, 3)");
    }
    std::unique_ptr<TShopSeasonClosing> run() {
        auto c = closing(false);
        c->Entries.ListIdMovesRest = "15,16";
        c->Entries.ListIdMovesSeb = "19";
        c->Entries.SaveCalcSum0 = true;
        c->UseProcedureForDelete = false;
        return c;
    }
    Lines tables() {
        Lines out;
        for (const char* t : {"Main", "Doc", "CalcSum0", "Kart", "PlatByDoc"})
            for (const std::string& l : rowsOf(std::string("SELECT * FROM ") + t + " ORDER BY 1")) out.push_back(l);
        out.push_back(value("SELECT MinDate FROM Setting").asString());
        return out;
    }
};

TEST_F(ShopSeasonClosingWriteRunTest, ARealRunWritesTheBalancesAndASecondClosingCarriesThemOn) {
    month();
    {
        auto c = run();
        ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << c->ErrorListText();
    }
    // The remainder 2 re-linked to its row, the other 3 at the group's cost.
    EXPECT_EQ(rows(), (Lines{"15 2 10 20 2", "15 3 10 30 0"}));
    expectHeadersAddUp();
    const int row1 = int(value("SELECT MIN(Id) FROM Doc WHERE IdDoc <> 2").asInt64());
    EXPECT_EQ(rowsOf("SELECT IdRowIn, IdRowOut, Kol FROM CalcSum0"), (Lines{std::to_string(row1) + " 201 2"}));
    EXPECT_EQ(rowsOf("SELECT DateDoc FROM Main ORDER BY DateDoc"), (Lines{"31.03.2024", "05.04.2024"}));
    EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 3);

    // Closed again a month later: the sale and the first balance go, the
    // three left are the new balance.
    {
        auto c = run();
        ASSERT_TRUE(c->RunClosing(date(2024, 5, 1))) << c->ErrorListText();
    }
    EXPECT_EQ(rows(), (Lines{"15 3 10 30 0"}));
    EXPECT_EQ(rowsOf("SELECT DateDoc FROM Main"), (Lines{"30.04.2024"}));
    expectHeadersAddUp();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CalcSum0"), 0);
    EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 3);
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 5, 1));
}

TEST_F(ShopSeasonClosingWriteRunTest, ARunThatCannotWriteItsBalancesLeavesEveryTableAsItWas) {
    month();
    const Lines before = tables();
    struct Case {
        const char* name;
        std::function<void()> inject;
        const char* error;
    };
    const Case cases[] = {
        // The remainder says 4 where the cost table links only 2.
        {"cost table short",
         [] {
             SeasonClosingStepWorks()[4] = [](TShopSeasonClosing& c, std::string& e) {
                 if (!c.CalcGoodQuantityByFifo(e)) return false;
                 c.FifoRestList["1_1"] = {"4,10,101"};
                 return true;
             };
         },
         "не хватает записей для остатка товара IdLabel=1 по строке прихода IdRowIn=101"},
        // The suppliers' balances fail after the goods were written.
        {"step 15",
         [] {
             SeasonClosingStepWorks()[15] = [](TShopSeasonClosing&, std::string& e) {
                 e = "сбой записи";
                 return false;
             };
         },
         "сбой записи"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto works = SeasonClosingStepWorks();
        k.inject();
        auto c = run();
        EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
        SeasonClosingStepWorks() = works;
        EXPECT_EQ(tables(), before);
        // The run's record keeps why it failed.
        EXPECT_EQ(value("SELECT COUNT(*) FROM Arc_SeasonList WHERE IsError = 1 AND ErrorText CONTAINING :E",
                        {{"E", qx::db::Value(std::string(k.error))}})
                      .asInt64(),
                  1)
            << text(rowsOf("SELECT IsError, ErrorText FROM Arc_SeasonList"));
    }
}


using qx::test::Meeting;
using qx::test::meetingName;

// A second workstation that posts documents on the suite's database.
struct PostingWorkstation {
    SecondWorkstation second;
    TUser user;
    explicit PostingWorkstation(const TqxSqlConnection& First) : second(First) {
        user.DataBaseName = "SecondWorkstation";
        user.ComputerName = "SKLAD2";
        user.UserId = 1;
        second.shop.User = &user;
        second.shop.ComputerName = "SKLAD2";
        second.shop.MinDate = TDateTime::fromDate(2024, 1, 1);
        second.shop.DateActual = TDateTime::fromDate(2024, 1, 1);
        if (DocPostingLinks().EntrySettings) DocPostingLinks().EntrySettings(second.shop);
        ShopDocOf(second.shop);
        second.shop.Service<TShopTempKart>();
    }
    // Posts a draft; the error text, empty when it was posted.
    std::string post(int IdDoc) {
        Moves move;
        second.shop.ReadMoves(15, move);
        std::string error;
        ShopDocOf(second.shop).MakeStatusClean(IdDoc, 0, move, "", error);
        return error;
    }
};

class ShopSeasonClosingRaceTest : public ShopSeasonClosingWriteRunTest {
protected:
    void SetUp() override {
        ShopSeasonClosingWriteRunTest::SetUp();
        exec("UPDATE Setting SET DateActual = '01.01.2024'");
        shop->DateActual = date(2024, 1, 1);
        user.ComputerName = "SKLAD1";
        if (DocPostingLinks().EntrySettings) DocPostingLinks().EntrySettings(*shop);
        ShopDocOf(*shop);
        shop->Service<TShopTempKart>();
    }
    void TearDown() override {
        DocPostingLinks().StepProbe = nullptr;
        ShopSeasonClosingWriteRunTest::TearDown();
    }
    // The month, and a draft receipt of four more on 15.03.
    void monthWithDraft() {
        month();
        document(3, "15.03.2024", 0, 20, 201, 21, 0, 15);
        row(301, 3, 1, 4, 40);
    }
    // The month's draft (monthWithDraft) posted here, while Write runs on
    // another workstation once the posting has read the dates again and
    // before it commits: first leaving a date of actuality as it stands,
    // then moving it to 01.04.2024. What each write gave, whether the
    // moment was met, and the posting's error.
    struct DateWritesMeanwhile {
        bool Met = false, Unchanged = false, Moved = true;
        std::string Error;
    };
    DateWritesMeanwhile postWhileDateWritten(const std::function<bool(TDateTime Date)>& Write) {
        DateWritesMeanwhile r;
        DocPostingLinks().StepProbe = [&](std::string_view Step) {
            if (Step != "dates read again" || r.Met) return;
            r.Met = true;
            r.Unchanged = Write(TDateTime());
            r.Moved = Write(date(2024, 4, 1));
        };
        Moves move;
        shop->ReadMoves(15, move);
        ShopDocOf(*shop).ChangeStatus(3, 0, move, "", r.Error, true);
        DocPostingLinks().StepProbe = nullptr;
        return r;
    }
    // The writes met the posting, the one that left the date waited for
    // nothing, the one that moved it gave up, and the receipt is posted
    // with the date (Stored) still none.
    void expectPostedBeforeTheDateMoved(const DateWritesMeanwhile& R, const char* Stored) {
        EXPECT_TRUE(R.Met);
        EXPECT_TRUE(R.Unchanged);
        EXPECT_FALSE(R.Moved);
        EXPECT_EQ(R.Error, "");
        EXPECT_TRUE(value(Stored).isNull());
        EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 3").asInt64(), 1);
        EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 7);
    }
    std::unique_ptr<TShopSeasonClosing> closer() {
        auto c = run();
        c->Entries.LetStatus0DocInArc = true;
        return c;
    }
    // What the opening balance holds of the goods, less the two sold in the
    // new period, is what the card index holds.
    void expectBalanceIsTheCardIndex() {
        const double opening =
            value("SELECT COALESCE(SUM(d.Kol), 0) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE m.Prim STARTING WITH "
                  "'Закрытие периода'")
                .asDouble();
        EXPECT_EQ(opening - 2, value("SELECT KolTek FROM Kart").asDouble());
        expectHeadersAddUp();
    }
    std::string arcError() {
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT ErrorText FROM Arc_SeasonList WHERE IsError = 1 ORDER BY Id DESC");
        return r.Empty() || r.First("ErrorText").isNull() ? std::string() : r.First("ErrorText").asString();
    }
};

// A posting under way on another workstation when the closing starts (its
// checks passed before the closing claimed) is waited for: it lands before
// the balances are read, or the closing gives up and changes nothing. A
// posting that comes later is refused; one that dies half-way leaves the
// closing what it was. Every time the opening balance is the card index.
TEST_F(ShopSeasonClosingRaceTest, APostingUnderWayWhenTheClosingStartsLandsBeforeItOrTheClosingGivesUp) {
    for (Meeting meeting : qx::test::kMeetings) {
        SCOPED_TRACE(meetingName(meeting));
        clean();
        exec("DELETE FROM Arc_SeasonList");
        exec("DELETE FROM ProcessesList");
        exec("UPDATE Setting SET MinDate = '01.01.2024'");
        shop->MinDate = date(2024, 1, 1);
        monthWithDraft();
        PostingWorkstation other(*conn);
        std::string posted = "not posted";
        bool closed = false;
        if (meeting == Meeting::AtOnce) {
            // The posting has changed the status and passed its checks; the
            // closing runs inside it and meets the held document.
            bool met = false;
            DocPostingLinks().StepProbe = [&](std::string_view Step) {
                if (Step != "stock" || met) return;
                met = true;
                auto c = closer();
                closed = c->RunClosing(date(2024, 4, 1));
            };
            posted = other.post(3);
            DocPostingLinks().StepProbe = nullptr;
            EXPECT_FALSE(closed);
            EXPECT_EQ(arcError(), kPeriodDocumentsBusy);
            EXPECT_EQ(posted, "");
            EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 7);
            EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));
            EXPECT_EQ(count("SELECT COUNT(*) FROM Main"), 3);
            // Run again, the closing carries the posted receipt over.
            auto c = closer();
            closed = c->RunClosing(date(2024, 4, 1));
        } else if (meeting == Meeting::OneAfterTheOther) {
            // The closing holds the old days; the posting meets them held.
            auto works = SeasonClosingStepWorks();
            SeasonClosingStepWorks()[9] = [&](TShopSeasonClosing& c, std::string& e) {
                posted = other.post(3);
                return works[9](c, e);
            };
            auto c = closer();
            closed = c->RunClosing(date(2024, 4, 1));
            SeasonClosingStepWorks() = works;
            EXPECT_NE(posted.find("изменен на другой рабочей станции"), std::string::npos) << posted;
        } else {
            DocPostingLinks().StepProbe = [](std::string_view Step) {
                if (Step == "stock") throw std::runtime_error("the workstation is gone");
            };
            posted = other.post(3);
            DocPostingLinks().StepProbe = nullptr;
            EXPECT_NE(posted, "");
            auto c = closer();
            closed = c->RunClosing(date(2024, 4, 1));
        }
        ASSERT_TRUE(closed) << arcError();
        EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), meeting == Meeting::AtOnce ? 7 : 3);
        expectBalanceIsTheCardIndex();
        EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    }
}

// The date of actuality moved on another workstation through its window,
// while a write here is between its check of the date and its commit.
void moveDateActualElsewhere(PostingWorkstation& Other, TDateTime Date) {
    qx::ui::Watch<TfrmSetDateActual> f(qx::ui::app().createForm<TfrmSetDateActual>(""));
    f->Shop = &Other.second.shop;
    f->show();
    f->dtpDateActual->SetTextDate(Date);
    EXPECT_TRUE(f->SaveDates());
    f->free();
}

// The same once, when the write here comes to the step named; Moved tells
// it was.
void moveDateActualElsewhereAt(PostingWorkstation& Other, std::string Step, TDateTime Date, bool& Moved) {
    DocPostingLinks().StepProbe = [&Other, Step, Date, &Moved](std::string_view At) {
        if (At != Step || Moved) return;
        Moved = true;
        moveDateActualElsewhere(Other, Date);
    };
}

// The date of actuality moved on another workstation, through its window,
// after a posting here had checked it and before it wrote: the posting is
// refused and the receipt of the days now closed to changes stays a draft.
TEST_F(ShopSeasonClosingRaceTest, APostingBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused) {
    monthWithDraft();
    PostingWorkstation other(*conn);
    bool moved = false;
    moveDateActualElsewhereAt(other, "stock", date(2024, 4, 1), moved);
    Moves move;
    shop->ReadMoves(15, move);
    std::string error;
    ShopDocOf(*shop).ChangeStatus(3, 0, move, "", error, true);
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_TRUE(moved);
    EXPECT_NE(error.find("Дата документа не соответствует дате актуальности"), std::string::npos) << error;
    EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    EXPECT_EQ(count("SELECT Status FROM Main WHERE Id = 3"), 0);
    EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 3);
}

// The same for a deletion: the date moved elsewhere once the deletion had
// checked it and done its own work; the draft of the days now closed to
// changes stays, with its rows.
TEST_F(ShopSeasonClosingRaceTest, ADeletionBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused) {
    monthWithDraft();
    PostingWorkstation other(*conn);
    bool moved = false;
    moveDateActualElsewhereAt(other, "header", date(2024, 4, 1), moved);
    std::string error;
    EXPECT_FALSE(ShopDocOf(*shop).DeleteDoc(3, 0, "", error, false));
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_TRUE(moved);
    EXPECT_NE(error.find("меньше даты актуальности \"01.04.2024\""), std::string::npos) << error;
    EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE Id = 3"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Doc WHERE IdDoc = 3"), 1);
}

// The same for a recalculation of the taxes that checks the dates: the date
// moved elsewhere once it had checked it and recounted the rows; the header
// keeps the sum it had.
TEST_F(ShopSeasonClosingRaceTest, ATaxRecalculationBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused) {
    monthWithDraft();
    PostingWorkstation other(*conn);
    bool moved = false;
    moveDateActualElsewhereAt(other, "period closed meanwhile", date(2024, 4, 1), moved);
    std::string error;
    EXPECT_FALSE(ShopDocOf(*shop).RecalcNalog(3, true, error, true, false));
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_TRUE(moved);
    EXPECT_EQ(error, "Дата документа не соответствует дате актуальности");
    EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    EXPECT_EQ(value("SELECT Summa FROM Main WHERE Id = 3").asDouble(), 10);
}

// The same for a draft an exchange file brings: the date moved elsewhere
// once the import had checked it and written the header; the statement is
// refused and the document is not written.
TEST_F(ShopSeasonClosingRaceTest, AnImportedDocumentBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused) {
    month();
    PostingWorkstation other(*conn);
    qx::test::TempDir folder("quaxel_import_dates");
    shop->TempDir = folder.path().string() + "/";
    shop->IdOwnerBase = 1;
    ReadImportSettings(*shop);
    const std::filesystem::path file = folder.path() / "d.txt";
    std::ofstream(file, std::ios::binary) << qx::os::utf8ToCp1251(
        "MAIN.ID=7_31;MAIN.DATEDOC=15.03.2024;MAIN.IDTYPE1=20;MAIN.IDSPR1=201;MAIN.IDTYPE2=21;MAIN.IDMOVES=15;"
        "MAIN.NDOC=i-1;MAIN.STATUS=0;\n");
    bool moved = false;
    moveDateActualElsewhereAt(other, "period closed meanwhile", date(2024, 4, 1), moved);
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    DocPostingLinks().StepProbe = nullptr;
    EXPECT_TRUE(moved);
    EXPECT_NE(std::find(import.Protocol.begin(), import.Protocol.end(),
                        "***** Документ не может быть импортирован: Несоответсвие даты актуальности"),
              import.Protocol.end())
        << text(import.Protocol);
    EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 4, 1));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE IdOwnerDoc = 7 AND IdInOwner = 31"), 0);
}

// The same for the expedition: the date moved elsewhere past the order's
// date, not the new documents', while it made them; the order is refused
// and nothing of it is made.
TEST_F(ShopSeasonClosingRaceTest, AnExpeditionOfAnOrderBeforeADateOfActualityMovedElsewhereMeanwhileIsRefused) {
    month();
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (202, 200, '02', 'Экспедиция', 0)");
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
         "KolInvoice, KolNoActual, Summa) VALUES (8, '10.03.2024', '8', 21, 0, 20, 201, 18, '-', 1, 1, 2, 0, 20)");
    row(801, 8, 1, 2, 20);
    PostingWorkstation other(*conn);
    const bool redKol = shop->RedKolAllowed;
    shop->RedKolAllowed = true;
    bool moved = false;
    moveDateActualElsewhereAt(other, "period closed meanwhile", date(2024, 3, 15), moved);
    TShopExpedition expedition(*shop);
    std::vector<std::string> errors;
    expedition.MakeDocByInvoice("8,", errors, 16, 16, 202, date(2024, 3, 20));
    DocPostingLinks().StepProbe = nullptr;
    shop->RedKolAllowed = redKol;
    const int64_t made = count("SELECT COUNT(*) FROM Main WHERE Id <> 8 AND DateDoc = '20.03.2024'");
    exec("DELETE FROM CommonSpr WHERE Id = 202");
    EXPECT_TRUE(moved);
    EXPECT_EQ(errors, std::vector<std::string>{"Док-т № 8 от 10.03.2024 : Дата документа меньше даты актуальности"});
    EXPECT_EQ(value("SELECT DateActual FROM Setting").asDateTime().datePart(), date(2024, 3, 15));
    EXPECT_EQ(made, 0);
}

// The card of a kind of objects of accounting or of an analytic record saved
// on another workstation (its business object the main one while it saves,
// as on that workstation), with Date typed as the date of actuality (none: the
// date left as it is); whether it was written, and what the card said.
bool saveReferenceCardElsewhere(PostingWorkstation& Other, bool Kind, int Id, TDateTime Date,
                                std::vector<std::string>& Said) {
    TShop* const main = MainShop;
    MainShop = &Other.second.shop;
    const MessageHandler previous = SetMessageHandler([&](const MessageRequest& r) {
        Said.push_back(r.text);
        return 1;
    });
    bool saved = false;
    if (Kind) {
        qx::ui::Watch<TfrmAnyTableSprKart> k(qx::ui::app().createForm<TfrmAnyTableSprKart>(""));
        k->TableName = "TYPE_OPER";
        k->IdTypeSpr = GetAnyTableIdTypeSpr("TYPE_OPER");
        k->RecordId = Id;
        k->SourceId = Id;
        k->SetIsEditKart(1);
        k->BeforeFormShow();
        auto* date = dynamic_cast<TcsDateTimeEdit*>(k->sbFields->findComponent("D_DateActual"));
        EXPECT_TRUE(date);
        if (date && !Date.isEmptyDate()) date->SetTextDate(Date);
        saved = date && k->BtnOkClick();
        k->free();
    } else {
        qx::ui::Watch<TfrmSprKart> k(qx::ui::app().createForm<TfrmSprKart>(""));
        k->IdTypeSpr = 200;
        k->RecordId = Id;
        k->ReadId = Id;
        k->SetIsEditKart(1);
        k->BeforeFormShow();
        auto* date = dynamic_cast<TcsDateTimeEdit*>(k->sbFields->findComponent("D_DateActual"));
        EXPECT_TRUE(date);
        if (date && !Date.isEmptyDate()) date->SetTextDate(Date);
        if (date) k->WriteData();
        saved = date && !k->WriteFailed;
        k->free();
    }
    SetMessageHandler(previous);
    MainShop = main;
    return saved;
}

// A kind's or an analytic record's date of actuality moved through its card
// on another workstation after a posting here had read the dates again,
// holding its slot of the closing's gate, and before it committed: the card
// waits for the posting and, the posting still under way, gives up; the
// receipt lands in days still open. Saved with the date as it stands, the
// card waits for nothing. Once the posting is in, the card moves the date.
TEST_F(ShopSeasonClosingRaceTest, APostingThatReadTheDatesAgainIsInBeforeACardMovesAKindsOrARecordsDate) {
    // The kinds' card and their dates, as the program's start makes them.
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    // The warehouses' kind shows its records' dates on their card.
    exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, ShowInReestr, "
         "WidthInReestr, Nomer, Status, IsVirtual, IsVisible) VALUES (92001, 'COMMONSPR', 200, 'DateActual', "
         "'Дата актуальности', 4, 1, 80, 1, 0, 0, 1)");
    // The current balances are kept for the accountable persons alone: the
    // posting leaves the warehouse's record unwritten, and the card meets
    // only what the posting holds for the dates.
    const std::string balances = shop->ListSprForSaldo;
    shop->ListSprForSaldo = "300";
    struct Case {
        const char* Name;
        bool Kind;
        int Id;
        const char* Stored;
    };
    for (const Case& c : {Case{"a kind", true, 20, "SELECT DateActual FROM Type_oper WHERE Id = 20"},
                          Case{"an analytic record", false, 201, "SELECT DateActual FROM CommonSpr WHERE Id = 201"}}) {
        SCOPED_TRACE(c.Name);
        clean();
        exec("UPDATE Type_oper SET DateActual = NULL WHERE Id = 20");
        exec("UPDATE CommonSpr SET DateActual = NULL WHERE Id = 201");
        monthWithDraft();
        PostingWorkstation other(*conn);
        std::vector<std::string> said;
        expectPostedBeforeTheDateMoved(
            postWhileDateWritten([&](TDateTime Date) { return saveReferenceCardElsewhere(other, c.Kind, c.Id, Date, said); }),
            c.Stored);
        // Told in words that the data is busy.
        EXPECT_EQ(said, std::vector<std::string>{kStateBusy});
        // No posting under way: the card writes the date at once.
        said.clear();
        EXPECT_TRUE(saveReferenceCardElsewhere(other, c.Kind, c.Id, date(2024, 4, 1), said));
        EXPECT_EQ(said, std::vector<std::string>{});
        EXPECT_EQ(value(c.Stored).asDateTime().datePart(), date(2024, 4, 1));
    }
    exec("UPDATE Type_oper SET DateActual = NULL WHERE Id = 20");
    exec("UPDATE CommonSpr SET DateActual = NULL WHERE Id = 201");
    exec("DELETE FROM DefineSprFields WHERE Id = 92001");
    shop->ListSprForSaldo = balances;
}

// A new receipt of the closed days that another workstation posted in a
// transaction still open (an import of a file, a run of many documents in
// one) when the closing starts: its checks passed before the claim, so it
// holds the closing's gate, and the closing gives up rather than leave it
// behind in Main; once it is committed the closing carries it over. While
// a closing holds the gate, a posting of its days is refused and one of
// the new period goes on.
TEST_F(ShopSeasonClosingRaceTest, ANewDocumentOfTheClosedDaysPostedInAnOpenTransactionHoldsTheClosingOff) {
    month();
    PostingWorkstation other(*conn);
    other.second.connection.StartGlobalTransaction();
    ExecStatement("SecondWorkstation",
                  "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) "
                  "VALUES (4, '20.03.2024', '4', 20, 201, 21, 0, 15, 0, 40)");
    ExecStatement("SecondWorkstation",
                  "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, SummaSeb) VALUES (401, 4, 1, 4, 10, 40, 40)");
    ASSERT_EQ(other.post(4), "");
    {
        auto c = closer();
        EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
    }
    EXPECT_EQ(arcError(), kPeriodDocumentsBusy);
    EXPECT_EQ(value("SELECT MinDate FROM Setting").asDateTime().datePart(), date(2024, 1, 1));
    other.second.connection.CommitGlobalTransaction();
    EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 7);

    // Closed now with the receipt; meanwhile the other workstation posts a
    // receipt of March (refused) and one of April (posted).
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) VALUES "
         "(5, '25.03.2024', '5', 20, 201, 21, 0, 15, 0, 10)");
    row(501, 5, 1, 1, 10);
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) VALUES "
         "(6, '10.04.2024', '6', 20, 201, 21, 0, 15, 0, 10)");
    row(601, 6, 1, 1, 10);
    std::string march = "not posted", april = "not posted";
    auto works = SeasonClosingStepWorks();
    SeasonClosingStepWorks()[2] = [&](TShopSeasonClosing& c, std::string& e) {
        march = other.post(5);
        april = other.post(6);
        return works[2](c, e);
    };
    {
        auto c = closer();
        c->Entries.LetStatus0DocInArc = true;
        ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << arcError();
    }
    SeasonClosingStepWorks() = works;
    // The draft of March is held by the closing: its posting is refused.
    EXPECT_NE(march, "");
    EXPECT_EQ(april, "");
    // Nothing posted stays in the closed days; the balance holds the new
    // receipt, the card index the balance, less the sale, and April's one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Main WHERE DateDoc < '01.04.2024' AND Status > 0 AND (Prim IS NULL OR "
                    "Prim NOT STARTING WITH 'Закрытие периода')"),
              0);
    const double opening =
        value("SELECT COALESCE(SUM(d.Kol), 0) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE m.Prim STARTING WITH "
              "'Закрытие периода'")
            .asDouble();
    EXPECT_EQ(opening, 9);
    EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), opening - 2 + 1);
}

// A document of the closed days written elsewhere by a change that passed
// its checks before the closing claimed fails the closing when it arrives
// before the deletion (it is in no balance); a change that ends after the
// closing finds the period start moved and is refused.
TEST_F(ShopSeasonClosingRaceTest, ADocumentOfTheClosedDaysWrittenDuringTheClosingIsNeverLost) {
    monthWithDraft();
    PostingWorkstation other(*conn);
    const Lines before = tables();
    auto works = SeasonClosingStepWorks();
    SeasonClosingStepWorks()[10] = [&](TShopSeasonClosing& c, std::string& e) {
        ExecStatement("SecondWorkstation",
                      "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) "
                      "VALUES (4, '20.03.2024', '4', 20, 201, 21, 0, 15, 0, 10)");
        return works[10](c, e);
    };
    {
        auto c = closer();
        EXPECT_FALSE(c->RunClosing(date(2024, 4, 1)));
    }
    SeasonClosingStepWorks() = works;
    EXPECT_EQ(arcError(), kPeriodDocumentAdded);
    exec("DELETE FROM Main WHERE Id = 4");
    EXPECT_EQ(tables(), before);

    // Closed now; the other workstation still thinks the period starts on
    // 01.01 and posts a draft of March written meanwhile.
    {
        auto c = closer();
        ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << arcError();
    }
    exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) "
         "VALUES (5, '20.03.2024', '5', 20, 201, 21, 0, 15, 0, 10)");
    const std::string posted = other.post(5);
    EXPECT_NE(posted.find("Период закрыт на дату 01.04.2024 на другой рабочей станции"), std::string::npos) << posted;
    EXPECT_EQ(value("SELECT Status FROM Main WHERE Id = 5").asInt64(), 0);
    EXPECT_EQ(value("SELECT KolTek FROM Kart").asDouble(), 3);
}

// A closing whose workstation died half-way (its claim committed, its
// transaction and lock gone with its attachment) holds nothing: the next
// change of the old days or the next closing finds the claim stale, takes
// it away with a line in the log and ends the dead run's record.
TEST_F(ShopSeasonClosingRaceTest, AClosingWhoseWorkstationDiedLeavesNoClaimBehind) {
    month();
    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "the next closing" : "the next change");
        exec("DELETE FROM Arc_SeasonList");
        exec("DELETE FROM ProcessesList");
        {
            PostingWorkstation dying(*conn);
            std::string holder;
            TDateTime since;
            ASSERT_TRUE(dying.second.shop.ClaimProcess(kSeasonClosingProcess, holder, since));
            ExecStatement("SecondWorkstation",
                          "INSERT INTO Arc_SeasonList (Id, DateBeforeClose, NewSeasonDate, IsError, IdUser, "
                          "ComputerName, DateBegin) VALUES (GEN_ID(ARC_SEASONLIST, 1), '01.01.2024', '01.04.2024', 1, 1, "
                          "'SKLAD2', CURRENT_TIMESTAMP)");
            // While it lives, the old days are closed to others.
            EXPECT_TRUE(SeasonClosingInProgress(*shop).Running);
            // Its attachment goes without letting the claim go.
            dying.second.connection.Close();
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessesList"), 1);
        if (byClosing) {
            auto c = closer();
            ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << arcError();
            expectBalanceIsTheCardIndex();
            // Back to the old period for the next case.
            clean();
            exec("UPDATE Setting SET MinDate = '01.01.2024'");
            shop->MinDate = date(2024, 1, 1);
            month();
        } else {
            EXPECT_NO_THROW(RefuseChangeWhileClosing(*shop, date(2024, 3, 10)));
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessesList"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList WHERE ComputerName = 'SKLAD2' AND DateEnd IS NOT NULL AND "
                        "ErrorText CONTAINING 'компьютер SKLAD2 завершил работу'"),
                  1);
    }
}


// A closing on another workstation's process killed (SIGKILL) in the middle
// of its real run: while it lives it holds the closing and the old days;
// once it is dead its claim is found stale, taken away with a line in the
// log, its record ended, nothing of its run stays, and the next closing runs.
TEST_F(ShopSeasonClosingRaceTest, AClosingProcessKilledHalfWayLeavesNoClaimBehind) {
    month();
    const Lines before = tables();
    qx::test::TempDir dir{"quaxel-closing-killed"};
    const qx::db::ConnectParams& p = conn->Params;
    {
        qx::test::SelfTestProcess dying(dir.path(), "ClosingWorkstationProcess.*",
                                        {"QX_CLOSING_DIR=" + dir.path().string(), "QX_CLOSING_DB=" + p.database,
                                         "QX_CLOSING_USER=" + p.user, "QX_CLOSING_PASSWORD=" + p.password});
        ASSERT_TRUE(dying.waitForFile("claimed")) << dying.output();
        const TSeasonClosingInProgress running = SeasonClosingInProgress(*shop);
        EXPECT_TRUE(running.Running);
        EXPECT_EQ(running.ComputerName, "SKLAD9");
        EXPECT_THROW(RefuseChangeWhileClosing(*shop, date(2024, 3, 10)), std::runtime_error);
        dying.kill();
    }
    EXPECT_FALSE(SeasonClosingInProgress(*shop).Running);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ProcessesList"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Arc_SeasonList WHERE ComputerName = 'SKLAD9' AND DateEnd IS NOT NULL AND "
                    "ErrorText CONTAINING 'компьютер SKLAD9 завершил работу'"),
              1);
    EXPECT_EQ(tables(), before);
    auto c = closer();
    ASSERT_TRUE(c->RunClosing(date(2024, 4, 1))) << arcError();
    expectBalanceIsTheCardIndex();
}

// The killed closing's side (see above): skipped unless that test started
// this program as its second workstation.
TEST(ClosingWorkstationProcess, RunsARealClosingUntilItIsKilled) {
    const char* folderText = std::getenv("QX_CLOSING_DIR");
    if (!folderText) GTEST_SKIP() << "the killed closing's test runs it as its second workstation";
    const std::filesystem::path folder = folderText;
    TqxSqlConnection c{MainConnectionName};
    c.Params.database = std::getenv("QX_CLOSING_DB");
    c.Params.user = std::getenv("QX_CLOSING_USER");
    c.Params.password = std::getenv("QX_CLOSING_PASSWORD");
    c.IsROSupported = true;
    c.IsCustomSupported = true;
    c.Open();
    MainConnection = &c;
    const MessageHandler previous = SetMessageHandler([](const MessageRequest&) { return 1; });
    TGenId gen;
    gen.DataBaseName = MainConnectionName;
    TcsCommonSetting settings;
    settings.DatabaseName = MainConnectionName;
    settings.GenId = &gen;
    csCommonSetting = &settings;
    TUser user;
    user.DataBaseName = MainConnectionName;
    user.UserId = 1;
    user.ComputerName = "SKLAD9";
    TShop shop;
    shop.SetDatabaseName(MainConnectionName);
    shop.MainDatabase = &c;
    shop.GenId = &gen;
    shop.User = &user;
    shop.csCommonSetting = &settings;
    shop.ComputerName = "SKLAD9";
    shop.MinDate = TDateTime::fromDate(2024, 1, 1);
    shop.DateActual = TDateTime::fromDate(2024, 1, 1);
    for (int n : SeasonClosingMissingWorks(true, true))
        SeasonClosingStepWorks()[n] = [](TShopSeasonClosing&, std::string&) { return true; };
    // Past its claim, its record and the hold of the old days, and past the
    // balances: it waits there to be killed.
    SeasonClosingStepWorks()[9] = [&](TShopSeasonClosing&, std::string&) {
        std::ofstream(folder / "claimed") << "1";
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
    };
    TShopSeasonClosing closing(shop);
    closing.ReadSetting();
    closing.Entries.IdTypeOperRest = 22;
    closing.Entries.LetStatus0DocInArc = true;
    closing.Entries.ListIdMovesRest = "15,16";
    closing.Entries.ListIdMovesSeb = "19";
    closing.Entries.SaveCalcSum0 = true;
    closing.UseProcedureForDelete = false;
    closing.IsCheckOnly = false;
    closing.EndProgramAfterRealRun = false;
    closing.RunClosing(TDateTime::fromDate(2024, 4, 1));
    SetMessageHandler(previous);
    ADD_FAILURE() << "the run was to be killed: " << closing.ErrorListText();
}

} // namespace
