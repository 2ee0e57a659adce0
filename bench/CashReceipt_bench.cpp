// A receipt of a saved sale of ten rows from the cash desk to the register
// (the ATOL driver's simulator), as the cashier gets it: the payment window
// opens, the cash tendered is typed into it key by key and taken with Ok,
// the rows go to the register, the receipt is paid and closed, and its marks
// and payment are written back to the document. Against the raw path: the
// rows read by one SELECT, the same driver calls made directly, and the marks
// and the payment written by prepared statements in one transaction.
// The two run interleaved and the ratio ours/raw is printed, with the heap
// the receipt leaves behind. Runs against a fresh embedded database with the
// program's schema.

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "equipment/FrmAskChange.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "ui/base/EditCtrl.h"
#include "platform/db/Firebird.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/value/Keys.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"

#include "HeapBytes.h"
#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>


#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;
using namespace qx::devices;

namespace {

constexpr int kRows = 10;
constexpr int kIdDoc = 1;
// Each row: 2 pieces at 12.50; the cashier hands over a round sum.
constexpr const char* kTendered = "300";

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    std::shared_ptr<TcsCash> cash;
    TShop_KKM* kkm = nullptr;
    Moves move;

    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        qx::ui::app().setMode(qx::ui::InteractionMode::Scripted);
        shop.UseKKM = true;
        InstallDocumentService();
        InstallShopKKMRegister();
        if (!CreateSystemAnyTables(shop, false)) throw std::runtime_error("the register's references");
        base.db.exec({
            "DELETE FROM KKM_PAYLIST",
            "INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, IsLetInputMoney, Status) "
            "VALUES (1, '01', 'Наличные', 'Нал', 0, 1, 0)",
            "INSERT INTO Main (Id, Summa, Summa2) VALUES (1, 250, 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 10) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100 + :i, 'A' || :i, 'Товар ' || :i, 0); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, CenaPrice, Cena, Summa, Summa_Nac, NOtdel) "
            "VALUES (10 + :i, 1, 100 + :i, 2, 12.50, 12.50, 25, 0, 1); "
            "i = i + 1; END END",
        });
        RegisterFiscalDriverSimulators();
        DriverRegistry::instance().setSimulatorsAllowed(true);
        cash = std::make_shared<TcsCash>();
        cash->CasherPassword = "1";
        cash->UserHasRight = [](int) { return false; };
        cash->SetKind(3);
        cash->SetPresent(true);
        cash->SetConnected(true);
        kkm = &shop.Service<TShop_KKM>();
        kkm->Cash = cash;
        shop.ShopKKM = kkm;
        move.IsKKM = 1;
        move.KindChekKKM = 1;
        move.KKM_PayList = "1";
        move.KKM_WritePayListByDoc = true;
    }
    ~Bench() {
        DriverRegistry::instance().setSimulatorsAllowed(false);
        MainShop = nullptr;
        shop.User = nullptr;
    }

    FiscalDriverSimulator& driver() { return dynamic_cast<FiscalDriverSimulator&>(*cash->Driver); }

    // The cashier at the payment window: the cash field typed over with the
    // money tendered, Tab, Ok.
    void receipt() {
        qx::ui::app()
            .responder()
            .whenShown("frmAskChange")
            .action([](qx::ui::Form& f) {
                auto& pay = static_cast<TfrmAskChange&>(f);
                f.setActiveControl(pay.Field(0));
                f.pressKey(qx::ui::vk::End);
                for (int i = 0; i < 12; ++i) f.pressKey(qx::ui::vk::Back);
            })
            .type(kTendered)
            .key(qx::ui::vk::Tab)
            .action([](qx::ui::Form& f) { static_cast<TfrmAskChange&>(f).BtnOk->click(); });
        if (!kkm->PrintCheckByDoc(5, kIdDoc, 1, move, true, 0)) throw std::runtime_error("the receipt was not closed");
        if (qx::ui::app().responder().pendingScripts() != 0) throw std::runtime_error("the payment window did not open");
    }

    void put(std::string_view property, const Variant& value) { driver().set(property, value); }
    int call(std::string_view method) {
        std::vector<Variant> args;
        return driver().call(method, args).asIntOr(-1);
    }

    void rawReceipt() {
        Attachment& att = base.db.attachment();
        Transaction read(att);
        Statement rows(att, "SELECT l.FullName, d.Kol, d.CenaPrice, d.NOtdel FROM Doc d JOIN Label l ON l.Id = d.IdLabel "
                            "WHERE d.IdDoc = :IdDoc ORDER BY d.Id");
        rows.set("IdDoc", kIdDoc);
        struct Row {
            std::string name;
            double kol;
            Currency price;
            int department;
        };
        std::vector<Row> lines;
        Cursor c = rows.open(read);
        while (c.next()) {
            const std::vector<Value> r = c.row();
            lines.push_back({r[0].asString(), r[1].asDouble(), r[2].toMoney(), int(r[3].asInt64())});
        }
        read.commit();
        put("Password", Variant(1));
        put("Mode", Variant(1));
        if (call("SetMode") != 0) throw std::runtime_error("raw SetMode");
        put("CheckType", Variant(1));
        if (call("OpenCheck") != 0) throw std::runtime_error("raw OpenCheck");
        for (const Row& r : lines) {
            put("Name", Variant(r.name));
            put("Price", Variant(r.price));
            put("Quantity", Variant(r.kol));
            put("Department", Variant(r.department));
            if (call("Registration") != 0) throw std::runtime_error("raw Registration");
        }
        put("Summ", Variant(*Currency::parse(kTendered)));
        put("TypeClose", Variant(0));
        if (call("CloseCheck") != 0) throw std::runtime_error("raw CloseCheck");
        Transaction write(att);
        Statement marks(att, "UPDATE Main SET IsKKM = 1, DateTime_KKM = CURRENT_TIMESTAMP, KKM_NKKM = :N, KKM_KL = :Kl, "
                             "KKM_Pok = :Pok WHERE Id = :IdDoc");
        marks.set("N", driver().current().Serial);
        marks.set("Kl", std::to_string(driver().current().Session));
        marks.set("Pok", std::to_string(driver().current().CheckNumber));
        marks.set("IdDoc", kIdDoc);
        marks.execute(write);
        Statement paid(att, "INSERT INTO Main_KkmPayList (Id, IdMain, IdPay, Summa) "
                            "VALUES (Gen_Id(Main_KkmPayList, 1), :IdMain, 1, :Summa)");
        paid.set("IdMain", kIdDoc);
        paid.set("Summa", Value(Currency(250)));
        paid.execute(write);
        write.commit();
    }

    // What either path must have done, checked untimed: every row and the
    // close on the register's tape, the document marked as printed. Then the
    // document unprinted again and the register's log emptied.
    void reset() {
        const std::vector<std::string>& tape = driver().Tape;
        if (!tape.empty()) {
            if (tape.size() != kRows + 1 || !tape.back().starts_with("закрыт чек"))
                throw std::runtime_error("the register's tape: " + tape.back());
            const Value marked = SelectOneValue(MainConnectionName, "SELECT IsKKM FROM Main WHERE Id = 1");
            if (marked.isNull() || marked.asInt64() != 1)
                throw std::runtime_error("the document is not marked as printed");
        }
        base.db.exec({"UPDATE Main SET IsKKM = NULL, DateTime_KKM = NULL, KKM_NKKM = NULL, KKM_KL = NULL, KKM_Pok = NULL",
                      "DELETE FROM Main_KkmPayList", "DELETE FROM DocAction"});
        driver().Trace.clear();
        driver().Tape.clear();
    }
};

void ReceiptFromKeysToClosedVsDriverCalls(benchmark::State& state) {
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
                              {measured(oursBytes, [&] { b.receipt(); }), measured(rawBytes, [&] { b.rawReceipt(); }),
                               [&] { b.reset(); }},
                              20);
    state.counters["ours_heap_kept_bytes"] = qx::bench::median(oursBytes);
    state.counters["raw_heap_kept_bytes"] = qx::bench::median(rawBytes);
}
BENCHMARK(ReceiptFromKeysToClosedVsDriverCalls)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
