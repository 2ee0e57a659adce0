// The FIFO cost of goods items over documents posted by the document
// service, and the removal of earlier results.

#include "costing/ShopCalcSum0.h"

#include "core/data/SelectRows.h"
#include "platform/db/Firebird.h"
#include "documents/DocumentsFixture.h"
#include "platform/value/FieldText.h"
#include "references/SystemAnyTables.h"
#include "ui/base/ProgressFormU.h"
#include "script/library/csScripter.h"
#include "support/TempDir.h"
#include "trade/core/Moves.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Row {
    int IdLabel;
    double Kol;
    double Cena;
};

// Group 1 "Розница" holds the warehouses 10 and 11, group 2 the warehouse
// 20; suppliers 30 and customers 40 belong to no group. Goods items 5, 6
// and 7. The trade period starts on 01.01.2024; the calculated period is
// March 2024.
class ShopCalcSum0FifoTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = '01.01.2024'",
            "INSERT INTO Shops (Id, Name) VALUES (1, 'Розница')",
            "INSERT INTO Shops (Id, Name) VALUES (2, 'Опт')",
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (100, 'Склады', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (10, '10', 'Склад', 1, 1, 100)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (11, '11', 'Склад 2', 1, 1, 100)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (20, '20', 'Опт', 1, 2, 100)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (30, '30', 'Поставщики', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (40, '40', 'Покупатели', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (101, 100, '1', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (111, 100, '2', 'Склад Б')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (301, 100, '3', 'Поставщик')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (401, 100, '4', 'Покупатель')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (1, 'Приход', '+', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Продажа', '-', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (3, 'Перемещение', '-', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (201, 100, '5', 'Склад опта')",
            "INSERT INTO LabelCategory (Id, Name, TypeCenaSeb) VALUES (1, 'ФИФО', 0)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (5, 'L5', 'Товар пять', 0, 1)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (6, 'L6', 'Товар шесть', 0, 1)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (7, 'L7', 'Товар семь', 0, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        for (const char* t : {"CalcSum0", "CalcSum1", "Doc", "Main", "Kart", "TempKart", "LabelCena", "CommonSetting"})
            exec(std::string("DELETE FROM ") + t);
        if (settings.CacheLoaded) settings.LoadCache();
        MainShop = shop.get();
        shop->MinDate = date(2024, 1, 1);
        // A run writes its protocol file into the workstation's log folder,
        // never into the folder the tests were started from.
        shop->LogDir = logs.path().string() + "/";
        lines.clear();
    }
    void TearDown() override {
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }

    static TDateTime d(int Day, int Month = 3) { return TDateTime::fromDate(2024, Month, Day); }

    // A document of rows (ids IdDoc * 10 + 1, ...), posted by the document
    // service.
    void post(int IdDoc, TDateTime Date, int IdMoves, int Type1, int Spr1, int Type2, int Spr2,
              const std::vector<Row>& Rows) {
        double total = 0;
        for (const Row& r : Rows) total += r.Kol * r.Cena;
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
             "IsInvoice, Summa, CountRow) VALUES (:Id, :N, :D, :T1, :S1, :T2, :S2, :M, (SELECT TypeMove FROM Moves "
             "WHERE Id = :M2), 0, 0, :Sum, :Cnt)",
             {{"Id", qx::db::Value(IdDoc)},
              {"N", qx::db::Value(std::to_string(IdDoc))},
              {"D", qx::db::Value::date(Date, DatePart::Date)},
              {"T1", qx::db::Value(Type1)},
              {"S1", qx::db::Value(Spr1)},
              {"T2", qx::db::Value(Type2)},
              {"S2", qx::db::Value(Spr2)},
              {"M", qx::db::Value(IdMoves)},
              {"M2", qx::db::Value(IdMoves)},
              {"Sum", qx::db::Value(total)},
              {"Cnt", qx::db::Value(static_cast<int>(Rows.size()))}});
        int n = 0;
        for (const Row& r : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :C, :S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + ++n)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(r.IdLabel)},
                  {"K", qx::db::Value(r.Kol)},
                  {"C", qx::db::Value(r.Cena)},
                  {"S", qx::db::Value(r.Kol * r.Cena)}});
        Moves move;
        ASSERT_TRUE(shop->ReadMoves(IdMoves, move));
        std::string error;
        doc().ChangeStatus(IdDoc, 0, move, "", error, true);
        ASSERT_EQ(error, "");
        ASSERT_EQ(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}}).asIntOr(0), 1)
            << IdDoc;
    }
    void receipt(int IdDoc, TDateTime Date, const std::vector<Row>& Rows) { post(IdDoc, Date, 1, 10, 101, 30, 301, Rows); }
    void sale(int IdDoc, TDateTime Date, const std::vector<Row>& Rows) { post(IdDoc, Date, 2, 40, 401, 10, 101, Rows); }

    std::unique_ptr<TShopCalcSum0> calc() {
        auto c = std::make_unique<TShopCalcSum0>(shop.get());
        c->Protocol = [this](const std::string& Line) { lines.push_back(Line); };
        c->ReadSettings(settings);
        return c;
    }
    // The whole group 1, items in ascending order; the items that failed.
    std::vector<int> cost(TShopCalcSum0& C, const std::vector<int>& Items, TDateTime From, TDateTime To = d(31)) {
        EXPECT_TRUE(C.PrepareDocQueries(1, 0, TShopCalcSum0::Fifo, 0));
        EXPECT_TRUE(C.PrepareRestQueries(1, 0, TShopCalcSum0::Fifo, 0));
        std::vector<int> failed;
        for (int id : Items)
            if (!C.CalcLabel(id, 0, 1, From, To)) failed.push_back(id);
        return failed;
    }
    std::vector<int> cost(const std::vector<int>& Items, TDateTime From = d(1), TDateTime To = d(31)) {
        auto c = calc();
        return cost(*c, Items, From, To);
    }
    // The matching records: row in, row out, quantity, price in, price out.
    std::vector<std::string> records(const std::string& Where = "1 = 1") {
        std::vector<std::string> out;
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT IdRowIn, IdRowOut, Kol, CenaIn, CenaOut, IdDocIn, IdShop FROM CalcSum0 "
                                           "WHERE " +
                                               Where + " ORDER BY IdRowOut, IdRowIn, Kol");
        for (const auto& row : r.Rows)
            out.push_back(row[0].asString() + ">" + row[1].asString() + " " + qx::db::formatNumber("0.###", row[2].asNumber()) +
                          "@" + qx::db::formatNumber("0.##", row[3].asNumber()) + "/" + qx::db::formatNumber("0.##", row[4].asNumber()));
        return out;
    }
    double num(const char* Column, int IdRow) {
        return value(std::string("SELECT ") + Column + " FROM Doc WHERE Id = :Id", {{"Id", qx::db::Value(IdRow)}})
            .asNumber();
    }
    // Everything the calculation writes, as text.
    std::vector<std::string> snapshot() {
        std::vector<std::string> out = records();
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT Id, KolOutSeb, SumOut, CenaSeb, SummaSeb FROM Doc ORDER BY Id");
        for (const auto& row : r.Rows) {
            std::string line;
            for (const auto& v : row) line += qx::db::formatNumber("0.####", v.asNumber()) + ";";
            out.push_back(line);
        }
        return out;
    }
    bool logged(const std::string& Part) const {
        for (const std::string& l : lines)
            if (l.find(Part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> lines;
    qx::test::TempDir logs{"quaxel-cost-price"};
};

TEST_F(ShopCalcSum0FifoTest, ARowOfTenTakesFourAndSixAndTheNextRowGoesOnFromTheSecondLayer) {
    receipt(1, d(1), {{5, 4, 10}});
    receipt(2, d(2), {{5, 8, 12}});
    sale(3, d(5), {{5, 10, 20}});
    sale(4, d(6), {{5, 2, 25}});
    EXPECT_TRUE(cost({5}).empty());
    EXPECT_EQ(records(), (std::vector<std::string>{"11>31 4@10/20", "21>31 6@12/20", "21>41 2@12/25"}));
    // 4 x 10 + 6 x 12 = 112 for 10 pieces.
    EXPECT_DOUBLE_EQ(num("CenaSeb", 31), 11.2);
    EXPECT_DOUBLE_EQ(num("SummaSeb", 31), 112);
    EXPECT_DOUBLE_EQ(num("CenaSeb", 41), 12);
    // The second layer had 2 left for the next row; each layer's sales sum
    // grows by what its pieces sold for.
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 4);
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 21), 8);
    EXPECT_DOUBLE_EQ(num("SumOut", 11), 80);
    EXPECT_DOUBLE_EQ(num("SumOut", 21), 6 * 20 + 2 * 25);
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(ShopCalcSum0FifoTest, MatchingCases) {
    // An exact fit leaves nothing to spare: the layer is used up and the
    // next row starts on the next layer.
    receipt(1, d(1), {{5, 10, 10}});
    receipt(2, d(2), {{5, 5, 14}});
    sale(3, d(5), {{5, 10, 20}});
    sale(4, d(6), {{5, 1, 20}});
    // A movement to the other warehouse of the group is priced at the
    // current layer and takes nothing.
    receipt(5, d(1), {{6, 3, 7}});
    post(6, d(4), 3, 11, 111, 10, 101, {{6, 2, 0}});
    // An item that never came in: cost 0, a shortage record and a line per row.
    sale(7, d(5), {{7, 1, 9}});
    sale(8, d(6), {{7, 2, 9}});
    EXPECT_TRUE(cost({5, 6, 7}).empty());
    EXPECT_EQ(records("IdLabel = 5"), (std::vector<std::string>{"11>31 10@10/20", "21>41 1@14/20"}));
    EXPECT_TRUE(records("IdLabel = 6").empty());
    EXPECT_DOUBLE_EQ(num("CenaSeb", 61), 7);
    EXPECT_DOUBLE_EQ(num("SummaSeb", 61), 14);
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 51), 0);
    EXPECT_EQ(records("IdLabel = 7"), (std::vector<std::string>{"-2>71 1@0/9", "-2>81 2@0/9"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM CalcSum0 WHERE IdLabel = 7 AND IdDocIn = -2 AND DateDocIn = :D",
                    {{"D", qx::db::Value::date(TDateTime::today(), DatePart::Date)}})
                  .asIntOr(0),
              2);
    EXPECT_DOUBLE_EQ(num("CenaSeb", 71), 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Расход превышает оприходованное количество\tТовар: (L7) Товар семь\t\tДокумент: 7 от 05.03.2024");
    EXPECT_EQ(lines[1], "Расход превышает оприходованное количество\tТовар: (L7) Товар семь\t\tДокумент: 8 от 06.03.2024");
}

TEST_F(ShopCalcSum0FifoTest, ARowDatedBeforeAReceiptTakesItOnceTheEarlierLayersAreUsedUp) {
    receipt(1, d(1), {{5, 2, 10}});
    receipt(2, d(10), {{5, 10, 16}});
    sale(3, d(5), {{5, 5, 20}});
    EXPECT_TRUE(cost({5}).empty());
    EXPECT_EQ(records(), (std::vector<std::string>{"11>31 2@10/20", "21>31 3@16/20"}));
    EXPECT_DOUBLE_EQ(num("CenaSeb", 31), 13.6);
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 21), 3);
}

