// Posting a 1,000-row receipt through TShopDoc::ChangeStatus against the
// same writes done with plain prepared statements in one transaction: the
// rows read, the stock of each row, the saldo of both sides and the status.
// The two run interleaved and the ratio ours/raw is printed. Each round is
// followed, untimed, by un-posting the document again. Runs against a fresh
// embedded database with the program's schema.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "documents/ShopDoc.h"
#include "platform/db/Firebird.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

// Swings one receipt between un-posted and posted. change() and raw() both take it from un-posted
// to posted, and the third function given to RunInterleaved un-posts it again by calling change()
// once more. raw() must therefore leave the status, stock and saldo that un-posting expects to
// take back, or the figures would drift from round to round.
constexpr int kRows = 1000;
// Must equal the Id that the SQL below gives the row in Main and the IdDoc of its rows, where it
// is written as a literal.
constexpr int kIdDoc = 1;

struct Bench : qx::bench::ShopBench {
    Moves move;

    Bench() {
        // The figures hang together: 1,000 rows with a Summa of 10 make the header's 10000. Stock
        // starts at 5 and each row brings 2, so a posted document leaves 7.
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 1, '30', 'Поставщик')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Приход', '+', 0)",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow) VALUES (1, '01.03.2024', 1, 10, 3, 30, 2, '+', 0, 10000, 0, 0, 1000)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (:i, :i, 'Товар ' || :i, 0); "
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:i, :i, 10, 0, 5); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:i, 1, :i, 2, 10); "
            "i = i + 1; END END",
        });
        shop.ReadMoves(2, move);
    }

    // The arguments do not say which way to go: the same call posts an un-posted document and
    // un-posts a posted one, so it serves as both the timed work and the undo.
    void change() {
        std::string error;
        ShopDocOf(shop).ChangeStatus(kIdDoc, 0, move, "", error, true);
        if (!error.empty()) throw std::runtime_error(error);
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // Setting the status to 1 makes the change() that follows un-post the document instead of
        // posting it a second time.
        Statement status(att, "UPDATE Main SET Status = 1 WHERE Id = :Id AND Status = 0");
        status.set("Id", kIdDoc);
        status.execute(tx);
        Statement rows(att, "SELECT IdLabel, Kol FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id");
        rows.set("IdDoc", kIdDoc);
        std::vector<std::pair<int64_t, double>> lines;
        {
            // The block ends the cursor's life before the first stock update.
            Cursor c = rows.open(tx);
            while (c.next()) {
                const std::vector<Value> r = c.row();
                lines.push_back({r[0].asInt64(), r[1].asDouble()});
            }
        }
        Statement stock(att, "UPDATE Kart SET KolTek = KolTek + :Kol WHERE IdLabel = :IdLabel AND IdSection = :IdSection");
        for (const auto& [idLabel, kol] : lines) {
            stock.set("Kol", kol);
            stock.set("IdLabel", idLabel);
            stock.set("IdSection", 10);
            stock.execute(tx);
        }
        Statement saldo(att, "UPDATE CommonSpr SET CurrentSaldo = CurrentSaldo + :Summa, "
                             "CurrentSaldoV = CurrentSaldoV + :SummaV WHERE Id = :IdSpr");
        for (auto [idSpr, sign] : {std::pair{10, 1}, std::pair{30, -1}}) {
            // Raw currency units are ten-thousandths, so 10000 * 10000 is the document's
            // 10000.0000, added to the warehouse (10) and taken from the supplier (30).
            saldo.set("Summa", Currency::fromRaw(sign * 10000LL * 10000));
            saldo.set("SummaV", Currency::fromRaw(0));
            saldo.set("IdSpr", idSpr);
            saldo.execute(tx);
        }
        tx.commit();
    }
};

void PostingVsPreparedStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.change(); }, [&] { b.raw(); }, [&] { b.change(); }}, 15);
}
BENCHMARK(PostingVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
