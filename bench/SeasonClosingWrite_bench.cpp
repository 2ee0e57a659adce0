// The goods balances of a period closing written as documents: 40,000 goods
// lines in 10 sections (headers, rows completed by the document service,
// header totals, the group's cost spread) against prepared INSERTs of the
// same headers and rows in one transaction. The two run interleaved and the
// ratio ours/raw is printed (goal: within 2). Runs against a fresh embedded
// database with the program's schema.

#include "closing/ShopSeasonClosing.h"
#include "core/data/ShopTransaction.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kSections = 10;
constexpr int kLines = 4000;

struct Bench : qx::bench::ShopBench {
    Bench() {
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, IdShopCena, Type_spr, Status) "
            "VALUES (1, 'SKL', 'Склад', 1, 1, 1, 41, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (2, 'OST', 'Остатки', 0, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, CalcNDS) VALUES (1, 'Остаток', '+', 0, 1, 1)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 4000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (:i, :i, 'Товар', 20, 0); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE s INTEGER = 1; BEGIN WHILE (s <= 10) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (:s, 41, :s, 'Секция ' || :s); s = s + 1; END END",
        });
    }

    // The lists the computations leave: per section 4,000 goods items,
    // each group 10 items of 3 at a cost of 10.
    void fill(TShopSeasonClosing& c) {
        c.NewSeasonDate = TDateTime::fromDate(2024, 4, 1);
        c.IdTypeOperRest = 2;
        c.MovesByObject = {{"1", 1}};
        for (int s = 1; s <= kSections; ++s) {
            TSeasonClosingRestItem section{std::to_string(s), {}};
            section.Lines.reserve(kLines);
            for (int l = 1; l <= kLines; ++l) section.Lines.push_back(std::to_string(l) + "=3,10,20");
            c.GoodRestList.push_back(std::move(section));
        }
        for (int l = 1; l <= kLines; ++l) {
            c.GroupRestList.SetString("1_" + std::to_string(l), "30,100");
            c.GroupQuantityList.SetString("1_" + std::to_string(l), "30");
        }
    }

    void ours() {
        TShopSeasonClosing c(shop);
        fill(c);
        std::string error;
        if (!c.WriteGoodQuantity(error)) throw std::runtime_error(error);
    }

    // The same headers and rows by prepared INSERTs.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement head(att, "INSERT INTO Main (Id, DateDoc, Prim, Status, IdMoves, IdType1, IdSpr1, IdType2, Summa, "
                            "CountRow) VALUES (:Id, :D, :P, 1, 1, 1, :S, 2, 0, 0)");
        Statement row(att, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa, CenaSeb, SummaSeb, NDS) "
                           "VALUES (:Id, :IdDoc, :L, 3, 3, 3.3333, 10, 3.3333, 10, 20)");
        Statement total(att, "UPDATE Main SET Summa = (SELECT SUM(Summa) FROM Doc WHERE IdDoc = :Id), CountRow = "
                             "(SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id) WHERE Id = :Id");
        int rowId = 1000000;
        for (int s = 1; s <= kSections; ++s) {
            const int id = 900000 + s;
            head.set("Id", id);
            head.set("D", Value(TDateTime::fromDate(2024, 3, 31)));
            head.set("P", Value(std::string("Закрытие периода на дату: 01.04.2024")));
            head.set("S", s);
            head.execute(tx);
            for (int l = 1; l <= kLines; ++l) {
                row.set("Id", ++rowId);
                row.set("IdDoc", id);
                row.set("L", l);
                row.execute(tx);
            }
            total.set("Id", id);
            total.execute(tx);
        }
        tx.commit();
    }

    void reset() { base.db.exec({"DELETE FROM Doc", "DELETE FROM DocAction", "DELETE FROM Main"}); }
};

void GoodsBalanceDocumentsVsPreparedInserts(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(GoodsBalanceDocumentsVsPreparedInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
