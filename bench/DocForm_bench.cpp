// The document form's work on a 4,000-row draft through the document
// service, as the form does it, against the raw statements it comes down to:
//  - opening: the draft locked, its header and rows read into the local rows
//    table, against copying its Doc rows into a local table in one local
//    transaction;
//  - OK after every quantity was changed: header, rows through the row
//    writer and totals in one transaction, against prepared UPDATEs of the
//    rows and the header in one transaction.
//  - the document window opened on the draft from its register (edit): the
//    form built and shown with its rows grid, the grid's first screen of
//    cells read as it paints them, Esc, against the same copy of the rows
//    into a local table and its first 50 rows read back.
// The two run interleaved and the ratio ours/raw is printed. Runs against a
// fresh embedded database with the program's schema.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csBDEQuery.h"
#include "documents/ShopDoc.h"
#include "documents/ShopDocSave.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "documents/csDocument.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kRows = 4000;
constexpr int kIdDoc = 1;
// The rows a screen of the grid shows.
constexpr int kScreen = 50;

// The shop's temp folder and the local database in it, made before the shop
// and gone after it.
struct TempFiles {
    qx::test::TempDir temp;
    std::unique_ptr<LocalDatabase> local;
};

struct Bench : TempFiles, qx::bench::BenchUser, qx::bench::ShopBench {
    std::unique_ptr<TcsDocument> prepared;
    double step = 1;

    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        shop.TempDir = temp.path().string() + "/";
        local = std::make_unique<LocalDatabase>(temp.path());
        RegisterLocalDatabase("DBTEMP", local.get());
        user.Rights.SetText("7=,1,2,3,4,5,6,14,\r\n");
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазины', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Status, Type_Spr) VALUES (1, 'SKL', 'Склад', 1, 1, "
            "0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Покупатель')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights, UseCena1, IdShop) "
            "VALUES (4, 'Расход', '-', 0, 1, 7, 1, 1)",
            "INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "CountRow) VALUES (1, '1', '01.03.2024', 3, 30, 1, 10, 4, '-', 0, 0, 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 4000) DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (:i, :i, 'Товар ' || :i, 0); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Cena, Summa) VALUES (:i, 1, :i, 2, 2, 5, 10); "
            "i = i + 1; END END",
            "SET GENERATOR DOC TO 100000",
        });
    }
    ~Bench() {
        if (reestr) reestr->free();
        FreeSharedDocForm();
        RegisterLocalDatabase("DBTEMP", nullptr);
    }

    // The register the window is opened from, made once.
    TfrmReestr* reestr = nullptr;
    TfrmReestr& reestrWindow() {
        if (reestr) return *reestr;
        reestr = qx::ui::app().createForm<TfrmReestr>("FORM_REESTR_SKL_4");
        reestr->HasRight = [](int, int) { return true; };
        reestr->IdMoves = 4;
        shop.ReadMoves(4, reestr->Move);
        reestr->Oper.Id = 1;
        reestr->ReestrInit();
        reestr->Commands->OpenDoc = [this](int Mode) { return ReestrOpenDoc(shop, *reestr, Mode); };
        return *reestr;
    }

    // Ours: the draft opened for editing from the register, the grid's
    // first screen of cells read, Esc.
    void window() {
        TfrmReestr& w = reestrWindow();
        size_t chars = 0;
        int rows = 0;
        qx::ui::app().responder().whenShown("frmDoc").action([&](qx::ui::Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            qx::ui::DataGrid& g = *f.grdRows;
            for (; rows < kScreen && rows < g.rowCount(); ++rows)
                for (int c = 0; c < g.columnCount(); ++c) chars += g.cellText(rows, c).size();
            f.pressKey(qx::ui::vk::Escape);
        });
        w.QueryReestr.locate("Id", Value(kIdDoc));
        w.Commands->OnBtnEditClick();
        qx::ui::app().responder().clear();
        if (rows < kScreen || chars == 0)
            throw std::runtime_error("the window's grid is short: " + std::to_string(rows) + " rows");
    }

    // Raw: the rows copied into a local table, its first screen read back.
    void rawWindow() {
        rawOpen();
        const std::unique_ptr<RowCursor> c = local->openCursor("SELECT * FROM raw_rows ORDER BY IdRow", {});
        std::vector<Value> r;
        size_t chars = 0;
        for (int rows = 0; rows < kScreen && c->fetch(r); ++rows)
            for (const Value& v : r) chars += valueText(v).size();
        if (chars == 0) throw std::runtime_error("the raw screen is empty");
    }

    std::unique_ptr<TcsDocument> open() {
        auto d = std::make_unique<TcsDocument>(shop);
        d->DoShowMessage = false;
        d->SetIdDocument(kIdDoc);
        if (!d->EditDocument()) throw std::runtime_error(d->ErrorMessage);
        return d;
    }

    void rawOpen() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement rows(att, "SELECT Id, IdLabel, Kol, InputKol, Cena, Summa FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id");
        rows.set("IdDoc", kIdDoc);
        local->execSql("CREATE TABLE raw_rows (IdRow INTEGER PRIMARY KEY, IdLabel INTEGER, kol FLOAT, InputKol FLOAT, "
                       "cena MONEY, summa MONEY)");
        local->startTransaction({"raw_rows"});
        Cursor c = rows.open(tx);
        while (c.next()) {
            const std::vector<Value> r = c.row();
            Params p;
            p.set("IdRow", r[0]);
            p.set("IdLabel", r[1]);
            p.set("kol", r[2]);
            p.set("InputKol", r[3]);
            p.set("cena", r[4]);
            p.set("summa", r[5]);
            local->execSql("INSERT INTO raw_rows (IdRow, IdLabel, kol, InputKol, cena, summa) VALUES (:IdRow, :IdLabel, "
                           ":kol, :InputKol, :cena, :summa)",
                           p);
        }
        local->commit();
        tx.commit();
    }

    // A document open with every quantity changed, ready for OK.
    void prepare() {
        if (prepared) return;
        step = step == 1 ? 2 : 1;
        prepared = open();
        LocalTable& t = *prepared->LocalTable();
        // One local transaction for the edits: a commit per row would make
        // the untimed preparation the longest part of the run.
        local->startTransaction({prepared->LocalTableName});
        for (t.first(); !t.eof(); t.next()) {
            t.edit();
            t["kol"].setAsFloat(2 + step);
            t["InputKol"].setAsFloat(2 + step);
            t["summa"].setAsFloat((2 + step) * 5);
            t["IsEdit"].setAsInteger(1);
            t.post();
        }
        local->commit();
        prepared->RowWriter = TDocSaveArgs{};
        prepared->RowWriter->has_row2 = true;
    }

    void save() {
        if (!prepared->SaveDocument()) throw std::runtime_error(prepared->ErrorMessage);
        prepared.reset();
    }

    void rawSave() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement header(att, "UPDATE Main SET NDoc = NDoc WHERE Id = :Id AND Status = 0");
        header.set("Id", kIdDoc);
        header.execute(tx);
        Statement row(att, "UPDATE Doc SET Kol = :Kol, InputKol = :Kol, Summa = :Summa WHERE Id = :Id AND IdDoc = :IdDoc");
        for (int i = 1; i <= kRows; ++i) {
            row.set("Kol", 2 + step);
            row.set("Summa", Currency::fromDouble((2 + step) * 5));
            row.set("Id", i);
            row.set("IdDoc", kIdDoc);
            row.execute(tx);
        }
        Statement totals(att, "UPDATE Main SET CountRow = :CountRow, Summa = :Summa WHERE Id = :Id AND Status = 0");
        totals.set("CountRow", kRows);
        totals.set("Summa", Currency::fromDouble(kRows * (2 + step) * 5));
        totals.set("Id", kIdDoc);
        totals.execute(tx);
        tx.commit();
    }
};

void OpeningVsCopyingTheRows(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    std::unique_ptr<TcsDocument> opened;
    qx::bench::RunInterleaved(state,
                              {[&] { opened = b.open(); }, [&] { b.rawOpen(); },
                               [&] {
                                   opened.reset();
                                   if (b.local->tableExists("raw_rows")) b.local->dropTable("raw_rows");
                               }},
                              10);
}
BENCHMARK(OpeningVsCopyingTheRows)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void WindowWithTheGridVsCopyAndFirstScreen(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    auto dropRaw = [&] {
        if (b.local->tableExists("raw_rows")) b.local->dropTable("raw_rows");
    };
    qx::bench::RunInterleaved(state, {[&] { b.window(); }, [&] { b.rawWindow(); }, dropRaw}, 10);
}
BENCHMARK(WindowWithTheGridVsCopyAndFirstScreen)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void OkAfterEveryQuantityVsPreparedUpdates(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.prepare();
    qx::bench::RunInterleaved(state, {[&] { b.save(); }, [&] { b.rawSave(); }, [&] { b.prepare(); }}, 10);
}
BENCHMARK(OkAfterEveryQuantityVsPreparedUpdates)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
