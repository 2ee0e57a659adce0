// The FIFO cost price of one group through TShopCalcSum0::Run over 100,000
// sale rows (1,000 goods, each with 20 receipts of 10 pieces and 100 sales of
// one piece) against the raw path: the receipt rows and the sale rows read by
// two forward SELECTs, matched in memory, and the matching records and row
// costs written by prepared INSERT CalcSum0 and UPDATE Doc statements in one
// transaction. The two run interleaved and the ratio ours/raw is printed;
// each round is followed, untimed, by clearing what it wrote. Runs against a
// fresh embedded database with the program's schema.

#include "core/data/ModifySettingU.h"
#include "costing/ShopCalcSum0.h"
#include "platform/db/Firebird.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kGoods = 1000;
constexpr int kReceipts = 20;
// The 100 sale documents, 101 to 200, are written out in the setup SQL, so this value must be kept
// equal to their number. Changing it alone adds no sales; it only alters the divisor of the time
// per row.
constexpr int kSales = 100;

struct CostPriceBench : qx::bench::ShopBench {
    qx::test::TempDir logs;
    const int goods;

    explicit CostPriceBench(int Goods = kGoods) : goods(Goods) {
        // Spliced into the setup SQL both as the loop limit and as the stride of the row ids. A
        // Doc row gets the id d * n + i with i from 1 to n, so no two documents share one: with
        // 1,000 goods document 1 owns 1001..2000 and document 101 owns 101001..102000.
        const std::string n = std::to_string(goods);
        shop.LogDir = logs.path().string() + "/";
        shop.MinDate = TDateTime::fromDate(2024, 1, 1);
        // Receipt documents 1..20 on 1..20 January, sale documents 101..200
        // from 21 January on; every document has one row per goods item.
        base.db.exec({
            "UPDATE OR INSERT INTO Shops (Id, Name) VALUES (1, 'Розница') MATCHING (Id)",
            "INSERT INTO DefineSpr (Id, Name, Status) VALUES (100, 'Склады', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (10, '10', 'Склад', 1, 1, 100)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (30, '30', 'Поставщики', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (40, '40', 'Покупатели', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, TypeCenaInSeb) VALUES (1, 'Приход', '+', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Продажа', '-', 0)",
            "INSERT INTO LabelCategory (Id, Name, TypeCenaSeb) VALUES (1, 'ФИФО', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + n + ") DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (:i, :i, 'Товар ' || :i, 0, 1); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE d INTEGER = 1; DECLARE i INTEGER; BEGIN WHILE (d <= 20) DO BEGIN "
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
            "IsInvoice, Summa) VALUES (:d, :d, DATEADD(:d - 1 DAY TO CAST('01.01.2024' AS DATE)), 10, 0, 30, 0, 1, "
            "'+', 1, 0, 0); "
            "i = 1; WHILE (i <= " + n + ") DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, SummaNP, KolOutSeb, SumOut, CenaSeb, SummaSeb) "
            "VALUES (:d * " + n + " + :i, :d, :i, 10, 10 + :d, 100 + 10 * :d, 0, 0, 0, 0, 0); i = i + 1; END "
            "d = d + 1; END END",
            "EXECUTE BLOCK AS DECLARE d INTEGER = 101; DECLARE i INTEGER; BEGIN WHILE (d <= 200) DO BEGIN "
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
            "IsInvoice, Summa) VALUES (:d, :d, DATEADD(20 + (:d - 101) / 10 DAY TO CAST('01.01.2024' AS DATE)), 40, "
            "0, 10, 0, 2, '-', 1, 0, 0); "
            "i = 1; WHILE (i <= " + n + ") DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, SummaNP, KolOutSeb, SumOut, CenaSeb, SummaSeb) "
            "VALUES (:d * " + n + " + :i, :d, :i, 1, 50, 50, 0, 0, 0, 0, 0); i = i + 1; END "
            "d = d + 1; END END",
        });
    }

    // The period opens a day after the first receipt and well before the first sale on 21 January.
    // The last sale documents fall on 30 January (20 + 99 / 10 = 29 days after the 1st), so the
    // full 100 sales of an item lie inside it.
    static TDateTime from() { return TDateTime::fromDate(2024, 1, 2); }
    static TDateTime to() { return TDateTime::fromDate(2024, 2, 29); }

    void ours() {
        TShopCalcSum0 calc(&shop);
        calc.ReadSettings(settings);
        calc.Unattended = true;
        if (!calc.Run("1", false, from(), to())) throw std::runtime_error("the cost-price run failed");
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // A receipt row open for matching: kol is what was left of it when it was read, out is
        // what this run has taken from it so far.
        struct In {
            int64_t row, doc, label;
            double kol, cena, out = 0;
            Value date;
        };
        std::vector<In> ins;
        {
            // Both reads sort by goods item first, which lets one forward pass pair them; the sort
            // by date, number and id within an item gives first in, first out. There is no lower
            // date here, so the receipt of 1 January, before the period, still supplies sales.
            Statement s(att, "SELECT Doc.Id, Main.Id, Doc.IdLabel, Doc.Kol - Doc.KolOutSeb, Doc.Cena, Main.DateDoc "
                             "FROM Main JOIN Doc ON Doc.IdDoc = Main.Id WHERE Main.IdType1 = 10 AND Main.Status > 0 "
                             "AND Main.DateDoc <= :Dat2 ORDER BY Doc.IdLabel, Main.DateDoc, Main.NDoc, Main.Id");
            s.set("Dat2", Value::date(to(), DatePart::Date));
            Cursor c = s.open(tx);
            while (c.next())
                ins.push_back({c[0].asInt64(), c[1].asInt64(), c[2].asInt64(), c[3].asDouble(), c[4].asDouble(), 0,
                               c[5]});
        }
        Statement out(att, "SELECT Doc.Id, Main.Id, Doc.IdLabel, Doc.Kol, Doc.Summa, Main.DateDoc "
                           "FROM Main JOIN Doc ON Doc.IdDoc = Main.Id WHERE Main.IdType2 = 10 AND Main.Status > 0 "
                           "AND Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 "
                           "ORDER BY Doc.IdLabel, Main.DateDoc, Main.NDoc, Main.Id");
        out.set("Dat1", Value::date(from(), DatePart::Date));
        out.set("Dat2", Value::date(to(), DatePart::Date));
        Statement insert(att, "INSERT INTO CalcSum0 (IdLabel, IdDocIn, IdDocOut, DateDocOut, IdShop, Kol, DateDocIn, "
                              "CenaIn, CenaOut, IdIn, IdRowIn, IdRowOut, IdRowIn0) VALUES (:IdLabel, :IdDocIn, "
                              ":IdDocOut, :DateDocOut, 1, :Kol, :DateDocIn, :CenaIn, :CenaOut, 0, :IdRowIn, "
                              ":IdRowOut, 0)");
        Statement cost(att, "UPDATE Doc SET CenaSeb = :CenaSeb, SummaSeb = :SummaSeb WHERE Id = :Id");
        Statement back(att, "UPDATE Doc SET KolOutSeb = KolOutSeb + :Kol, SumOut = SumOut + :Sum WHERE Id = :Id");
        // Index of the first receipt row that may still have stock. It only moves forward, so the
        // matching makes a single pass over ins however many sales there are.
        size_t k = 0;
        Cursor c = out.open(tx);
        while (c.next()) {
            const int64_t row = c[0].asInt64(), doc = c[1].asInt64(), label = c[2].asInt64();
            const double kol = c[3].asDouble(), price = kol != 0 ? c[4].asDouble() / kol : 0;
            while (k < ins.size() && ins[k].label < label) ++k;
            double taken = 0, sum = 0;
            // A sale may draw on several receipts and a receipt may serve several sales. Here the
            // first ten sales of an item take one piece each from receipt 1 at 11, the eleventh
            // starts receipt 2 at 12, and the hundredth empties receipt 10. Receipts 11 to 20 stay
            // untouched and are passed over when the next item begins. If the stock runs out, the
            // loop ends with taken below kol.
            for (; k < ins.size() && ins[k].label == label && taken < kol; ) {
                In& l = ins[k];
                const double take = std::min(l.kol - l.out, kol - taken);
                l.out += take;
                taken += take;
                sum += take * l.cena;
                insert.set("IdLabel", label);
                insert.set("IdDocIn", l.doc);
                insert.set("IdDocOut", doc);
                insert.set("DateDocOut", c[5]);
                insert.set("Kol", take);
                insert.set("DateDocIn", l.date);
                insert.set("CenaIn", l.cena);
                insert.set("CenaOut", price);
                insert.set("IdRowIn", l.row);
                insert.set("IdRowOut", row);
                insert.execute(tx);
                // A receipt is left behind only once it is used up, so a partly used one is the
                // first offered to the next sale.
                if (l.out >= l.kol) ++k;
            }
            // Unit cost and row cost are each rounded to two decimals from the unrounded sum: 3
            // pieces costing 10 in total would give 3.33 and 10.00, not 9.99.
            cost.set("CenaSeb", std::round(sum / kol * 100) / 100);
            cost.set("SummaSeb", std::round(sum * 100) / 100);
            cost.set("Id", row);
            cost.execute(tx);
        }
        // What was taken from a receipt is written once as a total and not after each match: ten
        // updates per item instead of a hundred. Rows with nothing taken are skipped.
        for (const In& l : ins) {
            if (l.out <= 0) continue;
            back.set("Kol", l.out);
            back.set("Sum", l.out * 50);
            back.set("Id", l.row);
            back.execute(tx);
        }
        tx.commit();
    }

    // Puts back the zeros the setup wrote. Without this the next raw round would subtract the old
    // KolOutSeb and find the first ten receipts of each item empty.
    void reset() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        att.executeImmediate(tx, "DELETE FROM CalcSum0");
        att.executeImmediate(tx, "UPDATE Doc SET KolOutSeb = 0, SumOut = 0, CenaSeb = 0, SummaSeb = 0");
        tx.commit();
    }
};

