// "Пересчет цен в прайсе" of two formula columns over 100,000 goods through
// TPriceRecalc against the same prices computed in C++ from one SELECT of
// LabelCena and written (UPDATE LabelCena, INSERT CenaAction) by prepared
// statements in one transaction. The two run interleaved and the ratio
// ours/raw is printed; each round is followed, untimed, by putting the old
// prices back and clearing the price log. Runs against a fresh embedded
// database with the program's schema.

#include "core/data/ModifySettingU.h"
#include "goods/ShopLabel.h"
#include "platform/db/Firebird.h"
#include "prices/PriceRecalc.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

// The SQL text below writes this shop as a literal 3 and the goods count as 100000, so a change to
// either constant must be made there too.
constexpr int kIdShop = 3;
constexpr int kGoods = 100000;

// Both sides work on one database that the constructor seeds once. A run of ours or of raw leaves
// new prices and log rows behind, so reset has to come between runs for each to start from the
// same old prices.
struct PriceRecalcBench : qx::bench::ShopBench {
    std::unique_ptr<TShopLabel> goods;
    std::vector<int> ids;

    PriceRecalcBench() {
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = &shop;
        goods->Init();
        shop.ShopLabel = goods.get();
        // NPrice gives the number of price columns, and each ПРАЙС_n section holds the rounding
        // and formula of one. The formulas must agree with the factors 2 and 1.5 in raw(), or the
        // two sides would compute different prices.
        settings.AddSetting("ПРАЙС", "NPrice", nullptr, skInteger, "2", "");
        settings.AddSetting("ПРАЙС_1", "Round", nullptr, skInteger, "2", "");
        settings.AddSetting("ПРАЙС_2", "Round", nullptr, skInteger, "2", "");
        settings.AddSetting("ПРАЙС_1", "Formula", nullptr, skFormula, "LABELCENA.LASTCENA_P*2", "");
        settings.AddSetting("ПРАЙС_2", "Formula", nullptr, skFormula, "LABELCENA.LASTCENA_P*1.5", "");
        // The columns go in ahead of the rows that fill them, in a call of their own: Firebird
        // accepts a new column in a statement only once the change to the table is committed.
        base.db.exec({
            "ALTER TABLE LabelCena ADD CenaPrice1 NMONEY",
            "ALTER TABLE LabelCena ADD CenaPrice2 NMONEY",
        });
        // LastCena_P runs from 10 to 109 and both old prices are 1. Item 7 has 17, which gives 34
        // and 25.5. The lowest new price is 15, so no new price equals its old one and each item
        // needs two writes.
        base.db.exec({
            "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (3, 'Прайс', 1) MATCHING (Id)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (:i, :i, 'Товар ' || :i, 0); "
            "INSERT INTO LabelCena (IdLabel, IdShop, LastCena_P, CenaPrice1, CenaPrice2) "
            "VALUES (:i, 3, 10 + MOD(:i, 100), 1, 1); "
            "i = i + 1; END END",
        });
        shop.PriceSetting(kIdShop);
        for (int i = 1; i <= kGoods; ++i) ids.push_back(i);
    }

    // The count is checked, 200,000 for two columns, so that a run that skipped goods throws
    // instead of showing a better ratio.
    void ours() {
        TPriceRecalc r(shop, kIdShop);
        if (!r.Prepare() || !r.Run(ids, false)) throw std::runtime_error("recalculation failed: " + r.LastError);
        if (r.Written != 2 * kGoods) throw std::runtime_error("recalculation wrote " + std::to_string(r.Written));
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement select(att, "SELECT IdLabel, LastCena_P, CenaPrice1, CenaPrice2 FROM LabelCena WHERE IdShop = :IdShop");
        select.set("IdShop", kIdShop);
        struct Line {
            int64_t idLabel;
            double last, old[2];
        };
        // The rows are copied out first, and the inner scope ends the cursor before the updates of
        // the same table begin.
        std::vector<Line> lines;
        {
            Cursor c = select.open(tx);
            while (c.next()) {
                const std::vector<Value> r = c.row();
                lines.push_back({r[0].asInt64(), r[1].asDouble(), {r[2].asDouble(), r[3].asDouble()}});
            }
        }
        Statement update1(att, "UPDATE LabelCena SET CenaPrice1 = :P WHERE IdLabel = :IdLabel AND IdShop = :IdShop");
        Statement update2(att, "UPDATE LabelCena SET CenaPrice2 = :P WHERE IdLabel = :IdLabel AND IdShop = :IdShop");
        Statement log(att, "INSERT INTO CenaAction (IdShop, IdLabel, FieldCena, CenaOld, CenaNew, IdUser, IdOwnerBase, "
                           "ComputerName, Prim, DateAction, TimeAction) VALUES (:IdShop, :IdLabel, :FieldCena, "
                           ":CenaOld, :CenaNew, 0, 0, '', :Prim, current_timestamp, current_timestamp)");
        const double factor[2] = {2, 1.5};
        const char* field[2] = {"CENAPRICE1", "CENAPRICE2"};
        const char* prim[2] = {"Пересчет прайса по формуле: LABELCENA.LASTCENA_P*2",
                               "Пересчет прайса по формуле: LABELCENA.LASTCENA_P*1.5"};
        // The first column is finished for the whole list before the second begins. The field name
        // cannot be a parameter, hence one prepared UPDATE per column.
        for (int n = 0; n < 2; ++n)
            for (const Line& l : lines) {
                // Rounds to hundredths: 17 * 1.5 * 100 is 2550, which gives 25.5.
                const double price = std::round(l.last * factor[n] * 100) / 100;
                // An unchanged price gets neither an update nor a log row. Without a reset a
                // second run would take this branch and measure little but the SELECT.
                if (price == l.old[n]) continue;
                Statement& u = n == 0 ? update1 : update2;
                u.set("P", price);
                u.set("IdLabel", l.idLabel);
                u.set("IdShop", kIdShop);
                u.execute(tx);
                log.set("IdShop", kIdShop);
                log.set("IdLabel", l.idLabel);
                log.set("FieldCena", std::string(field[n]));
                log.set("CenaOld", l.old[n]);
                log.set("CenaNew", price);
                log.set("Prim", std::string(prim[n]));
                log.execute(tx);
            }
        tx.commit();
    }

    // Restores the value 1 that the seed gave both columns. The log is emptied without a shop
    // condition, which suits a database that only this benchmark fills.
    void reset() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        att.executeImmediate(tx, "UPDATE LabelCena SET CenaPrice1 = 1, CenaPrice2 = 1 WHERE IdShop = 3");
        att.executeImmediate(tx, "DELETE FROM CenaAction");
        tx.commit();
    }
};

// The database is built on the first call, outside the measured functions, and lives until the
// program ends.
PriceRecalcBench& priceRecalcBench() {
    static std::unique_ptr<PriceRecalcBench> b = std::make_unique<PriceRecalcBench>();
    return *b;
}

void PriceRecalcVsPreparedStatements(benchmark::State& state) {
    PriceRecalcBench& b = priceRecalcBench();
    // The braces hold ours, raw and reset, in that order.
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(PriceRecalcVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