TEST_F(ShopCalcSum0FifoTest, ARowIsRewrittenOnlyWhenItsCostChangesOrExtraPricesAreKept) {
    receipt(1, d(1), {{5, 10, 10}});
    sale(2, d(5), {{5, 3, 20}});
    sale(3, d(6), {{5, 3, 20}});
    EXPECT_TRUE(cost({5}).empty());
    // Within half a rounding step of the calculated cost: left as it is.
    exec("UPDATE Doc SET SummaSeb = 30.004 WHERE Id = 21");
    exec("UPDATE Doc SET SummaSeb = 30.02 WHERE Id = 31");
    {
        auto c = calc();
        c->DeleteOldResults(5, 1, d(1));
        EXPECT_TRUE(cost(*c, {5}, d(1)).empty());
    }
    EXPECT_DOUBLE_EQ(num("SummaSeb", 21), 30.004);
    EXPECT_DOUBLE_EQ(num("SummaSeb", 31), 30);
    // With an additional price field every row is written.
    for (const char* t : {"Doc", "DocByBatch", "CalcSum0"})
        if (value(std::string("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = '") +
                  UpperCaseRus(t) + "' AND rdb$field_name = 'CENAY'")
                .asIntOr(0) == 0)
            exec(std::string("ALTER TABLE ") + t + " ADD CENAY NUMERIC(18,4)");
    if (value("SELECT COUNT(*) FROM rdb$relation_fields WHERE rdb$relation_name = 'LABELCENA' AND "
              "rdb$field_name = 'CENAY_P0'")
            .asIntOr(0) == 0)
        exec("ALTER TABLE LabelCena ADD CENAY_P0 NUMERIC(18,4)");
    exec("UPDATE Doc SET CenaY = 2 WHERE Id = 11");
    {
        auto c = calc();
        c->List_FIELDCENA = {"CENAY"};
        c->DeleteOldResults(5, 1, d(1));
        EXPECT_TRUE(cost(*c, {5}, d(1)).empty());
    }
    EXPECT_DOUBLE_EQ(num("SummaSeb", 21), 30);
    EXPECT_DOUBLE_EQ(num("CenaY", 21), 2);
    EXPECT_DOUBLE_EQ(value("SELECT MAX(CenaY) FROM CalcSum0").asNumber(), 2);
    // A row before the group's date of actuality keeps its cost; its records
    // are written all the same.
    exec("UPDATE Doc SET CenaSeb = 1, SummaSeb = 3 WHERE Id IN (21, 31)");
    {
        auto c = calc();
        ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "DateActual_1", "06.03.2024", ""));
        c->ReadSettings(settings);
        c->DeleteOldResults(5, 1, d(1));
        EXPECT_TRUE(cost(*c, {5}, d(1)).empty());
    }
    EXPECT_DOUBLE_EQ(num("SummaSeb", 21), 3);
    EXPECT_DOUBLE_EQ(num("SummaSeb", 31), 30);
    EXPECT_EQ(records(), (std::vector<std::string>{"11>21 3@10/20", "11>31 3@10/20"}));
}

