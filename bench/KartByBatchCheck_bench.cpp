// The stock check of the parallel card index over 20,000 batch cards in five
// sections (scheme by section) against the same four grouped queries per
// section run with plain statements and merged by hand. The two run
// interleaved and the ratio ours/raw is printed (goal: within 1.5). Runs
// against a fresh embedded database with the program's schema.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "platform/db/Firebird.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

// Fixture holding one filled database for both paths. The constructor plants data in which every
// card agrees, so ours() and raw() both treat a single mismatch as a failed run and throw.
struct Bench : qx::bench::ShopBench {
    std::filesystem::path logDir = std::filesystem::temp_directory_path() / "quaxel_batch_check_bench";

    // Cards whose number divides by 4 get KolTek 3 and one posted receipt row of 3 in each
    // section; the others get 0 and no movement. That makes 100,000 KartByBatch rows and 25,000
    // DocByBatch rows. Their Ids are i * 10 + s, unique because s stays below 10: card 4 in
    // section 2 gets 42.
    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        std::filesystem::create_directories(logDir);
        shop.LogDir = logDir.string() + "/";
        // Five sections of one store; 20,000 cards, each in stock in every
        // section; one posted receipt per section over every 4th card.
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (1, 'SKL', 'Склад', 1, 1, 41)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "EXECUTE BLOCK AS DECLARE s INTEGER = 1; BEGIN WHILE (s <= 5) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (:s, 41, :s, 'Секция ' || :s); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, TypeMove, Status, IsInvoice) "
            "VALUES (:s, '01.03.2024', 1, :s, 3, 99, '+', 1, 0); s = s + 1; END END",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (1, '1', 'Товар', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; DECLARE s INTEGER; BEGIN WHILE (i <= 20000) DO BEGIN "
            "INSERT INTO LabelByBatch (Id, IdLabel, Status) VALUES (:i, 1, 0); s = 1; "
            "WHILE (s <= 5) DO BEGIN "
            "INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, Kol0, KolTek, KolInvoice) "
            "VALUES (:i * 10 + :s, :i, :s, 1, 1, 0, IIF(MOD(:i, 4) = 0, 3, 0), 0); "
            "IF (MOD(:i, 4) = 0) THEN INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdLabelByBatch, IdLabel, Kol, "
            "IsDocIn, IdShop, IdSection) VALUES (:i * 10 + :s, :s, :i, :i, 1, 3, 1, 1, :s); "
            "s = s + 1; END i = i + 1; END END",
        });
        settings.ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку");
        TShopKartByBatch& batches = shop.Service<TShopKartByBatch>();
        // Set on the service that ours() later takes from the same shop, so both values must be in
        // place before the first run.
        batches.UseKartByBatch = true;
        batches.KartByBatchScheme = 1;
    }
    // This body runs before the ShopBench base is destroyed, so the global pointer is cleared
    // while the shop still exists. Removing the whole directory also takes files left by a run
    // that threw before its own cleanup.
    ~Bench() {
        MainShop = nullptr;
        std::filesystem::remove_all(logDir);
    }

    void ours() {
        std::string file;
        const TShopKartByBatch::TCheckResult r = shop.Service<TShopKartByBatch>().CheckKolTek(false, file, true);
        if (!r.Errors.empty()) throw std::runtime_error("unexpected errors");
        // Each run deletes its own file, so repeated runs don't fill the log directory.
        std::filesystem::remove(file);
    }

    // The cards, then per section the stock, incoming and outgoing queries,
    // merged with the cards in one pass.
    void raw() {
        Attachment& att = base.db.attachment();
        // One transaction serves all 16 statements: the card list, then three queries for each of
        // the five sections.
        Transaction tx(att);
        std::vector<int64_t> cards;
        {
            Statement q(att, "SELECT Id FROM LabelByBatch ORDER BY Id");
            Cursor c = q.open(tx);
            while (c.next()) cards.push_back(c.row()[0].asInt64());
        }
        // Runs one query for a section and keys its rows by card. The second column goes into
        // first and the third, if the query has one, into second; NULL counts as 0. The stock
        // query thus yields {Kol0, KolTek}, the sums yield {sum, 0}.
        auto grouped = [&](const std::string& sql, int section) {
            std::map<int64_t, std::pair<double, double>> out;
            Statement q(att, sql);
            q.set("IdSection", section);
            q.set("IdShop", 1);
            Cursor c = q.open(tx);
            while (c.next()) {
                const std::vector<Value> r = c.row();
                // The size is tested before r[2] is touched, since the two sum queries return only
                // two columns. A repeated card would overwrite the earlier row; GROUP BY rules
                // that out for the sums.
                out[r[0].asInt64()] = {r[1].isNull() ? 0.0 : r[1].asDouble(), r.size() > 2 && !r[2].isNull() ? r[2].asDouble() : 0.0};
            }
            return out;
        };
        int errors = 0;
        for (int section = 1; section <= 5; ++section) {
            const auto stock = grouped("SELECT IdLabelByBatch, Kol0, KolTek FROM KartByBatch WHERE IdSection = :IdSection "
                                       "AND IdShop = :IdShop ORDER BY IdLabelByBatch",
                                       section);
            const auto in = grouped("SELECT b.IdLabelByBatch, SUM(b.Kol) FROM Main m JOIN DocByBatch b ON m.Id = b.IdDoc "
                                    "WHERE m.Status > 0 AND m.IsInvoice = 0 AND m.IdSpr1 = :IdSection AND m.IdType1 = 1 "
                                    "AND b.IdSection = :IdSection AND b.IdShop = :IdShop GROUP BY b.IdLabelByBatch",
                                    section);
            // The same sum with the section on side 2 of the document. The planted receipts have
            // type 3 there, so this map comes back empty and outgoing counts as 0.
            const auto out = grouped("SELECT b.IdLabelByBatch, SUM(b.Kol) FROM Main m JOIN DocByBatch b ON m.Id = b.IdDoc "
                                     "WHERE m.Status > 0 AND m.IsInvoice = 0 AND m.IdSpr2 = :IdSection AND m.IdType2 = 1 "
                                     "AND b.IdSection = :IdSection AND b.IdShop = :IdShop GROUP BY b.IdLabelByBatch",
                                     section);
            for (int64_t card : cards) {
                // A card without a row in a map counts as zeros; the maps are const, so find is
                // used instead of operator[].
                auto at = [&](const std::map<int64_t, std::pair<double, double>>& m) {
                    const auto it = m.find(card);
                    return it == m.end() ? std::pair<double, double>{0, 0} : it->second;
                };
                // Both sides are rounded to thousandths the same way, which makes the exact
                // comparison of doubles below valid. Card 4 gives 0 + 3 - 0 = 3 against KolTek 3,
                // card 5 gives 0 against 0.
                const double calculated = std::round((at(stock).first + at(in).first - at(out).first) * 1000) / 1000;
                const double current = std::round(at(stock).second * 1000) / 1000;
                if (calculated != current) ++errors;
            }
        }
        tx.commit();
        if (errors) throw std::runtime_error("unexpected errors");
    }
};

void BatchStockCheckVsGroupedQueries(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    // The third callback, where benchmarks that write put their reset, stays empty: raw() only
    // selects and the planted data gives nothing to correct.
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 5);
}
// One iteration, because RunInterleaved does the repeating itself; otherwise the library would
// choose a count and repeat the whole series. Real time also counts waiting, which CPU time leaves
// out.
BENCHMARK(BatchStockCheckVsGroupedQueries)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
