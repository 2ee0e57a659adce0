// The database check's stock recount ("Проверка текущих остатков в
// картотеке", unattended) over a section of 100,000 goods with 1,000 posted
// receipts and 1,000 posted sales of 100 rows each, against its four queries
// (the goods, the section's cards, the incoming and the outgoing sums) run
// with plain statements, read to their end and merged by hand. The two run
// interleaved and the ratio ours/raw is printed. Runs against a fresh
// embedded database with the program's schema; every card agrees, so nothing
// is corrected.

#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unordered_map>

using namespace qx::db;

namespace {

constexpr int kGoods = 100000;

struct Bench : qx::bench::ShopBench {
    std::filesystem::path logDir = std::filesystem::temp_directory_path() / "quaxel_koltek_check_bench";

    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        std::filesystem::create_directories(logDir);
        shop.LogDir = logDir.string() + "/";
        // Receipt d brings 10 of goods (d-1)*100+1 .. d*100 into section 10,
        // sale d takes 3 of each out again: every card holds 7.
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr) VALUES (1, 'SKL', 'Склад', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(kGoods) +
                ") DO BEGIN "
                "INSERT INTO Label (Id, Code, FullName, Status) VALUES (:i, :i, 'Товар ' || :i, 0); "
                "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:i, :i, 10, 0, 7); "
                "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE d INTEGER = 1; DECLARE i INTEGER; BEGIN WHILE (d <= 1000) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, TypeMove, Status, IsInvoice) "
            "VALUES (:d, '01.03.2024', 1, 10, 3, 30, '+', 1, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, TypeMove, Status, IsInvoice) "
            "VALUES (:d + 1000, '02.03.2024', 3, 30, 1, 10, '-', 1, 0); "
            "i = 1; WHILE (i <= 100) DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (:d * 100 + :i, :d, (:d - 1) * 100 + :i, 10); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (200000 + :d * 100 + :i, :d + 1000, (:d - 1) * 100 + :i, 3); "
            "i = i + 1; END d = d + 1; END END",
        });
    }
    ~Bench() {
        MainShop = nullptr;
        std::filesystem::remove_all(logDir);
    }

    void ours() {
        std::string file;
        shop.Service<TShopKart>().CheckKolTek(false, 0, file, true);
        if (file.empty()) throw std::runtime_error("no protocol");
        std::filesystem::remove(file);
    }

    // The same four queries, each read to its end, merged by goods item.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        std::unordered_map<int64_t, double> kol0, current, in, out;
        auto read = [&](const std::string& sql, std::unordered_map<int64_t, double>* first,
                        std::unordered_map<int64_t, double>* second) {
            Statement q(att, sql);
            if (q.hasParam("IdSection")) q.set("IdSection", Value(10));
            if (q.hasParam("IdTypeSection")) q.set("IdTypeSection", Value(1));
            Cursor c = q.open(tx);
            while (c.next()) {
                const std::vector<Value>& r = c.row();
                if (first) (*first)[r[0].asInt64()] = r[1].isNull() ? 0 : r[1].asDouble();
                if (second) (*second)[r[0].asInt64()] = r[2].isNull() ? 0 : r[2].asDouble();
            }
        };
        std::vector<int64_t> goods;
        {
            Statement q(att, "SELECT Label.Id, Label.Code, LabelCategory.IsService FROM Label LEFT OUTER JOIN "
                             "LabelCategory ON LabelCategory.Id = Label.IdCategory ORDER BY Label.Id");
            Cursor c = q.open(tx);
            while (c.next()) goods.push_back(c.row()[0].asInt64());
        }
        read("SELECT IdLabel, Kol0, KolTek FROM Kart WHERE IdSection = :IdSection", &kol0, &current);
        for (const char* side : {"1", "2"})
            read(std::string("SELECT Doc.IdLabel, SUM(Doc.Kol) FROM Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id "
                             "WHERE Main.IdSpr") +
                     side + " = :IdSection AND Main.IdType" + side +
                     " + 0 = :IdTypeSection AND Main.Status + 0 > 0 AND Main.IsInvoice + 0 = 0 GROUP BY Doc.IdLabel",
                 side[0] == '1' ? &in : &out, nullptr);
        tx.commit();
        int errors = 0;
        for (int64_t id : goods)
            if (std::round((kol0[id] + in[id] - out[id]) * 1000) != std::round(current[id] * 1000)) ++errors;
        if (goods.size() != kGoods || errors != 0) throw std::runtime_error("unexpected raw result");
    }
};

void StockRecountVsItsFourQueries(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 5);
}
BENCHMARK(StockRecountVsItsFourQueries)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
