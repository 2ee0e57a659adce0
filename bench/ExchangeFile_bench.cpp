// The exchange text file of 10,000 documents written and read back as the
// program does it: every header record of the register's query appended to
// the file of the parallel write (its name from the template, its line in
// the exchange text of each field's kind, single-byte text), then the file
// read into the importer's statements (code page, comments and markers).
// Against the raw path: one forward SELECT with each line formatted by hand
// into one buffer written at once, and the file read back line by line.
// The two run interleaved and the ratio ours/raw is printed, with the heap
// each leaves behind. Runs against a fresh embedded database with the
// program's schema.

#include "core/data/csViewQuery.h"
#include "exchange/ImportTextUnit.h"
#include "platform/db/Firebird.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"

#include "HeapBytes.h"
#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>


#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kDocuments = 10000;
constexpr const char* kSelect =
    "SELECT Id, NDoc, DateDoc, IdMoves, TypeMove, Status, Summa, CountRow FROM Main ORDER BY Id";

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    qx::test::TempDir folder{"quaxel-exchange-bench"};

    Bench() : ShopBench(qx::bench::SetMainShop::No, &user) {
        shop.PathToWriteDocInTXT = folder.path().string() + "/";
        shop.FormulaTXTFileName = "[tablename].txt";
        base.db.exec({
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 10000) DO BEGIN "
            "INSERT INTO Main (Id, NDoc, DateDoc, IdMoves, TypeMove, Status, Summa, CountRow) "
            "VALUES (:i, 'Н-' || :i, DATEADD(MOD(:i, 365) DAY TO CAST('01.01.2024' AS DATE)), 4, '-', 1, "
            ":i * 1.25, MOD(:i, 20) + 1); "
            "i = i + 1; END END",
        });
    }

    std::filesystem::path file() const { return folder.path() / "MAIN.TXT"; }
    std::filesystem::path rawFile() const { return folder.path() / "raw.txt"; }

    static std::string bytesOf(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    void writeAndRead() {
        TcsViewQuery q;
        q.SetSQLConnection(&base.conn);
        q.SetSQL(kSelect);
        q.open();
        for (q.first(); !q.eof(); q.next()) shop.WriteRecordToFile(&q, "MAIN", 0);
        TcsImportFromTextFile import(shop);
        const std::vector<std::string> statements = import.ReadStatements(bytesOf(file()));
        if (statements.size() < kDocuments || statements.front().rfind("<TABLENAME=MAIN;", 0) != 0)
            throw std::runtime_error("the exchange file read back: " + std::to_string(statements.size()));
    }

    void rawWriteAndRead() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement rows(att, kSelect);
        Cursor c = rows.open(tx);
        std::string out;
        while (c.next()) {
            const std::vector<Value> r = c.row();
            out += "<TABLENAME=MAIN;UNIQUEKEY=ID>;MAIN.ID=" + std::to_string(r[0].asInt64()) +
                   ";MAIN.NDOC=" + r[1].asString() + ";MAIN.DATEDOC=" + r[2].asString() +
                   ";MAIN.IDMOVES=" + std::to_string(r[3].asInt64()) + ";MAIN.TYPEMOVE=" + r[4].asString() +
                   ";MAIN.STATUS=" + std::to_string(r[5].asInt64()) + ";MAIN.SUMMA=" + r[6].asString() +
                   ";MAIN.COUNTROW=" + std::to_string(r[7].asInt64()) + ";\r\n";
        }
        tx.commit();
        {
            std::ofstream f(rawFile(), std::ios::binary | std::ios::app);
            f << qx::os::utf8ToCp1251(out);
        }
        std::ifstream in(rawFile(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(qx::os::cp1251ToUtf8(line));
        }
        if (lines.size() < kDocuments) throw std::runtime_error("the raw file read back");
    }

    void reset() {
        std::filesystem::remove(file());
        std::filesystem::remove(rawFile());
    }
};

void TenThousandDocumentsWrittenAndReadBackVsRawFile(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.reset();
    std::vector<double> oursBytes, rawBytes;
    auto measured = [](std::vector<double>& into, auto fn) {
        return [&into, fn] {
            const size_t before = qx::bench::HeapInUse();
            fn();
            into.push_back(double(qx::bench::HeapInUse()) - double(before));
        };
    };
    qx::bench::RunInterleaved(state,
                              {measured(oursBytes, [&] { b.writeAndRead(); }),
                               measured(rawBytes, [&] { b.rawWriteAndRead(); }), [&] { b.reset(); }},
                              5);
    state.counters["ours_heap_kept_bytes"] = qx::bench::median(oursBytes);
    state.counters["raw_heap_kept_bytes"] = qx::bench::median(rawBytes);
}
BENCHMARK(TenThousandDocumentsWrittenAndReadBackVsRawFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