TEST_F(ShopCalcSum0FifoTest, RemovalGivesBackOnlyWhatWasTakenFromTheDateOn) {
    receipt(1, d(1), {{5, 20, 10}, {6, 5, 3}});
    sale(2, d(5), {{5, 10, 20}, {6, 2, 4}});
    sale(3, d(15), {{5, 5, 30}, {6, 1, 4}});
    EXPECT_TRUE(cost({5, 6}).empty());
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 15);
    EXPECT_DOUBLE_EQ(num("SumOut", 11), 350);
    auto c = calc();
    c->DeleteOldResults(5, 1, d(10));
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 10);
    EXPECT_DOUBLE_EQ(num("SumOut", 11), 200);
    EXPECT_EQ(records("IdLabel = 5"), (std::vector<std::string>{"11>21 10@10/20"}));
    // The other item of the group is left alone.
    EXPECT_EQ(records("IdLabel = 6"), (std::vector<std::string>{"12>22 2@3/4", "12>32 1@3/4"}));
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 12), 3);
    // The whole group from the day of the first receipt: its rows start again
    // unconsumed and nothing is left.
    c->DeleteGroupResults(1, d(1), d(31));
    EXPECT_TRUE(records().empty());
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 0);
    EXPECT_DOUBLE_EQ(num("SumOut", 12), 0);

    // The group's removal counts the records of each pass in the progress
    // window; an item's leaves its caller's count alone. A sale since
    // moved before the date is found by its records' own date (the second
    // pass).
    EXPECT_TRUE(cost({5, 6}).empty());
    exec("UPDATE Main SET DateDoc = '28.02.2024' WHERE Id = 3");
    TProgressForm& progress = c->Progress();
    progress.SetMaxValue(7);
    progress.SetPosition(3);
    c->DeleteOldResults(5, 1, d(2));
    EXPECT_EQ(records("IdLabel = 5"), std::vector<std::string>{});
    EXPECT_EQ(progress.MaxValue(), 7);
    EXPECT_EQ(progress.Position(), 3);
    progress.Show();
    c->DeleteGroupResults(1, d(2), d(31));
    EXPECT_TRUE(records().empty());
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 12), 0);
    ASSERT_TRUE(progress.Window());
    EXPECT_EQ(progress.Window()->ProgressBar->max(), 1);
    EXPECT_EQ(progress.Position(), 1);
    EXPECT_EQ(progress.StepPositionRefresh(), 1000);
    progress.Close();
}

