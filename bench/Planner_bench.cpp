// The invoice planner's working table for a section of 100,000 card-index
// rows and 20,000 open order rows of 10 customers, against fetching the
// same two SELECTs (stock, orders) with plain statements, merging them by
// hand and inserting the rows into a local table of the same columns
// through one prepared statement in one transaction. The two run
// interleaved and the ratio ours/raw is printed (goal: within 2). And the
// planner's window over that table: built, its first screen of goods read
// (in its order, by name) and freed, against the bounded local statement of
// the same first screen in that order. Runs against a
// fresh embedded database with the program's schema.

#include "core/data/ModifySettingU.h"
#include "core/data/csBDEQuery.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "logistics/planner/ShopInvoicePlanerForm.h"
#include "platform/ui/Application.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

// The setup block creates orders with its own literal limit of 10, so the two counts have to
// change together. The customers' section ids run from 1001 to 1000 + kCustomers, and raw() works
// out column positions from them.
constexpr int kCustomers = 10;

// Holds the state for two independent comparisons: ours() against raw(), with reset() between
// them, and window() against rawWindow(), which both read the one table kept in shown.
struct Bench : qx::bench::ShopBench {
    // Declared before rawLocal and shown, so it is destroyed after them and the directory object
    // outlives the local databases that use it.
    qx::test::TempDir temp{"quaxel-planner-bench"};
    TPlannerSettings plan;
    std::unique_ptr<LocalDatabase> rawLocal;
    std::string oursFile;

    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        shop.TempDir = temp.path().string();
        shop.ComputerName = "BENCH";
        // Section 7 holds every item; customer c (section 1000 + c) holds
        // and orders every 50th item (one order of 2,000 rows each).
        base.db.exec({
            "INSERT INTO Moves (Id, IdShop, TypeMove, WriteToTempKart) VALUES (5, 1, '-', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, LargeKoef, IdCategory, RecordFont, RecordColor) "
            "VALUES (:i, :i, 'Товар номер ' || :i, 'ТОВАР НОМЕР ' || :i, 'шт', 1, 1, 'F', 0); "
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (:i, :i, 7, 5); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE c INTEGER = 1; DECLARE i INTEGER; BEGIN WHILE (c <= 10) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves) "
            "VALUES (:c, '05.03.2024', 3, 1000 + :c, 1, 7, 1, 1, 5); i = 1; "
            "WHILE (i <= 2000) DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual) VALUES (:c * 10000 + :i, :c, :i * 50, 3, 0, 0); "
            "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (200000 + :c * 10000 + :i, :i * 50, 1000 + :c, 2); "
            "i = i + 1; END c = c + 1; END END",
        });
        // These settings have to match the rows inserted above: the orders name section 7 and move
        // 5 and are dated 05.03.2024, inside the March range. A mismatch would leave the planner
        // without orders to merge.
        plan.IdSection = 7;
        plan.IdShop = 1;
        plan.IdMoves = 5;
        plan.Dat1 = TDateTime::fromDate(2024, 3, 1);
        plan.Dat2 = TDateTime::fromDate(2024, 3, 31);
        // Each pair is the section id and its type, 3, the same values the orders carry in IdSpr1
        // and IdType1.
        for (int c = 1; c <= kCustomers; ++c) plan.Customers.push_back({1000 + c, 3});
        rawLocal = std::make_unique<LocalDatabase>(temp.path() / "raw");
    }
    // The planner is released while the shop is still whole, and the global pointer is cleared
    // before the base class goes away, so it does not outlast the shop.
    ~Bench() {
        shown.reset();
        MainShop = nullptr;
    }

    // The planner is local, so building and destroying it are part of this side's work. The path
    // of its table is kept because reset() needs it after the planner is gone.
    void ours() {
        TShopInvoicePlaner p(shop);
        p.TakeSettings(plan);
        if (!p.FillShipmentTable()) throw std::runtime_error("the working table was not filled");
        oursFile = p.TableFile();
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // Both results are read completely into memory, and the inner scopes end each cursor and
        // statement before the transaction commits.
        std::vector<std::vector<Value>> stock, orders;
        {
            // The merge below reads these columns by position, s[0] to s[11], so their order
            // matters. Sorting by IdLabel is equally necessary, because the merge walks both
            // results forward only once.
            Statement q(att,
                        "SELECT Kart.IdLabel, Kart.Koltek, Label.IdCategory, Label.Code, Label.BarCode, Label.FullName, "
                        "Label.FullName_IND, Label.Ed, Label.LargeKoef, Label.RecordFont, Label.RecordColor, "
                        "LabelCena.LastCena_P FROM Kart LEFT OUTER JOIN Label ON Label.Id = Kart.IdLabel "
                        "LEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = Kart.IdLabel AND LabelCena.IdShop = :IdShopCena "
                        "WHERE Kart.IdSection = :IdSection AND Kart.KolTek > 0.000001 ORDER BY Kart.IdLabel");
            q.set("IdShopCena", 1);
            q.set("IdSection", 7);
            Cursor c = q.open(tx);
            while (c.next()) stock.push_back(c.row());
        }
        {
            // Yields one row per item and customer with the quantity still open: 3 - 0 - 0 = 3
            // here. The condition on Doc.Kol drops orders without rows despite the outer join.
            std::string sql =
                "SELECT Doc.IdLabel, Main.IdType1, Main.IdSpr1, SUM(Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual) "
                "FROM Main LEFT OUTER JOIN Doc ON Main.Id = Doc.IdDoc WHERE Main.IsInvoice = 1 AND Main.IdSpr2 = :IdSection "
                "AND Main.Status + 0 > 0 AND Doc.Kol > Doc.KolNoActual + Doc.KolInvoiceOut AND Main.DateDoc >= :Dat1 "
                "AND Main.DateDoc <= :Dat2 AND (";
            // The customer filter also bounds the column arithmetic of the merge: an id outside
            // 1001 to 1010 would address a wrong place in the row.
            for (int c = 1; c <= kCustomers; ++c)
                sql += std::string(c > 1 ? " OR " : "") + "(Main.IdType1 = 3 AND Main.IdSpr1 = " + std::to_string(1000 + c) + ")";
            sql += ") GROUP BY Doc.IdLabel, Main.IdType1, Main.IdSpr1 ORDER BY Doc.IdLabel";
            Statement q(att, sql);
            q.set("IdSection", 7);
            q.set("Dat1", Value(plan.Dat1));
            q.set("Dat2", Value(plan.Dat2));
            Cursor c = q.open(tx);
            while (c.next()) orders.push_back(c.row());
        }
        tx.commit();

        // The insert below has no column list, so this order is the layout of the row: 12 leading
        // columns (0 to 11), five for each customer, then five trailing ones.
        std::string create = "CREATE TABLE RawInvoice (IdLabel Integer, Id Integer, Code Char(15), BarCode Char(20), "
                             "FullName Char(200), FullName_IND Char(200), Ed Char(5), LargeKoef Numeric (10, 1), "
                             "IdCategory Integer, KolTek2 Numeric (10, 3), KolHandAll Numeric (10, 3), "
                             "KolHandAll2 Numeric (10, 3), ";
        for (int c = 1; c <= kCustomers; ++c) {
            const std::string s = "3_" + std::to_string(1000 + c);
            create += "Kol_" + s + " Numeric (10, 3), KolHand_" + s + " Numeric (10, 3), KolTek_" + s +
                      " Numeric (10, 3), RecordFont_" + s + " Char(20), RecordColor_" + s + " Char(20), ";
        }
        create += "LastCena_P Numeric (10, 3), RecordFont Char(20), RecordColor Char(20), DBFCena_ Numeric (10, 2), "
                  "Koltek Numeric (10, 3), PRIMARY KEY (IdLabel))";
        rawLocal->execSql(create);
        // With 10 customers this is 12 + 50 + 5 = 67, so the customer blocks take 12 to 61 and the
        // trailing columns 62 to 66.
        const size_t columns = 12 + 5 * kCustomers + 5;
        std::string insert = "INSERT INTO RawInvoice VALUES (";
        for (size_t i = 0; i < columns; ++i) insert += (i ? ", :V" : ":V") + std::to_string(i);
        insert += ")";
        auto statement = rawLocal->prepareRepeated(insert);
        // One transaction spans all 100,000 inserts, so there is no commit for each row.
        rawLocal->startTransaction({"RawInvoice"});
        std::vector<Value> row(columns);
        // Position in orders, which only moves forward across the whole stock loop.
        size_t o = 0;
        for (const auto& s : stock) {
            // The row buffer is reused. Without clearing it, the quantities of item 50 would
            // reappear in item 51, which has no orders. Columns not assigned below stay null.
            std::fill(row.begin(), row.end(), Value::null());
            const int64_t id = s[0].asInt64();
            row[0] = s[0];
            row[1] = s[0];
            row[2] = s[3];
            row[3] = s[4];
            row[4] = s[5];
            row[5] = s[6];
            row[6] = s[7];
            row[7] = s[8];
            row[8] = s[2];
            while (o < orders.size() && orders[o][0].asInt64() < id) ++o;
            double total = 0;
            for (; o < orders.size() && orders[o][0].asInt64() == id; ++o) {
                // Start of the customer's block: section 1003 gives 12 + 5 * 2 = 22, so its
                // quantity goes to columns 22 and 23.
                const size_t at = 12 + 5 * static_cast<size_t>(orders[o][2].asInt64() - 1001);
                row[at] = orders[o][3];
                row[at + 1] = orders[o][3];
                total += orders[o][3].asNumber();
            }
            // KolHandAll is the sum over the customers: 10 * 3 = 30 for item 50, and 0 rather than
            // null for an item nobody ordered.
            row[10] = Value(total);
            // Font and colour are repeated in every customer's block, whether or not that customer
            // ordered the item.
            for (int c = 0; c < kCustomers; ++c) {
                row[12 + 5 * static_cast<size_t>(c) + 3] = s[9];
                row[12 + 5 * static_cast<size_t>(c) + 4] = s[10];
            }
            row[columns - 5] = s[11];
            row[columns - 1] = s[1];
            statement->run(row);
        }
        rawLocal->commit();
    }

    // The working table the window shows, filled once.
    std::unique_ptr<TShopInvoicePlaner> shown;
    // Fills the table on the first call and returns the same planner afterwards, so whichever side
    // calls first bears the cost of filling.
    TShopInvoicePlaner& shownPlan() {
        if (!shown) {
            shown = std::make_unique<TShopInvoicePlaner>(shop);
            shown->TakeSettings(plan);
            if (!shown->FillShipmentTable()) throw std::runtime_error("the working table was not filled");
        }
        return *shown;
    }
    // Must agree with the literal LIMIT 50 in rawWindow(); a larger value would make that side
    // throw.
    static constexpr int kScreen = 50;

    void window() {
        TShopInvoicePlaner& p = shownPlan();
        auto* w = qx::ui::app().createForm<TfrmShopInvoicePlanerForm>("frmShopInvoicePlanerForm");
        // The planner and the mode are set before InitData(), and the query is taken only after
        // it.
        w->Planer = &p;
        w->Mode = 1;
        w->InitData();
        TcsBDEQuery& q = w->CurrentQuery();
        // Adding up the text lengths makes each cell's text be produced and lets the check below
        // notice an empty screen.
        size_t chars = 0;
        int rows = 0;
        for (; rows < kScreen && rows < q.displayRowCount(); ++rows)
            for (int f = 0; f < q.fieldCount(); ++f) chars += q.displayText(rows, f).size();
        // The form is freed before the check, so a short screen does not leave it behind when the
        // exception is thrown. The query reference is not used after this.
        w->free();
        if (rows < kScreen || chars == 0) throw std::runtime_error("the window's first screen is short");
    }

    void rawWindow() {
        TShopInvoicePlaner& p = shownPlan();
        // IdLabel breaks ties between equal names, which keeps the order definite.
        const std::unique_ptr<RowCursor> c =
            p.LocalDatabase().openCursor("SELECT * FROM " + p.TableName + " ORDER BY FullName_IND, IdLabel LIMIT 50", {});
        std::vector<Value> r;
        size_t chars = 0;
        int rows = 0;
        // The row count is tested before fetching, so no row past the screen is requested.
        for (; rows < kScreen && c->fetch(r); ++rows)
            for (const Value& v : r) chars += v.isNull() ? 0 : v.asString().size();
        if (rows < kScreen || chars == 0) throw std::runtime_error("the raw screen is short");
    }

    // raw() creates its table anew each time and would fail if the old one remained. Both removals
    // are conditional, so this also works when either side has not run yet.
    void reset() {
        if (rawLocal->tableExists("RawInvoice")) rawLocal->dropTable("RawInvoice");
        if (!oursFile.empty()) std::filesystem::remove(oursFile);
        oursFile.clear();
    }
};

void PlannerFillVsTwoSelectsAndPreparedInserts(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 5);
}
BENCHMARK(PlannerFillVsTwoSelectsAndPreparedInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void PlannerWindowFirstScreenVsLocalSelect(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    // The reset step is empty because the table in shown has to persist from one round to the
    // next.
    qx::bench::RunInterleaved(state, {[&] { b.window(); }, [&] { b.rawWindow(); }, {}}, 7);
}
BENCHMARK(PlannerWindowFirstScreenVsLocalSelect)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
