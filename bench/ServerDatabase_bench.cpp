// The same work over a Firebird server (on 127.0.0.1, started for the
// bench, support/FirebirdServer.h) against the embedded file, on the same
// data (the file's backup restored on the server), both with forced writes
// as enterprise databases have them:
//   - the first screen of the document register of a warehouse's incoming
//     documents, 100,000 of them (the window built and opened on its newest
//     document, the last 50 rows' texts read, freed);
//   - posting a 1,000-row receipt through TShopDoc::ChangeStatus (un-posted
//     again, untimed, after each round), the stock moved row by row by the
//     program, and once more with the setting "Изменение статуса документа
//     при помощи STORED PROC" on (the stock moved by the database's
//     procedure, one call).
// "ours" is the server, "raw" the file: they run interleaved, each round on
// a fresh connection of the main connection to its database, and the ratio
// server/file is printed.

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "documents/DocumentSettings.h"
#include "documents/Reestr.h"
#include "documents/ShopDoc.h"
#include "platform/db/Firebird.h"
#include "platform/db/Services.h"
#include "platform/ui/Application.h"
#include "support/FirebirdServer.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

constexpr int kRegisterRows = 100000;
constexpr int kScreen = 50;
constexpr int kPostingRows = 1000;
constexpr int kIdPosted = 200001;

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    qx::test::FirebirdServer server;
    ConnectParams file, onServer;
    Moves receipt;

    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        SetMessageHandler([](const MessageRequest&) { return 1; });
        csCommonSetting = &settings;
        // A warehouse that received 100,000 documents over three years, and a
        // receipt of 1,000 rows from its supplier not yet posted.
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (1, 'SKL', 'Склад', 1, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'POST', 'Поставщики', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 1, '30', 'Поставщик')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Приход', '+', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow, NameType1, NameSpr2, Prim) VALUES (:i, CAST('01.01.2022' AS DATE) + CAST(:i / 100 AS "
            "INTEGER), :i, 1, 10, 3, 30, 2, '+', 1, :i, 0, 0, 3, 'Склад', 'Поставщик', 'Примечание ' || :i); "
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (:i, :i, 'Товар ' || "
            "(100000 - :i), 'ТОВАР ' || (100000 - :i), 'шт', 0); "
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:i, :i, 10, 0, MOD(:i, 7)); "
            "i = i + 1; END END",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow) VALUES (200001, '01.03.2024', 1, 10, 3, 30, 2, '+', 0, 10000, 0, 0, 1000)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 1000) DO BEGIN "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:i, 200001, :i, 2, 10); "
            "i = i + 1; END END",
        });
        // The incoming documents' register may be opened.
        user.Rights.SetText("3=,301,");
        file = base.conn.Params;
        // The same data on the server: the file's backup restored there.
        base.conn.Close();
        base.db.attachment().detach();
        const std::string backup = (base.db.folder() / "bench.fbk").string();
        backupDatabase(file, backup);
        onServer = server.admin(server.database("bench.fdb"));
        restoreDatabase(onServer, backup);
        std::filesystem::remove(backup);
        Attachment::setForcedWrites(file, true);
        Attachment::setForcedWrites(onServer, true);
        use(file);
        settings.LoadCache();
        shop.ReadMoves(2, receipt);
    }

    // The main connection, connected anew to one of the two databases.
    void use(const ConnectParams& params) {
        base.conn.Close();
        base.conn.Params = params;
        base.conn.Open();
    }

    // ---- the document register

    void registerFirstScreen() {
        auto* w = qx::ui::app().createForm<TfrmReestr>("FORM_REESTR_SKL_1");
        w->HasRight = [](int, int code) { return code == 1 || code == 2 || code == 3 || code == 14; };
        w->Sign = "+";
        w->Oper.Id = 1;
        w->Oper.Name = "Склад";
        w->Oper.NameReestr1 = "Приход на склад";
        w->Oper.IdRights1 = 901;
        w->Oper.Type_Spr = 1;
        w->ReestrInit();
        if (!w->Opened || !w->QueryReestr.active()) throw std::runtime_error("the register did not open");
        if (!w->QueryReestr.eof()) throw std::runtime_error("the register is not on its newest document");
        TcsQuery& q = w->QueryReestr;
        const int n = q.displayRowCount();
        if (n < kScreen) throw std::runtime_error("the register is short");
        size_t chars = 0;
        for (int r = n - kScreen; r < n; ++r)
            for (int f = 0; f < q.fieldCount(); ++f) chars += q.displayText(r, f).size();
        benchmark::DoNotOptimize(chars);
        w->free();
    }

    // ---- the posting

    void change(int expectedStatus) {
        std::string error;
        ShopDocOf(shop).ChangeStatus(kIdPosted, 0, receipt, "", error, true);
        if (!error.empty()) throw std::runtime_error(error);
        if (SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = 200001").asInt64() != expectedStatus)
            throw std::runtime_error("the receipt's status did not change");
    }
};

// After each of the two the connection turns to the other database: the
// server's round first, then the file's, and so on.
qx::bench::Pair overServerAndFile(Bench& b, std::function<void()> work, std::function<void()> undo) {
    auto onServer = std::make_shared<bool>(true);
    return {work, work, [&b, onServer, undo] {
                if (undo) undo();
                *onServer = !*onServer;
                b.use(*onServer ? b.onServer : b.file);
            }};
}

void RegisterFirstScreenOverServerVsFile(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.use(b.onServer);
    qx::bench::RunInterleaved(state, overServerAndFile(b, [&] { b.registerFirstScreen(); }, {}), 7);
    state.counters["rows"] = kRegisterRows;
}
BENCHMARK(RegisterFirstScreenOverServerVsFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void Posting1000RowsOverServerVsFile(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.use(b.onServer);
    qx::bench::RunInterleaved(state, overServerAndFile(b, [&] { b.change(1); }, [&] { b.change(0); }), 15);
    state.counters["rows"] = kPostingRows;
}
BENCHMARK(Posting1000RowsOverServerVsFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void Posting1000RowsByTheProcedureOverServerVsFile(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.use(b.onServer);
    b.shop.Service<TDocumentSettings>().UseSTPForChangeStatus = true;
    qx::bench::RunInterleaved(state, overServerAndFile(b, [&] { b.change(1); }, [&] { b.change(0); }), 15);
    b.shop.Service<TDocumentSettings>().UseSTPForChangeStatus = false;
    state.counters["rows"] = kPostingRows;
}
BENCHMARK(Posting1000RowsByTheProcedureOverServerVsFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