TEST_F(ShopCalcSum0FifoTest, RemovalOfManyRecordsGivesBackEachOnceAndKeepsTheEarlierOnes) {
    // 250 sale rows of one piece from two receipts: more records than one
    // removal statement takes, and a tail.
    receipt(1, d(1), {{5, 200, 10}, {6, 100, 3}});
    std::vector<Row> early(130, Row{5, 1, 20}), late(120, Row{5, 1, 20});
    early.push_back({6, 1, 4});
    sale(100, d(5), early);
    sale(200, d(15), late);
    EXPECT_TRUE(cost({5, 6}).empty());
    EXPECT_EQ(records("IdLabel = 5").size(), 250u);
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 200);
    auto c = calc();
    c->DeleteGroupResults(1, d(10), d(31));
    EXPECT_EQ(records("IdLabel = 5").size(), 130u);
    EXPECT_EQ(records("IdLabel = 6").size(), 1u);
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 130);
    EXPECT_DOUBLE_EQ(num("SumOut", 11), 2600);
    c->DeleteGroupResults(1, d(1), d(31));
    EXPECT_TRUE(records().empty());
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 11), 0);
    EXPECT_DOUBLE_EQ(num("KolOutSeb", 12), 0);
    EXPECT_DOUBLE_EQ(num("SumOut", 11), 0);
}

TEST_F(ShopCalcSum0FifoTest, CalculatingRemovingAndCalculatingAgainChangesNothing) {
    receipt(1, d(1), {{5, 4, 10}, {6, 10, 3.33}});
    receipt(2, d(3), {{5, 8, 12.5}, {6, 10, 3.5}});
    sale(3, d(5), {{5, 3, 19.99}, {6, 7, 5.55}});
    sale(4, d(12), {{5, 6, 21.37}, {6, 9, 5.55}});
    receipt(5, d(14), {{5, 5, 13}});
    sale(6, d(20), {{5, 5, 22}, {6, 3, 6}});
    EXPECT_TRUE(cost({5, 6}).empty());
    const std::vector<std::string> before = snapshot();
    auto c = calc();
    c->DeleteGroupResults(1, d(10), d(31));
    EXPECT_NE(snapshot(), before);
    EXPECT_TRUE(cost(*c, {5, 6}, d(10)).empty());
    EXPECT_EQ(snapshot(), before);
}

