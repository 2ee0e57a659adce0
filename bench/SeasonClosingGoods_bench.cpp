// The goods balances of a period closing over 20 sections, 10,000 goods
// items and 100,000 document rows against the same grouped queries per
// section (opening stock, incoming, outgoing) run with plain statements and
// read to the end. The two run interleaved and the ratio ours/raw is printed
// (goal: within 1.5). Runs against a fresh embedded database with the
// program's schema.

#include "closing/ShopSeasonClosing.h"
#include "core/data/ModifySettingU.h"
#include "platform/db/Firebird.h"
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

constexpr int kSections = 20;

struct Bench : qx::bench::ShopBench {

    Bench() {
        // One warehouse of 20 sections; 10,000 goods, each with an opening
        // price. Per section 1,000 items in stock, three receipts of 1,000
        // rows and two issues of 1,000 rows: 100,000 rows in all.
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, IdShopCena, Type_spr, Status) "
            "VALUES (1, 'SKL', 'Склад', 1, 1, 1, 41, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (3, 'POST', 'Поставщики', 0, 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 10000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, NDS, Status) VALUES (:i, :i, 'Товар', 20, 0); "
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_P0) VALUES (:i, 1, 2.5); i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE s INTEGER = 1; DECLARE d INTEGER; DECLARE r INTEGER; DECLARE n INTEGER = 0; "
            "BEGIN WHILE (s <= 20) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (:s, 41, :s, 'Секция ' || :s); "
            "r = 1; WHILE (r <= 1000) DO BEGIN INSERT INTO Kart (Id, IdLabel, IdSection, IdShop, Kol0) "
            "VALUES (:s * 10000 + :r, :r * 10 - MOD(:s, 10), :s, 1, 3); r = r + 1; END "
            "d = 1; WHILE (d <= 5) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa) VALUES "
            "(:s * 10 + :d, '01.03.2024', IIF(:d <= 3, 1, 3), IIF(:d <= 3, :s, 0), IIF(:d <= 3, 3, 1), "
            "IIF(:d <= 3, 0, :s), 1, 0, 0); "
            "r = 1; WHILE (r <= 1000) DO BEGIN n = n + 1; "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa, Summa_Nac, SummaSeb) VALUES "
            "(:n, :s * 10 + :d, MOD(:r * 7 + :d * 1000 + :s * 300, 10000) + 1, 2, 10, 1, 6); r = r + 1; END "
            "d = d + 1; END s = s + 1; END END",
        });
    }

    void ours() {
        TShopSeasonClosing c(shop);
        c.NewSeasonDate = TDateTime::fromDate(2024, 4, 1);
        c.MovesByObject = {{"1", 1}, {"RED_1", 2}};
        std::string error;
        if (!c.CalcGoodQuantity(error) || c.GoodRestList.size() != kSections) throw std::runtime_error(error);
    }

    // The goods, then per section the stock, incoming and outgoing sums
    // grouped by goods item, each read to the end.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        size_t rows = 0;
        auto readAll = [&](Statement& q) {
            Cursor c = q.open(tx);
            while (c.next()) rows += c.row().size() > 0;
        };
        Statement goods(att, "SELECT Label.Id, Label.NDS, LabelCategory.IsService FROM Label LEFT JOIN LabelCategory "
                             "ON LabelCategory.Id = Label.IdCategory ORDER BY Label.Id");
        readAll(goods);
        Statement stock(att, "SELECT Kart.IdLabel, Kart.Kol0, LabelCena.Cena_P0 FROM Kart LEFT JOIN LabelCena ON "
                             "LabelCena.IdLabel = Kart.IdLabel AND LabelCena.IdShop = :IdShopCena WHERE Kart.IdSection "
                             "= :IdSpr AND Kart.Kol0 <> 0 ORDER BY Kart.IdLabel");
        const std::string moves[2] = {
            "SELECT Doc.IdLabel, SUM(Doc.Kol), SUM(Doc.SummaSeb), SUM(COALESCE(Doc.Summa, 0) + COALESCE(Doc.Summa_Nac, "
            "0)) FROM Main JOIN Doc ON Doc.IdDoc = Main.Id WHERE Main.IdType1 = :IdType AND Main.IdSpr1 = :IdSpr AND "
            "Main.Status+0 > 0 AND Main.IsInvoice+0 = 0 AND Main.DateDoc < :Dat GROUP BY Doc.IdLabel ORDER BY "
            "Doc.IdLabel",
            "SELECT Doc.IdLabel, SUM(Doc.Kol), SUM(Doc.SummaSeb), SUM(Doc.Summa) FROM Main JOIN Doc ON Doc.IdDoc = "
            "Main.Id WHERE Main.IdType2 = :IdType AND Main.IdSpr2 = :IdSpr AND Main.Status+0 > 0 AND "
            "Main.IsInvoice+0 = 0 AND Main.DateDoc < :Dat GROUP BY Doc.IdLabel ORDER BY Doc.IdLabel"};
        Statement in(att, moves[0]), out(att, moves[1]);
        for (int s = 1; s <= kSections; ++s) {
            stock.set("IdShopCena", 1);
            stock.set("IdSpr", s);
            readAll(stock);
            for (Statement* q : {&in, &out}) {
                q->set("IdType", 1);
                q->set("IdSpr", s);
                q->set("Dat", Value(TDateTime::fromDate(2024, 4, 1)));
                readAll(*q);
            }
        }
        tx.commit();
        if (rows == 0) throw std::runtime_error("no rows");
    }
};

void GoodsBalancesVsGroupedQueries(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 5);
}
BENCHMARK(GoodsBalancesVsGroupedQueries)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
