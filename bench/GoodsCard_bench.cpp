// The goods-selection card's first screen against the hand-written statement
// with the same joins and bound parameters (FIRST 50), over catalogues of
// 10,000 and 100,000 goods with stock and prices:
//   - a typed search "мол" (the statement built, opened, 50 rows read);
//   - a sort switch to the code (the same, ordered by the code).
// Ours and raw run interleaved; the ratio ours/raw is printed. The first
// screen's time should not follow the catalogue's size.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocLargeKartQuery.h"
#include "goods/GoodsQueryParts.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

constexpr int kScreen = 50;

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    explicit Bench(int Goods) : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        SetMessageHandler([](const MessageRequest&) { return 1; });
        csCommonSetting = &settings;
        // Goods with stock in section 10 and a price in group 1; every tenth
        // is a kind of milk.
        base.db.exec({
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + std::to_string(Goods) +
                ") DO BEGIN "
                "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (:i, :i, "
                "IIF(MOD(:i, 10) = 0, 'Молоко ', 'Товар ') || :i, IIF(MOD(:i, 10) = 0, 'МОЛОКО ', 'ТОВАР ') || :i, 'шт', 0); "
                "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:i, :i, 10, 0, MOD(:i, 7)); "
                "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (:i, 1, MOD(:i, 100) + 1); "
                "i = i + 1; END END",
        });
        settings.LoadCache();
    }

    // What the card keeps while it is open.
    TGoodsCatalogueCache catalogue;

    TLargeKartQueryState state(bool Search, bool ByCode) {
        TLargeKartQueryState s;
        s.DatabaseName = MainConnectionName;
        s.Catalogue = &catalogue;
        s.TypeKart = 0;
        s.ShowKoltek = 1;
        s.IdSection = 10;
        s.IdShop = 1;
        s.IdMoves = 4;
        s.PriceColumn = "CENA_R";
        s.ShowPriceColumn = true;
        s.SortReplaces = LargeKartSortReplaces("L.BARCODE", "CENA_R", false);
        if (ByCode) s.SortFields = {"Label_Code"};
        if (Search) {
            s.SearchActive = true;
            s.SearchString = GoodsSearchText("мол", "%");
        }
        return s;
    }

    // Ours: the card's statement built, opened, the first screen read.
    void ours(bool Search, bool ByCode) {
        const TLargeKartStatement st = BuildLargeKartStatement(state(Search, ByCode));
        TcsQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText(st.Sql);
        for (const auto& [name, value] : st.Params)
            if (Param* p = q.ParamByName(name)) p->set(value);
        q.open();
        // The screen's rows, not one more: a step past the last one shown
        // would read the next packet, which the screen does not show.
        int rows = 0;
        while (!q.eof()) {
            if (++rows == kScreen) break;
            q.next();
        }
        if (rows < kScreen) throw std::runtime_error("the first screen is short");
    }

    // Raw: the same joins by hand, FIRST 50, the same parameters.
    void raw(bool Search, bool ByCode) {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        std::string sql = "SELECT FIRST 50 L.Id, L.Code, L.Status, L.BarCode, L.FullName, L.FullName_IND, L.Ed, "
                          "L.LargeKoef, L.IdCategory, L.IdParent, L.RecordFont, L.RecordColor, L.NP, L.NDS, "
                          "(SELECT Kart.KolTek FROM Kart WHERE Kart.IdLabel = L.Id AND Kart.IdSection = :IdSection), "
                          "(SELECT Kart.KolInvoice FROM Kart WHERE Kart.IdLabel = L.Id AND Kart.IdSection = :IdSection), "
                          "(SELECT LabelCena.CENA_R FROM LabelCena WHERE LabelCena.IdLabel = L.Id AND LabelCena.IdShop = "
                          ":IdShop) FROM Label L WHERE L.Status >= 0";
        if (Search) sql += " AND L.FullName_IND LIKE CAST(:Search AS VARCHAR(250))";
        sql += ByCode ? " ORDER BY L.Code" : " ORDER BY L.FullName_IND";
        Statement st(att, sql);
        st.set("IdSection", Value(10));
        st.set("IdShop", Value(1));
        if (Search) st.set("Search", Value(std::string("МОЛ%")));
        Cursor c = st.open(tx);
        int rows = 0;
        while (rows < kScreen && c.next()) ++rows;
        if (rows < kScreen) throw std::runtime_error("the raw screen is short");
    }
};

Bench& bench(int Goods) {
    static std::unique_ptr<Bench> b;
    static int made = 0;
    if (!b || made != Goods) {
        b.reset();
        b = std::make_unique<Bench>(Goods);
        made = Goods;
    }
    return *b;
}

void TypedSearchFirstScreen(benchmark::State& state) {
    Bench& b = bench(static_cast<int>(state.range(0)));
    qx::bench::RunInterleaved(state, {[&] { b.ours(true, false); }, [&] { b.raw(true, false); }, {}}, 7);
}

void SortSwitchFirstScreen(benchmark::State& state) {
    Bench& b = bench(static_cast<int>(state.range(0)));
    qx::bench::RunInterleaved(state, {[&] { b.ours(false, true); }, [&] { b.raw(false, true); }, {}}, 7);
}
// One catalogue size after the other, so that each is made once.
BENCHMARK(TypedSearchFirstScreen)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SortSwitchFirstScreen)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TypedSearchFirstScreen)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SortSwitchFirstScreen)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
