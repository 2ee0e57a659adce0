// Applying a 10,000-row price-change document to two groups through
// TcsDocPrice::ApplyDoc against the same writes done with plain prepared
// statements in one transaction: the rows read, per row and group the
// UPDATE of the changed column and its CenaAction row, and the status. The
// two run interleaved and the ratio ours/raw is printed; each round is
// followed, untimed, by putting the document back to "approved". Runs
// against a fresh embedded database with the program's schema.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "goods/ShopLabel.h"
#include "platform/db/Firebird.h"
#include "prices/csDocPrice.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

// The seed rows below and reset() write this id as a literal 1, so a change here has to be made
// there too.
constexpr int kIdDoc = 1;

// Owns the goods object, while the shop gets only a plain pointer to it. The constructor builds
// the whole data set once, and the rounds then reuse it.
struct Bench : qx::bench::ShopBench {
    std::unique_ptr<TShopLabel> goods;

    Bench() {
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = &shop;
        goods->Init();
        shop.ShopLabel = goods.get();
        settings.AddSetting("ПРАЙС", "NPrice", nullptr, skInteger, "2", "");
        // Kept apart from the inserts below because Firebird lets a statement use a new column
        // only after the change that adds it has been committed.
        base.db.exec({
            "ALTER TABLE LabelCena ADD CenaPrice1 NMONEY",
            "ALTER TABLE LabelCena ADD CenaPrice2 NMONEY",
            "ALTER TABLE DocPriceRow ADD CenaPrice1 NMONEY",
            "ALTER TABLE DocPriceRow ADD OldCenaPrice1 NMONEY",
            "ALTER TABLE DocPriceRow ADD CenaPrice2 NMONEY",
            "ALTER TABLE DocPriceRow ADD OldCenaPrice2 NMONEY",
        });
        // In every row the first price goes from 10 to 12 and the second stays at 20. With shops 3
        // and 5 in the list, raw() makes 10,000 x 2 = 20,000 price updates and as many CenaAction
        // rows. Both shops need their LabelCena rows here, since an UPDATE without a matching row
        // changes nothing.
        base.db.exec({
            "INSERT INTO DocPrice (Id, NDoc, DateDoc, VidDoc, Status, ListIdShops, IsLockGoods) "
            "VALUES (1, '1', '01.03.2025', 1, 1, ',3,5,', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 10000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (:i, :i, 'Товар ' || :i, 0); "
            "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2) VALUES (:i, 3, 10, 20); "
            "INSERT INTO LabelCena (IdLabel, IdShop, CenaPrice1, CenaPrice2) VALUES (:i, 5, 10, 20); "
            "INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, CenaPrice1, OldCenaPrice1, CenaPrice2, "
            "OldCenaPrice2) VALUES (:i, 1, :i, 12, 10, 20, 20); "
            "i = i + 1; END END",
        });
        shop.PriceSetting(3);
    }

    void ours() {
        TcsDocPrice& docs = shop.Service<TcsDocPrice>();
        // reset() changes the status by plain SQL, past this service object. An id that no
        // document here has is put in first, so that SetIdDoc does not meet kIdDoc as the one
        // already loaded.
        docs.LoadedIdDoc = -1;
        docs.SetIdDoc(kIdDoc);
        // A refused apply stops the run, so its time is not counted as a result.
        if (!docs.ApplyDoc()) throw std::runtime_error(docs.LastError);
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement rows(att, "SELECT IdLabel, CenaPrice1, OldCenaPrice1, CenaPrice2, OldCenaPrice2 FROM DocPriceRow "
                            "WHERE IdDocPrice = :IdDoc ORDER BY Id");
        rows.set("IdDoc", kIdDoc);
        // Index 0 of both arrays belongs to CenaPrice1 and index 1 to CenaPrice2; the loop below
        // picks the statement and the logged field name by the same index.
        struct Line {
            int64_t idLabel;
            Value price[2], old[2];
        };
        std::vector<Line> lines;
        {
            // The rows are read in full and the cursor goes out of scope before the first write.
            Cursor c = rows.open(tx);
            while (c.next()) {
                const std::vector<Value> r = c.row();
                // The SELECT alternates new and old prices, so columns 1 and 3 are the new ones
                // and 2 and 4 the old ones.
                lines.push_back({r[0].asInt64(), {r[1], r[3]}, {r[2], r[4]}});
            }
        }
        // A column name cannot be a parameter, hence one statement per price column, each prepared
        // once and run with new values.
        Statement update1(att, "UPDATE LabelCena SET CenaPrice1 = :P WHERE IdLabel = :IdLabel AND IdShop = :IdShop");
        Statement update2(att, "UPDATE LabelCena SET CenaPrice2 = :P WHERE IdLabel = :IdLabel AND IdShop = :IdShop");
        Statement log(att, "INSERT INTO CenaAction (IdShop, IdLabel, FieldCena, CenaOld, CenaNew, IdUser, IdOwnerBase, "
                           "ComputerName, Prim, DateAction, TimeAction) VALUES (:IdShop, :IdLabel, :FieldCena, "
                           ":CenaOld, :CenaNew, 0, 0, '', 'Распоряжение № 1 от 01.03.2025', current_timestamp, "
                           "current_timestamp)");
        for (const Line& l : lines)
            for (int shopId : {3, 5})
                for (int n = 0; n < 2; ++n) {
                    // Compares the document's own two columns, not the current LabelCena price: 12
                    // against 10 is written and logged, 20 against 20 is skipped.
                    if (l.price[n] == l.old[n]) continue;
                    Statement& u = n == 0 ? update1 : update2;
                    u.set("P", l.price[n]);
                    u.set("IdLabel", l.idLabel);
                    u.set("IdShop", shopId);
                    u.execute(tx);
                    log.set("IdShop", shopId);
                    log.set("IdLabel", l.idLabel);
                    log.set("FieldCena", std::string(n == 0 ? "CENAPRICE1" : "CENAPRICE2"));
                    log.set("CenaOld", l.old[n].asDouble());
                    log.set("CenaNew", l.price[n].asDouble());
                    log.execute(tx);
                }
        // The condition on Status lets only a document at 1 move to 2; at another status the
        // statement matches no row.
        Statement status(att, "UPDATE DocPrice SET Status = 2, DateFactApply = current_timestamp, "
                              "TimeFactApply = current_timestamp, IsLockGoods = 0 WHERE Id = :Id AND Status = 1");
        status.set("Id", kIdDoc);
        status.execute(tx);
        tx.commit();
    }

    // Prices in LabelCena stay at 12. raw() chooses its writes from DocPriceRow, so it does not
    // need the old price back there. Emptying CenaAction keeps the log from growing from round to
    // round.
    void reset() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        att.executeImmediate(tx, "UPDATE DocPrice SET Status = 1 WHERE Id = 1");
        att.executeImmediate(tx, "DELETE FROM CenaAction");
        tx.commit();
    }
};

void ApplyDocVsPreparedStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 5);
}
// One iteration is enough because RunInterleaved does the repeating inside the body.
BENCHMARK(ApplyDocVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
