// Generating the entries of a year of 10,000 sales (two entries each: one
// over the grouped goods rows, one over the header) through
// TcsShopGenOper::GenOper against the raw path: one SELECT of the documents
// with their row sums and prepared INSERTs of the same entries in one
// transaction. The two run interleaved and the ratio ours/raw is printed;
// the entries are deleted, untimed, after each. Runs against a fresh
// embedded database with the program's schema.

#include "bookkeeping/csShopGenOper.h"
#include "core/data/CommonSql.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

// The constructor seeds the base once, then ours() and raw() write entries for the same 10,000
// documents into BuhOper. reset() has to run between them, or the later path would work over a
// table already filled by the earlier one.
struct Bench : qx::bench::ShopBench {
    Bench() {
        // The seed fixes what both paths must produce. Document i is dated MOD(i, 366) days after
        // 01.01.2024, and 2024 is a leap year, so offsets 0 to 365 end exactly on 31.12.2024: i =
        // 365 falls on that last day and i = 366 is back on 1 January. Row ids i * 2 and i * 2 + 1
        // never collide. The rows of 600 and 400 add up to the header's 1000.
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (1, '41', 'Склад', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook) VALUES (2, '62', 'Покупатели', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1, 'Реализация', '-', 0)",
            "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (41, 1, '41', 'Товары', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (62, 1, '62', 'Покупатели', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (90, 1, '90', 'Продажи', 1, 1)",
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1, '41', '62', '01.01.2024', "
            "'31.12.2024')",
            "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
            "VALUES (1, 1, 'Реализация', '62', '90', 'DOC.SUMMA', 2)",
            "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
            "VALUES (2, 1, 'Списание', '90', '41', 'MAIN.SUMMA', 2)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 10000) DO BEGIN "
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, IdMoves, Status, Summa, IsInvoice) "
            "VALUES (:i, :i, DATEADD(MOD(:i, 366) DAY TO CAST('01.01.2024' AS DATE)), 1, 2, 1, 1, 1000, 0); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) VALUES (:i * 2, :i, 0, 1, 600, 20); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, NDS) VALUES (:i * 2 + 1, :i, 0, 1, 400, 20); "
            "i = i + 1; END END",
        });
        // Settings and protocol path are given here, outside the timed part; ours() asks the shop
        // for the service again and sets neither.
        TcsShopGenOper& gen = shop.Service<TcsShopGenOper>();
        gen.ReadSettings(settings);
        gen.ProtocolFileName = (std::filesystem::temp_directory_path() / "GO_bench.prt").string();
    }

    void ours() {
        TcsShopGenOper& gen = shop.Service<TcsShopGenOper>();
        // The names before "=" match the :Dat1 and :Dat2 of the condition below, apart from case.
        // Both ends are inclusive, so the range takes in every seeded document.
        std::vector<std::string> params{"DAT1=01.01.2024", "DAT2=31.12.2024"};
        // A refused run throws, so it cannot pass for a very fast one.
        if (!gen.GenOper("Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ", &params, nullptr))
            throw std::runtime_error("генерация проводок не удалась: " + gen.StopError);
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // The subquery sums each document's rows, 600 + 400 = 1000, in the same pass that reads
        // its header.
        Statement docs(att, "SELECT Main.Id, Main.NDoc, Main.DateDoc, Main.Summa, "
                            "(SELECT SUM(Doc.Summa) FROM Doc WHERE Doc.IdDoc = Main.Id) FROM Main "
                            "WHERE Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ORDER BY Main.DateDoc, Main.Id");
        docs.set("Dat1", Value::date(TDateTime::fromDate(2024, 1, 1), DatePart::Date));
        docs.set("Dat2", Value::date(TDateTime::fromDate(2024, 12, 31), DatePart::Date));
        Statement insert(att, "INSERT INTO BuhOper (Id, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, "
                              "KtAnalitic, Name, Summa, IdBook, IsManual) VALUES (Gen_id(BuhOper,1), :IdMain, :NDoc, "
                              ":DateOper, :DateDoc, :DtSchet, 0, :KtSchet, 0, :Name, :Summa, 1, 0)");
        // The cursor is read while the inserts run in the same transaction, so the commit has to
        // wait until the loop ends.
        Cursor c = docs.open(tx);
        while (c.next()) {
            const std::vector<Value> r = c.row();
            // Indexes follow the SELECT list: r[4] is the row sum, r[3] the header's Summa. The
            // order matters, as the accounts below change by position: the first entry gets 62/90,
            // the second 90/41, as in the seeded Codopa rows.
            const std::pair<const char*, Value> lines[] = {{"Реализация", r[4]}, {"Списание", r[3]}};
            int dt = 62, kt = 90;
            for (const auto& [name, sum] : lines) {
                insert.set("IdMain", r[0]);
                insert.set("NDoc", r[1]);
                insert.set("DateOper", r[2]);
                insert.set("DateDoc", r[2]);
                insert.set("DtSchet", dt);
                insert.set("KtSchet", kt);
                insert.set("Name", std::string(name));
                insert.set("Summa", sum);
                insert.execute(tx);
                dt = 90;
                kt = 41;
            }
        }
        tx.commit();
    }

    void reset() { base.db.exec({"DELETE FROM BuhOper"}); }
};

void GenOperVsPreparedStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    // One warm-up and three measured rounds run each path four times, with reset() untimed after
    // every run.
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(GenOperVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

// This defines main, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