// One item on several rows of a document: the layers and the outgoing rows
// go by row within the document, whatever order the rows were written in,
// so a run repeated over the same data gives every row the same cost.
TEST_F(ShopCalcSum0FifoTest, RowsOfOneItemInOneDocumentGoInTheOrderOfTheRows) {
    // The rows are written last first, so that their stored order is not
    // their ids'.
    auto reversed = [this](int IdDoc, TDateTime Date, int IdMoves, int Type1, int Spr1, int Type2, int Spr2,
                           const std::vector<Row>& Rows) {
        post(IdDoc, Date, IdMoves, Type1, Spr1, Type2, Spr2, {});
        Moves move;
        ASSERT_TRUE(shop->ReadMoves(IdMoves, move));
        std::string error;
        doc().ChangeStatus(IdDoc, 0, move, "", error, true);
        ASSERT_EQ(error, "");
        for (size_t n = Rows.size(); n-- > 0;)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id, :IdDoc, :L, :K, :C, :S)",
                 {{"Id", qx::db::Value(IdDoc * 10 + static_cast<int>(n) + 1)},
                  {"IdDoc", qx::db::Value(IdDoc)},
                  {"L", qx::db::Value(Rows[n].IdLabel)},
                  {"K", qx::db::Value(Rows[n].Kol)},
                  {"C", qx::db::Value(Rows[n].Cena)},
                  {"S", qx::db::Value(Rows[n].Kol * Rows[n].Cena)}});
        doc().ChangeStatus(IdDoc, 0, move, "", error, true);
        ASSERT_EQ(error, "");
    };
    reversed(1, d(1), 1, 10, 101, 30, 301, {{5, 4, 10}, {5, 4, 20}, {5, 4, 30}});
    reversed(2, d(5), 2, 40, 401, 10, 101, {{5, 3, 40}, {5, 3, 50}, {5, 3, 60}, {5, 3, 70}});
    // Many more of one price each, so that an order the rows do not fix
    // shows in the costs.
    std::vector<Row> many, sold;
    for (int n = 0; n < 9; ++n) many.push_back({5, 2, 11.0 + n});
    for (int n = 0; n < 9; ++n) sold.push_back({5, 2, 80.0 + n});
    reversed(30, d(6), 1, 10, 101, 30, 301, many);
    reversed(40, d(7), 2, 40, 401, 10, 101, sold);
    const std::vector<std::string> expected = {"11>21 3@10/40", "11>22 1@10/50", "12>22 2@20/50", "12>23 2@20/60",
                                               "13>23 1@30/60", "13>24 3@30/70"};
    EXPECT_TRUE(cost({5}).empty());
    EXPECT_EQ(records("IdDocOut = 2"), expected);
    for (int n = 0; n < 9; ++n)
        EXPECT_DOUBLE_EQ(num("CenaSeb", 401 + n), 11.0 + n) << "row " << 401 + n;
    const std::vector<std::string> first = snapshot();
    for (int run = 0; run < 5; ++run) {
        auto c = calc();
        c->DeleteGroupResults(1, d(1), d(31));
        EXPECT_TRUE(cost(*c, {5}, d(1)).empty());
        EXPECT_EQ(snapshot(), first) << "run " << run;
    }
}

TEST_F(ShopCalcSum0FifoTest, AFailedItemLeavesNothingBehindAndTheOthersAreCosted) {
    exec("CREATE EXCEPTION CALCSUM0_TEST_FAIL 'третья запись'");
    exec("CREATE SEQUENCE CALCSUM0_TEST_COUNT");
    exec("CREATE TRIGGER CALCSUM0_TEST_FAIL FOR CalcSum0 ACTIVE BEFORE INSERT POSITION 5 AS BEGIN "
         "IF (GEN_ID(CALCSUM0_TEST_COUNT, 1) = 3) THEN EXCEPTION CALCSUM0_TEST_FAIL; END");
    receipt(1, d(1), {{5, 1, 10}, {5, 1, 11}, {6, 2, 5}, {7, 2, 6}});
    sale(2, d(5), {{5, 2, 20}, {6, 1, 9}, {7, 1, 9}});
    // On its own transaction, then inside the caller's (exclusive mode).
    for (bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive);
        exec("DELETE FROM CalcSum0");
        exec("UPDATE Doc SET KolOutSeb = 0, SumOut = 0, CenaSeb = 0, SummaSeb = 0");
        exec("ALTER SEQUENCE CALCSUM0_TEST_COUNT RESTART WITH 0");
        lines.clear();
        auto c = calc();
        TqxSqlConnection& conn = shop->Connection();
        if (exclusive) conn.StartGlobalTransaction();
        EXPECT_EQ(cost(*c, {5, 6, 7}, d(1)), std::vector<int>{6});
        if (exclusive) conn.CommitGlobalTransaction();
        EXPECT_EQ(records(), (std::vector<std::string>{"11>21 1@10/20", "12>21 1@11/20", "14>23 1@6/9"}));
        EXPECT_DOUBLE_EQ(num("KolOutSeb", 13), 0);
        EXPECT_DOUBLE_EQ(num("CenaSeb", 22), 0);
        EXPECT_DOUBLE_EQ(num("KolOutSeb", 14), 1);
        EXPECT_DOUBLE_EQ(num("CenaSeb", 23), 6);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("Ошибка при расчете себестоимости товара (L6) Товар шесть: ", 0), 0u) << lines[0];
    }
    exec("DROP TRIGGER CALCSUM0_TEST_FAIL");
    exec("DROP SEQUENCE CALCSUM0_TEST_COUNT");
    exec("DROP EXCEPTION CALCSUM0_TEST_FAIL");
}

