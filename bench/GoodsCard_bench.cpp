// The goods-selection card's first screen against the hand-written statement
// with the same joins and bound parameters (FIRST 50), over catalogues of
// 10,000 and 100,000 goods with stock and prices:
//   - a typed search "мол" (the statement built, opened, 50 rows read);
//   - a sort switch to the code (the same, ordered by the code).
//   - the card window opened over the catalogue of 100,000 goods in stock
//     (the window built, shown, its first screen of goods read, Esc, freed;
//     then the same again on the card kept open for the section) against
//     the same FIRST 50 in name order.
// Ours and raw run interleaved; the ratio ours/raw is printed. The first
// screen's time should not follow the catalogue's size.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/DocLargeKartQuery.h"
#include "goods/GoodsQueryParts.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "support/TempDir.h"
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

// The shop's temp folder and the local database in it, made before the shop
// and gone after it.
struct TempFiles {
    qx::test::TempDir temp;
    std::unique_ptr<LocalDatabase> local;
};

struct Bench : TempFiles, qx::bench::BenchUser, qx::bench::ShopBench {
    explicit Bench(int Goods) : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        SetMessageHandler([](const MessageRequest&) { return 1; });
        csCommonSetting = &settings;
        shop.TempDir = temp.path().string() + "/";
        local = std::make_unique<LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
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
            "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1) MATCHING (Id)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад', 1, 1, "
            "0, 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop, ShowKoltek) "
            "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1, 1)",
        });
        settings.LoadCache();
    }
    ~Bench() {
        FreeSharedLargeKart();
        RegisterLocalDatabase("DBTEMP", nullptr);
    }

    // Ours: the card opened for the section as a document's rows open it,
    // the first screen of its goods read as the grid shows it, Esc; Fresh
    // frees the card after it, so that the next opening builds it again.
    void window(bool Fresh) {
        size_t chars = 0;
        int rows = 0;
        qx::ui::app().responder().whenShown("frmDocLargeKart").action([&](qx::ui::Form& shown) {
            auto& card = dynamic_cast<TfrmDocLargeKart&>(shown);
            TcsQuery& q = card.qLabel;
            for (; rows < kScreen && rows < q.displayRowCount(); ++rows)
                for (int f = 0; f < q.fieldCount(); ++f) chars += q.displayText(rows, f).size();
            card.pressKey(qx::ui::vk::Escape);
        });
        TLargeKartOpening o;
        o.DocMove.Id = 4;
        o.DocMove.TypeMove = "-";
        o.DocMove.ShowKoltek = 1;
        o.IdSection = 10;
        SharedLargeKart(10)->ShowLargeKart(o);
        qx::ui::app().responder().clear();
        if (Fresh) FreeSharedLargeKart();
        if (rows < kScreen || chars == 0) throw std::runtime_error("the card's first screen is short");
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
void CardWindowOpenedFirstScreen(benchmark::State& state) {
    Bench& b = bench(100000);
    const bool fresh = state.range(0) != 0;
    qx::bench::RunInterleaved(state, {[&] { b.window(fresh); }, [&] { b.raw(false, false); }, {}}, 7);
    FreeSharedLargeKart();
}

// One catalogue size after the other, so that each is made once.
BENCHMARK(TypedSearchFirstScreen)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SortSwitchFirstScreen)->Arg(10000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TypedSearchFirstScreen)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SortSwitchFirstScreen)->Arg(100000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// 1: the card built for the opening and freed after it; 0: kept between.
BENCHMARK(CardWindowOpenedFirstScreen)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
