// A buyer's payment spread over 10,000 open documents of the buyer: the
// allocation window opened (its rows read into the working table, shown,
// cancelled) against one SELECT of the same documents read to its end; the
// window's Ctrl+A and OK (the links written) against one SELECT and prepared
// writes of the same links and paid sums; and the automatic allocation
// against the same raw writes. Each pair runs interleaved and prints the
// ratio ours/raw. Runs against a fresh embedded database with the
// program's schema.

#include "core/data/csDialog.h"
#include "payments/DocByPlat.h"
#include "payments/PlatByDoc.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/value/Keys.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

constexpr int kDocuments = 10000;
constexpr int kPayment = 100000;

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    qx::test::TempDir temp{"quaxel-payment-alloc-bench"};

    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        qx::ui::app().setMode(qx::ui::InteractionMode::Scripted);
        SetMessageHandler([](const MessageRequest&) { return 1; });
        shop.TempDir = temp.path().string() + "/";
        shop.UseInvoice = false;
        // Documents 1..10,000 of the buyer (side 1) of 10.00 each, posted;
        // the buyer's payment into the bank (side 2) covers them all.
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, TypeKontrAgent) VALUES (4, 'POK', 'Покупатели', 0, 2)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Покупатель')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (50, 5, '50', 'Счет в банке')",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(kDocuments) +
                ") DO BEGIN "
                "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
                "Summa, IsInvoice, CountRow, NameType1, NameSpr1) VALUES (:i, :i, "
                "CAST('01.01.2024' AS DATE) + MOD(:i, 60), 4, 40, 5, 50, 0, '-', 1, 10, 0, 0, 'Покупатели', "
                "'Покупатель'); i = i + 1; END END",
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "IsInvoice, CountRow, NameType1, NameSpr1) VALUES (" +
                std::to_string(kPayment) +
                ", 'П', '06.03.2024', 5, 50, 4, 40, 0, '-', 1, " + std::to_string(kDocuments * 10) +
                ", 0, 0, 'Расчетный счет', 'Счет в банке')",
        });
    }
    ~Bench() {
        MainShop = nullptr;
        shop.User = nullptr;
    }

    TShopPlatByDoc& pay() { return shop.Service<TShopPlatByDoc>(); }

    // Ours: the window opened over the documents and closed as it is (no
    // link changes); Spread: Ctrl+A and OK.
    void window(bool Spread) {
        int rows = 0;
        qx::ui::app().responder().whenShown("frmDocByPlat").action([&](qx::ui::Form& f) {
            auto& w = dynamic_cast<TfrmDocByPlat&>(f);
            rows = w.dat.dataSet() ? w.dat.dataSet()->recordCount() : 0;
            f.setActiveControl(w.grd);
            if (Spread) {
                w.pressKey('A', qx::ui::shift::Ctrl);
                w.BtnOk1->click();
            } else {
                w.BtnCancel1->click();
            }
        });
        const bool done = pay().AllocatePayment(kPayment, false);
        qx::ui::app().responder().clear();
        if (rows != kDocuments) throw std::runtime_error("the window showed " + std::to_string(rows) + " rows");
        if (Spread && (!done || linkCount() != kDocuments))
            throw std::runtime_error("the window wrote " + std::to_string(linkCount()) + " links: " + pay().LastError);
    }

    void automatic() {
        std::string error;
        if (!pay().AutoAllocatePayment(kPayment, 2, error) || linkCount() != kDocuments)
            throw std::runtime_error("the automatic allocation: " + error);
    }

    int64_t linkCount() {
        Transaction tx(base.db.attachment(), {.readOnly = true});
        return selectValue(base.db.attachment(), tx, "SELECT COUNT(*) FROM PlatByDoc", {}).asInt64();
    }

    static constexpr const char* kOpenDocuments =
        "SELECT m.Id, m.NDoc, m.DateDoc, m.SrokOpl, m.IdType1, m.IdSpr1, m.IdType2, m.IdSpr2, m.Status, m.Summa, "
        "m.SummaOpl, m.SummaBack, m.SummaV, m.SummaOplV, m.SummaBackV, m.Prim, m.N_SF, m.NameType1, m.NameSpr1, "
        "m.NameType2, m.NameSpr2, (SELECT SUM(l.Summa) FROM PlatByDoc l WHERE l.IdDoc = m.Id AND l.IdPlat = :IdPlat) "
        "AS Link FROM Main m WHERE m.IdType1 = 4 AND m.IdSpr1 = 40 AND m.Status > 0 AND m.IsInvoice = 0 AND "
        "m.Summa - COALESCE(m.SummaOpl, 0) - COALESCE(m.SummaBack, 0) > 0 ORDER BY m.DateDoc, m.Id";

    // Raw: the documents read to their end.
    void rawRead() {
        Attachment& att = base.db.attachment();
        Transaction tx(att, {.readOnly = true});
        Statement q(att, kOpenDocuments);
        q.set("IdPlat", kPayment);
        Cursor c = q.open(tx);
        int rows = 0;
        while (c.next()) ++rows;
        if (rows != kDocuments) throw std::runtime_error("raw rows " + std::to_string(rows));
    }

    // Raw: the documents read, then each one's link and paid sum written by
    // prepared statements, and the payment's allocated sum, in one change.
    void rawWrite() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        std::vector<std::pair<int, double>> docs;
        {
            Statement q(att, kOpenDocuments);
            q.set("IdPlat", kPayment);
            Cursor c = q.open(tx);
            while (c.next()) docs.emplace_back(static_cast<int>(c.row()[0].asInt64()), c.row()[9].asDouble());
        }
        Statement id(att, "SELECT GEN_ID(PlatByDoc, 1) FROM RDB$DATABASE");
        Statement link(att, "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, TypeKontragent, IsInvoice) "
                            "VALUES (:Id, :IdPlat, :IdDoc, :Summa, 2, 0)");
        Statement paid(att, "UPDATE Main SET SummaOpl = COALESCE(SummaOpl, 0) + :Summa WHERE Id = :Id");
        double total = 0;
        for (const auto& [doc, summa] : docs) {
            Cursor c = id.open(tx);
            c.next();
            link.set("Id", c.row()[0]);
            link.set("IdPlat", kPayment);
            link.set("IdDoc", doc);
            link.set("Summa", summa);
            link.execute(tx);
            paid.set("Summa", summa);
            paid.set("Id", doc);
            paid.execute(tx);
            total += summa;
        }
        Statement given(att, "UPDATE Main SET SummaToOpl2 = :Summa WHERE Id = :Id");
        given.set("Summa", total);
        given.set("Id", kPayment);
        given.execute(tx);
        tx.commit();
    }

    // Every link gone and every sum back as it was.
    void reset() {
        base.db.exec({"DELETE FROM PlatByDoc",
                      "UPDATE Main SET SummaOpl = 0, SummaOplV = 0, SummaToOpl1 = 0, SummaToOpl2 = 0"});
    }
};

void AllocationWindowOpenedVsOneSelect(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.window(false); }, [&] { b.rawRead(); }, {}}, 3);
}
BENCHMARK(AllocationWindowOpenedVsOneSelect)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void AllocationWindowSpreadAndSavedVsPreparedWrites(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.window(true); }, [&] { b.rawWrite(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(AllocationWindowSpreadAndSavedVsPreparedWrites)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void AutomaticAllocationVsPreparedWrites(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.automatic(); }, [&] { b.rawWrite(); }, [&] { b.reset(); }}, 3);
}
BENCHMARK(AutomaticAllocationVsPreparedWrites)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