TEST_F(ShopCalcSum0FifoTest, TheItemScriptSeesTheGroupTheItemAndThePeriod) {
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text) MATCHING (Id)",
         {{"Id", qx::db::Value(91)},
          {"Name", qx::db::Value(std::string("AfterItem"))},
          {"Text", qx::db::Value(std::string("var S: String; begin S := IntToStr(IdShop) + '/' + IntToStr(IdLabel) + "
                                             "'/' + DateToStr(DateBegin) + '/' + DateToStr(DateEnd); end."))}});
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text) MATCHING (Id)",
         {{"Id", qx::db::Value(92)},
          {"Name", qx::db::Value(std::string("Broken"))},
          {"Text", qx::db::Value(std::string("begin NoSuchThing(1); end."))}});
    TcsScripter scripter;
    scripter.DatabaseName = MainConnectionName;
    shop->Scripter = &scripter;
    receipt(1, d(1), {{5, 2, 10}});
    sale(2, d(5), {{5, 1, 20}});
    auto c = calc();
    c->IDSCRIPT2 = 91;
    EXPECT_TRUE(cost(*c, {5}, d(1), d(31)).empty());
    ASSERT_TRUE(scripter.Engine("AFTERITEM"));
    EXPECT_EQ(scripter.Engine("AFTERITEM")->variable("S").toString(), "1/5/01.03.2024/31.03.2024");
    EXPECT_TRUE(lines.empty());
    // A failing script is reported; the item's cost stays.
    c->IDSCRIPT2 = 92;
    c->DeleteOldResults(5, 1, d(1));
    EXPECT_TRUE(cost(*c, {5}, d(1), d(31)).empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Ошибка при выполнении скрипта: ", 0), 0u) << lines[0];
    EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 10);
    shop->Scripter = nullptr;
}

// ------------------------------------------------------------ the run over groups

TEST_F(ShopCalcSum0FifoTest, ATransferCarriesTheSendingGroupsCostToTheReceivingGroupCalculatedAfterIt) {
    // Group 1 buys at 10 and passes 3 to the warehouse of group 2, which sells 2.
    receipt(1, d(1), {{5, 4, 10}});
    post(2, d(3), 3, 20, 201, 10, 101, {{5, 3, 10}});
    post(3, d(5), 2, 40, 401, 20, 201, {{5, 2, 30}});
    shop->UseDateSebInLabel = true;
    const struct {
        std::string order;
        bool exclusive;
        double saleCost;
    } cases[] = {
        // Group 2 first: the transfer has no cost yet when it is read.
        {"2,1", false, 0},
        // ";" and "," separate alike; ids of no group are skipped.
        {"1;2", false, 10},
        {"9,1,0,2", true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        exec("UPDATE Doc SET KolOutSeb = 0, SumOut = 0, CenaSeb = 0, SummaSeb = 0");
        exec("DELETE FROM CalcSum0");
        exec("UPDATE Label SET DateSeb = NULL");
        lines.clear();
        auto calc0 = calc();
        calc0->Unattended = true;
        calc0->Exclusive = c.exclusive;
        EXPECT_TRUE(calc0->Run(c.order, false, d(1), d(31)));
        EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 10);
        EXPECT_DOUBLE_EQ(num("CenaSeb", 31), c.saleCost);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("  ************  Завершена программа расчета себестоимости:  ", 0), 0u);
        EXPECT_TRUE(logged("Группа объектов учета:  Розница. Цена из CENA (цена строки документа прихода)"));
        EXPECT_FALSE(logged("IdShop=9"));
        // Only the goods the run calculated are stamped with its end.
        EXPECT_EQ(value("SELECT COUNT(*) FROM Label WHERE DateSeb = :D", {{"D", qx::db::Value::date(d(31), DatePart::Date)}})
                      .asIntOr(0),
                  1);
    }
    shop->UseDateSebInLabel = false;
}

