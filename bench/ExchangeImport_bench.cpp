// An exchange file of 100,000 lines imported as the program does it: 5,000
// goods items with their prices, then 1,000 documents of 90 rows as drafts,
// under "<CREATE CACHE OF LABEL>", in the file's one transaction. Against the
// raw path: the same rows of Label, LabelCena, Main and Doc inserted by
// prepared INSERTs in one transaction. The two run interleaved and the ratio
// ours/raw is printed. Runs against a fresh embedded database with the
// program's schema. The program writes no goods, price, header or row
// statements of its own (its writer of the parallel write gives
// "<TABLENAME=…>" records of any table), so the file is written here as the
// sending base's would be.

#include "exchange/ImportSettings.h"
#include "exchange/ImportTextUnit.h"
#include "goods/ShopLabel.h"
#include "platform/db/Firebird.h"
#include "platform/os/CodePage.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

constexpr int kGoods = 5000;
constexpr int kDocuments = 1000;
constexpr int kRows = 90;

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    qx::test::TempDir folder{"quaxel-import-bench"};
    std::unique_ptr<TShopLabel> goods;

    Bench() : ShopBench(qx::bench::SetMainShop::No, &user) {
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (821, 'SKLAD', 'Склад', 1, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr, Status) VALUES (822, 'POST', 'Поставщики', 0, 0, 0)",
            "INSERT INTO Moves (Id, Name) VALUES (821, 'Приход от поставщика')",
            "INSERT INTO LabelCategory (Id, Name, Status) VALUES (61, 'Товары', 0)",
            "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Розница', 0) MATCHING (Id)",
        });
        shop.TempDir = folder.path().string() + "/";
        shop.IdOwnerBase = 1;
        goods = std::make_unique<TShopLabel>(MainConnectionName);
        goods->Shop = &shop;
        goods->Init();
        shop.ShopLabel = goods.get();
        ReadImportSettings(shop);
        std::string text = "<CREATE CACHE OF LABEL>\n";
        for (int i = 1; i <= kGoods; ++i) {
            const std::string code = "G-" + std::to_string(i);
            text += "LABEL.ID=7_" + std::to_string(i) + ";LABEL.IDCATEGORY=61;LABEL.CODE=" + code +
                    ";LABEL.FULLNAME=Товар " + std::to_string(i) + ";LABEL.ED=шт;\n";
            text += "LABELCENA.IDLABEL=" + code + ";LABELCENA.IDSHOP=1;LABELCENA.CENA_R=" + std::to_string(10 + i % 90) + ";\n";
        }
        for (int d = 1; d <= kDocuments; ++d) {
            text += "MAIN.ID=7_" + std::to_string(d) + ";MAIN.DATEDOC=15.01.2026;MAIN.IDTYPE1=821;MAIN.IDTYPE2=822;"
                    "MAIN.IDMOVES=821;MAIN.STATUS=0;\n";
            for (int r = 1; r <= kRows; ++r)
                text += "DOC.IDLABEL=G-" + std::to_string((d * kRows + r) % kGoods + 1) + ";DOC.KOL=" + std::to_string(r) +
                        ";DOC.CENA=" + std::to_string(5 + r) + ";\n";
        }
        std::ofstream(file(), std::ios::binary) << qx::os::utf8ToCp1251(text);
    }

    std::filesystem::path file() const { return folder.path() / "exchange.txt"; }

    void import() {
        TcsImportFromTextFile i(shop);
        i.ImportFiles(file().string(), false);
        if (i.Failed) throw std::runtime_error("the import failed");
        // Every item, header and row went in.
        if (i.Counters["INSERT_LABEL"] != kGoods || i.Counters["INSERT_MAIN"] != kDocuments ||
            i.Counters["INSERT_DOC"] != kDocuments * kRows || i.RefusedCount != 0)
            throw std::runtime_error("the import left rows out");
    }

    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement label(att, "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, IdCategory, IdOwner, IdInOwner, Status) "
                             "VALUES (:Id, :Code, :Name, :NameInd, 'шт', 61, 7, :InOwner, 0)");
        Statement cena(att, "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (:IdLabel, 1, :Cena)");
        Statement main(att, "INSERT INTO Main (Id, DateDoc, IdType1, IdType2, IdMoves, Status, IdOwnerDoc, IdInOwner) "
                            "VALUES (:Id, '15.01.2026', 821, 822, 821, 0, 7, :InOwner)");
        Statement doc(att, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena) VALUES (:Id, :IdDoc, :IdLabel, :Kol, :Cena)");
        const int64_t base0 = 1000000;
        for (int i = 1; i <= kGoods; ++i) {
            const std::string name = "Товар " + std::to_string(i);
            label.set("Id", base0 + i);
            label.set("Code", Value("R-" + std::to_string(i)));
            label.set("Name", Value(name));
            label.set("NameInd", Value(name));
            label.set("InOwner", int64_t(i));
            label.execute(tx);
            cena.set("IdLabel", base0 + i);
            cena.set("Cena", double(10 + i % 90));
            cena.execute(tx);
        }
        for (int d = 1; d <= kDocuments; ++d) {
            main.set("Id", base0 + d);
            main.set("InOwner", int64_t(d));
            main.execute(tx);
            for (int r = 1; r <= kRows; ++r) {
                doc.set("Id", base0 * 10 + d * kRows + r);
                doc.set("IdDoc", base0 + d);
                doc.set("IdLabel", base0 + (d * kRows + r) % kGoods + 1);
                doc.set("Kol", double(r));
                doc.set("Cena", double(5 + r));
                doc.execute(tx);
            }
        }
        tx.commit();
    }

    void reset() {
        base.db.exec({
            "DELETE FROM Doc",
            "DELETE FROM Main",
            "DELETE FROM LabelCena",
            "DELETE FROM LabelBarCode",
            "DELETE FROM Label",
        });
    }
};

void HundredThousandLinesImportedVsPreparedInserts(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.reset();
    qx::bench::RunInterleaved(state, {[&] { b.import(); }, [&] { b.raw(); }, [&] { b.reset(); }}, 2);
}
BENCHMARK(HundredThousandLinesImportedVsPreparedInserts)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