// Built on the first call and kept until the program ends, so a run filtered to the other
// benchmark does not spend time filling this database.
CostPriceBench& costPriceBench() {
    static std::unique_ptr<CostPriceBench> b = std::make_unique<CostPriceBench>();
    return *b;
}

void CostPriceRunVsPreparedStatements(benchmark::State& state) {
    CostPriceBench& b = costPriceBench();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(CostPriceRunVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Our run's time per sale row over 100,000 and over 1,000,000 sale rows (ten
// times the goods, the same documents), each on a database of its own: what
// a row costs should not grow with the rows the run has already matched.
// The ratio printed is the time per row at 1M over that at 100k.
void CostPricePerSaleRowAt100kAnd1M(benchmark::State& state) {
    double perRow[2] = {0, 0};
    for (auto _ : state) {
        int k = 0;
        // The database of each size is built before the clock starts and destroyed before the next
        // one is built. ours() runs once on each, so no reset is needed.
        for (const int goods : {kGoods, kGoods * 10}) {
            CostPriceBench b(goods);
            const auto started = std::chrono::steady_clock::now();
            b.ours();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            perRow[k++] = seconds * 1e6 / (double(goods) * kSales);
        }
    }
    state.counters["us_per_row_100k"] = perRow[0];
    state.counters["us_per_row_1M"] = perRow[1];
    state.counters["ratio"] = perRow[0] > 0 ? perRow[1] / perRow[0] : 0;
}
// The single iteration is fixed because each further one would build and fill both databases
// again.
BENCHMARK(CostPricePerSaleRowAt100kAnd1M)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