TEST_F(ShopCalcSum0FifoTest, ARunFromTheFirstDayOfTradeTakesInTheDayBefore) {
    shop->MinDate = d(1);
    receipt(1, d(27, 2), {{5, 4, 10}});
    sale(2, d(29, 2), {{5, 1, 20}});
    auto c = calc();
    c->Unattended = true;
    EXPECT_TRUE(c->Run("1", false, d(1), d(31)));
    EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 10);
    // The protocol file is named in the log folder and holds the run.
    const std::filesystem::path file(c->ProtocolFileName);
    EXPECT_EQ(file.parent_path(), logs.path());
    EXPECT_EQ(file.filename().string().rfind("CS_", 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(file));
    // From a later day the row before it is left as it is.
    exec("UPDATE Doc SET CenaSeb = 0 WHERE Id = 21");
    EXPECT_TRUE(c->Run("1", false, d(2), d(31)));
    EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 0);
}

// A group's run reads the cards' openings of all its goods at once; each
// item gets what its own read would give it.
TEST_F(ShopCalcSum0FifoTest, AGroupsRunOpensEachItemWithTheCardsItsOwnReadFinds) {
    ASSERT_TRUE(shop->UseKol0InKart);
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 5, 101, 2, 0)");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (2, 5, 111, 1, 0)");
    exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (3, 7, 201, 1, 0)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (5, 1, 4)");
    exec("INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (7, 1, 5)");
    receipt(1, d(5), {{5, 10, 10}, {6, 10, 11}, {7, 10, 12}});
    sale(2, d(6), {{5, 7, 20}, {6, 1, 20}, {7, 3, 20}});
    const std::vector<std::string> itemByItem = [&] {
        cost({5, 6, 7});
        return snapshot();
    }();
    exec("DELETE FROM CalcSum0");
    exec("UPDATE Doc SET KolOutSeb = 0, SumOut = 0, CenaSeb = 0, SummaSeb = 0");
    auto c = calc();
    c->Unattended = true;
    ASSERT_TRUE(c->Run("1", false, d(1), d(31)));
    EXPECT_EQ(snapshot(), itemByItem);
    // The openings were taken, the item without a card has none.
    const std::vector<std::string> opened = records("IdRowIn = -1");
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].rfind("-1>21 ", 0), 0u) << opened[0];
    EXPECT_EQ(opened[1].rfind("-1>23 ", 0), 0u) << opened[1];
}

TEST_F(ShopCalcSum0FifoTest, AnItemFailingInExclusiveModeLeavesItsGroupAsItWas) {
    receipt(1, d(1), {{5, 2, 10}, {6, 2, 5}, {7, 2, 6}});
    sale(2, d(5), {{5, 1, 20}, {6, 1, 9}, {7, 1, 9}});
    auto first = calc();
    first->Unattended = true;
    ASSERT_TRUE(first->Run("1", false, d(1), d(31)));
    const std::vector<std::string> before = snapshot();
    // A new price would change the item before the failing one.
    exec("UPDATE Doc SET Cena = 15 WHERE Id = 11");
    exec("CREATE EXCEPTION CALCSUM0_RUN_FAIL 'шестой товар'");
    exec("CREATE TRIGGER CALCSUM0_RUN_FAIL FOR CalcSum0 ACTIVE BEFORE INSERT POSITION 5 AS BEGIN "
         "IF (NEW.IdLabel = 6) THEN EXCEPTION CALCSUM0_RUN_FAIL; END");
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive);
        lines.clear();
        auto c = calc();
        c->Unattended = true;
        c->Exclusive = exclusive;
        EXPECT_FALSE(c->Run("1", false, d(1), d(31)));
        EXPECT_TRUE(logged("Ошибка при расчете себестоимости товара (L6) Товар шесть"));
        EXPECT_EQ(logged("Расчет себестоимости по группе отменен"), exclusive);
        if (exclusive) {
            EXPECT_EQ(snapshot(), before);
        }
    }
    // Without the group's transaction the other items are written.
    EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 15);
    EXPECT_DOUBLE_EQ(num("CenaSeb", 23), 6);
    exec("DROP TRIGGER CALCSUM0_RUN_FAIL");
    exec("DROP EXCEPTION CALCSUM0_RUN_FAIL");
}

