// The check of the paid sums over 100,000 documents (half of them payments)
// and 50,000 payment links against its three queries run with plain
// statements and read to their end. The two run interleaved and the ratio
// ours/raw is printed (goal: within 1.5). Runs against a fresh embedded
// database with the program's schema; every sum agrees, so nothing is asked
// or written.

#include "payments/PaidSumsCheck.h"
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
    std::filesystem::path logDir = std::filesystem::temp_directory_path() / "quaxel_paid_sums_bench";
    TDateTime from = TDateTime::fromDate(2024, 1, 1), to = TDateTime::fromDate(2024, 12, 31);

    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        std::filesystem::create_directories(logDir);
        shop.LogDir = logDir.string() + "/";
        // Documents 1..100,000 over the year; every even one a posted payment
        // of 10.00 to the odd one before it.
        base.db.exec({
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, "
            "SummaOpl, SummaToOpl1, SummaToOpl2, NameType1, NameSpr1) VALUES (:i, :i, "
            "CAST('01.01.2024' AS TIMESTAMP) + MOD(:i, 365), 4, 40, 5, 50, 1, 0, 10, IIF(MOD(:i, 2) = 1, 10, 0), 0, "
            "IIF(MOD(:i, 2) = 0, 10, 0), 'Покупатели', 'Покупатель'); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 2; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, TypeKontragent, IsInvoice) VALUES (:i, :i, :i - 1, 10, "
            "2, 0); i = i + 2; END END",
        });
    }
    ~Bench() {
        MainShop = nullptr;
        std::filesystem::remove_all(logDir);
    }

    void ours() {
        TDiagnosticProtocol p;
        const TPaidSumsCheckResult r =
            CheckSumOpl(shop, {.AutoCorrect = true, .Unattended = true, .DateFrom = from, .DateTo = to}, p);
        if (r.Found() != 0 || r.Documents != 100000) throw std::runtime_error("unexpected result");
        std::filesystem::remove(p.File);
    }

    // The same three queries, each read to its end.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        size_t rows = 0;
        for (const char* sql :
             {"select M_Doc.Id as IdDoc, SUM(P.Summa) AS S from (Main M_Doc left outer join PlatByDoc P on P.IdDoc = "
              "M_Doc.Id) left outer join Main M_Plat on P.IdPlat = M_Plat.Id where M_Doc.DateDoc >= :Dat1 and "
              "M_Doc.DateDoc <= :Dat2 and M_Plat.Status+0 > 0 AND P.IsInvoice = M_Doc.IsInvoice group by M_Doc.Id "
              "order by M_Doc.Id",
              "select M_Plat.Id as IdPlat, P.TypeKontragent, SUM(P.Summa) AS S from (Main M_Plat left outer join "
              "PlatByDoc P on P.IdPlat = M_Plat.Id) left outer join Main M_Doc on P.IdDoc = M_Doc.Id where "
              "M_Plat.DateDoc >= :Dat1 and M_Plat.DateDoc <= :Dat2 and M_Plat.Status+0 > 0 AND M_Doc.IsInvoice+0 = 0 "
              "AND M_Doc.Status+0 > 0 AND P.IsInvoice+0 = 0 group by M_Plat.Id, P.TypeKontragent order by M_Plat.Id, "
              "P.TypeKontragent",
              "SELECT * FROM main WHERE Main.datedoc >= :Dat1 AND Main.datedoc <= :Dat2 ORDER BY Main.Id"}) {
            Statement q(att, sql);
            q.set("Dat1", Value(from));
            q.set("Dat2", Value(to));
            Cursor c = q.open(tx);
            while (c.next()) ++rows;
        }
        tx.commit();
        if (rows != 200000) throw std::runtime_error("unexpected rows " + std::to_string(rows));
    }
};

void PaidSumsCheckVsItsThreeQueries(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 3);
}
BENCHMARK(PaidSumsCheckVsItsThreeQueries)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
