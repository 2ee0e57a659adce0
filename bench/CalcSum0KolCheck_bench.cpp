// The check of the quantities matched by the cost price over 200,000
// document rows (2,000 documents of 100 rows) and 100,000 matching records
// (one for each row of the first 1,000 documents) against its two ordered
// queries run with plain statements and read to their end. The two run
// interleaved and the ratio ours/raw is printed (goal: within 1.5). Runs
// against a fresh embedded database with the program's schema; every row
// agrees, so nothing is asked or written.

#include "costing/CalcSum0KolCheck.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

struct Bench : qx::bench::ShopBench {
    std::filesystem::path logDir = std::filesystem::temp_directory_path() / "quaxel_calcsum0kol_bench";

    Bench() {
        std::filesystem::create_directories(logDir);
        shop.LogDir = logDir.string() + "/";
        // Documents 1..2,000 with rows d*1000+1 .. d*1000+100; the rows of
        // documents 1..1,000 consumed 2 each, as their records say.
        base.db.exec({
            "EXECUTE BLOCK AS DECLARE d INTEGER = 1; DECLARE i INTEGER; BEGIN WHILE (d <= 2000) DO BEGIN "
            "INSERT INTO Main (Id, NDoc, DateDoc, Status, IsInvoice, Summa) VALUES (:d, :d, '01.03.2024', 1, 0, 0); "
            "i = 1; WHILE (i <= 100) DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolOutSeb) VALUES (:d * 1000 + :i, :d, :i, 10, "
            "IIF(:d <= 1000, 2, 0)); i = i + 1; END d = d + 1; END END",
            "EXECUTE BLOCK AS DECLARE d INTEGER = 1; DECLARE i INTEGER; BEGIN WHILE (d <= 1000) DO BEGIN "
            "i = 1; WHILE (i <= 100) DO BEGIN "
            "INSERT INTO CalcSum0 (Id, IdLabel, IdDocIn, IdRowIn, IdDocOut, IdRowOut, Kol, IdShop) VALUES "
            "((:d - 1) * 100 + :i, :i, :d, :d * 1000 + :i, 3000, 0, 2, 1); i = i + 1; END d = d + 1; END END",
        });
    }
    ~Bench() { std::filesystem::remove_all(logDir); }

    void ours() {
        TDiagnosticProtocol p;
        const TCalcSum0KolCheckResult r = ReCalcSum0Kol(shop, {.AutoCorrect = true, .Unattended = true}, p);
        if (!r.Ok || r.Found != 0 || r.Rows != 200000) throw std::runtime_error("unexpected result " + r.Error);
        std::filesystem::remove(p.File);
    }

    // The same two queries, each read to its end.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        size_t rows = 0;
        for (const char* sql : {"SELECT IdDocIn, IdRowIn, SUM(Kol) AS K FROM CalcSum0 WHERE IdDocIn IS NOT NULL AND "
                                "IdRowIn IS NOT NULL GROUP BY IdDocIn, IdRowIn ORDER BY IdDocIn, IdRowIn",
                                "SELECT IdDoc, Id, KolOutSeb FROM Doc ORDER BY IdDoc, Id"}) {
            Statement q(att, sql);
            Cursor c = q.open(tx);
            while (c.next()) ++rows;
        }
        tx.commit();
        if (rows != 300000) throw std::runtime_error("unexpected rows " + std::to_string(rows));
    }
};

void CalcSum0KolCheckVsItsTwoQueries(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 3);
}
BENCHMARK(CalcSum0KolCheckVsItsTwoQueries)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