TEST_F(ShopCalcSum0FifoTest, AGroupCalculatedOnAnotherWorkstationIsSkippedAndTheRunFails) {
    receipt(1, d(1), {{5, 2, 10}});
    sale(2, d(5), {{5, 1, 20}});
    SecondWorkstation other(shop->Connection());
    {
        qx::db::Transaction held(other.connection.Attachment());
        qx::db::selectValue(other.connection.Attachment(), held, "SELECT Id FROM Shops WHERE Id = 1 WITH LOCK");
        auto c = calc();
        c->Unattended = true;
        EXPECT_FALSE(c->Run("1,2", false, d(1), d(31)));
        EXPECT_TRUE(logged("Расчет себестоимости по группе Розница выполняется на другой рабочей станции"));
        EXPECT_TRUE(logged("Группа объектов учета:  Опт"));
        EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 0);
        held.rollback();
    }
    lines.clear();
    auto c = calc();
    c->Unattended = true;
    EXPECT_TRUE(c->Run("1", false, d(1), d(31)));
    EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 10);
    // An empty list says so and calculates nothing.
    lines.clear();
    EXPECT_FALSE(c->Run(" ; ", false, d(1), d(31)));
    EXPECT_EQ(lines, std::vector<std::string>{"Не задан порядок расчета себестоимости"});
}

// A group's run shows its steps with the goods counted, closes the window
// at the end, and moves the group's recalculation date of the built-in
// table to the end of the period once the table is there.
TEST_F(ShopCalcSum0FifoTest, TheGroupRunCountsItsGoodsAndMovesTheGroupsRecalculationDate) {
    using namespace qx::ui;
    exec("UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (93, 'AfterItem2', 0, 'begin end.') "
         "MATCHING (Id)");
    TcsScripter scripter;
    scripter.DatabaseName = MainConnectionName;
    shop->Scripter = &scripter;
    receipt(1, d(1), {{5, 2, 10}, {6, 2, 5}});
    sale(2, d(5), {{5, 1, 20}, {6, 1, 9}});
    auto c = calc();
    ASSERT_TRUE(settings.WriteValue("СЕБЕСТОИМОСТЬ", "IDSCRIPT2", "93", ""));
    // What the window shows when each item is done.
    std::vector<std::string> seen;
    scripter.OnBeforeRun = [&](qx::script::Script&) {
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmProgress*>(f); w && w->visible()) {
                std::string memo;
                for (const std::string& l : w->Memo->lines()) memo += l + "/";
                seen.push_back(w->caption() + " | " + memo + " | " + std::to_string(c->Progress().Position()) +
                               " из " + std::to_string(w->ProgressBar->max()));
            }
    };
    // Without the table the run calculates all the same.
    EXPECT_TRUE(c->Run("1", false, d(1), d(31)));
    const std::string shown = "Расчет себестоимости: Розница с 01.03.2024 по 31.03.2024 | "
                              "Расчет себестоимости. Подготовка данных - Ok/Удаление старых данных - ОК/"
                              "Расчет себестоимости по ФИФО... / | ";
    EXPECT_EQ(seen, (std::vector<std::string>{shown + "1 из 2", shown + "2 из 2"}));
    EXPECT_EQ(c->Progress().Msg, "Обработано %D из %D ");
    for (Form* f : app().forms()) EXPECT_FALSE(dynamic_cast<TfrmProgress*>(f) && f->visible());
    EXPECT_DOUBLE_EQ(num("CenaSeb", 21), 10);

    ASSERT_TRUE(QuaxelSystemSprInsert(*shop, "CALCSUM0PERIOD"));
    exec("INSERT INTO CALCSUM0PERIOD (Id, IdShop, DateBegin, IdMain) VALUES (1, 1, '10.03.2024', 2)");
    exec("INSERT INTO CALCSUM0PERIOD (Id, IdShop, DateBegin, IdMain) VALUES (2, 2, '10.03.2024', 2)");
    seen.clear();
    EXPECT_TRUE(c->Run("1", false, d(1), d(31)));
    EXPECT_EQ(seen.size(), 2u);
    const TSelectedRows r = SelectRows(
        MainConnectionName,
        "SELECT IdShop, DateBegin, IdMain, LASTCHANGE IS NOT NULL FROM CALCSUM0PERIOD ORDER BY IdShop");
    ASSERT_EQ(r.Rows.size(), 2u);
    auto row = [&](size_t i) {
        return r.Rows[i][0].asString() + " " + qx::db::formatDateTime("dd.mm.yyyy", r.Rows[i][1].asDateTime()) + " " +
               r.Rows[i][2].asString() + " " + r.Rows[i][3].asString();
    };
    // Only the calculated group's date moves.
    EXPECT_EQ(row(0), "1 31.03.2024 0 True");
    EXPECT_EQ(row(1), "2 10.03.2024 2 False");
    // The table stays (its catalogue rows hold it); later runs only move its dates.
    shop->Scripter = nullptr;
}

} // namespace
