// The first screen of the big lists against the raw FIRST 50 their order and
// filter need, over 100,000 rows, with the indexes the program's schema
// makes:
//   - the document register of a warehouse's incoming documents, which opens
//     on its newest document (the window built and opened, the last 50 rows'
//     texts read) against SELECT FIRST 50 ... ORDER BY DateDoc DESC;
//   - the card index of a warehouse section in name order (its statement
//     built and opened, the first 50 rows read) against SELECT FIRST 50 ...
//     ORDER BY the name;
//   - the register scrolled to its first (oldest) document, against reading
//     every row of the same statement raw.
// Ours and raw run interleaved; the ratio ours/raw is printed.

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "core/data/Module.h"
#include "documents/Reestr.h"
#include "goods/KartQuery.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "shell/DatabaseSchema.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "Interleaved.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kRows = 100000;
constexpr int kScreen = 50;

struct Bench {
    MainConnectionDatabase base{{}, allSchemaUnits()};
    TGenId gen;
    TcsCommonSetting settings;
    TUser user;
    TShop shop;

    Bench() {
        qx::modules::InstallModuleServiceHooks();
        SetMessageHandler([](const MessageRequest&) { return 1; });
        gen.DataBaseName = MainConnectionName;
        settings.DatabaseName = MainConnectionName;
        settings.GenId = &gen;
        csCommonSetting = &settings;
        user.DataBaseName = MainConnectionName;
        user.UserId = 1;
        shop.SetDatabaseName(MainConnectionName);
        shop.MainDatabase = &base.conn;
        shop.GenId = &gen;
        shop.User = &user;
        shop.csCommonSetting = &settings;
        MainShop = &shop;
        // A warehouse that receives 100,000 documents over three years (a
        // hundred a day), and 100,000 goods items on its cards.
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Приход', '+', 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
            "Summa2, SummaV, CountRow, NameType1, NameSpr2, Prim) VALUES (:i, CAST('01.01.2022' AS DATE) + CAST(:i / 100 AS INTEGER), "
            ":i, 1, 10, 3, 30, 2, '+', 1, :i, 0, 0, 3, 'Склад', 'Поставщик', 'Примечание ' || :i); "
            "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, Status) VALUES (:i, :i, 'Товар ' || "
            "(100000 - :i), 'ТОВАР ' || (100000 - :i), 'шт', 0); "
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:i, :i, 10, 0, MOD(:i, 7)); "
            "i = i + 1; END END",
        });
        // The program's start loads the settings into memory.
        settings.LoadCache();
    }

    // ---- the document register

    TfrmReestr* openRegister() {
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
        return w;
    }

    // The texts of the last screen, as the grid shows them.
    static size_t readScreen(TfrmReestr& w) {
        TcsQuery& q = w.QueryReestr;
        const int n = q.displayRowCount();
        size_t chars = 0;
        for (int r = std::max(0, n - kScreen); r < n; ++r)
            for (int f = 0; f < q.fieldCount(); ++f) chars += q.displayText(r, f).size();
        return chars;
    }

    void registerFirstScreen() {
        TfrmReestr* w = openRegister();
        if (!w->QueryReestr.eof()) throw std::runtime_error("the register is not on its newest document");
        readScreen(*w);
        w->free();
    }

    void registerToFirst() {
        TfrmReestr* w = openRegister();
        w->QueryReestr.first();
        if (w->QueryReestr.displayRowCount() != kRows) throw std::runtime_error("the register is not whole");
        w->free();
    }

    // The register's own statement and parameters, taken once.
    std::string registerSql;
    TSqlParamValues registerParams;
    void takeRegisterStatement() {
        TfrmReestr* w = openRegister();
        registerSql = w->LastQuery.Text();
        registerParams = w->LastQuery.Params;
        w->free();
    }

    size_t raw(const std::string& sql, const TSqlParamValues& params) {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        Statement st(att, sql);
        for (const auto& [n, v] : params)
            if (st.hasParam(n)) st.set(n, v);
        Cursor c = st.open(tx);
        size_t chars = 0;
        while (c.next())
            for (const Value& v : c.row()) chars += valueText(v).size();
        return chars;
    }

    // ---- the card index

    TKartQuery kart{MainConnectionName};
    void kartFirstScreen() {
        kart.Query().close();
        kart.IdSection = 10;
        kart.LookLabelFields();
        kart.InitKindCena();
        kart.SetSortFields();
        kart.InitQuery();
        kart.Open();
        TcsQuery& q = kart.Query();
        size_t chars = 0;
        for (int r = 0; r < kScreen && r < q.displayRowCount(); ++r)
            for (int f = 0; f < q.fieldCount(); ++f) chars += q.displayText(r, f).size();
        if (q.displayRowCount() < kScreen) throw std::runtime_error("the card index is short");
    }
};

Bench& bench() {
    static std::unique_ptr<Bench> b = std::make_unique<Bench>();
    return *b;
}

std::string withFirst(std::string sql, const std::string& newOrder) {
    sql.replace(0, 6, "SELECT FIRST " + std::to_string(kScreen));
    const size_t at = sql.rfind("ORDER BY");
    return sql.substr(0, at) + "ORDER BY " + newOrder;
}

void RegisterFirstScreenVsRawFirst50(benchmark::State& state) {
    Bench& b = bench();
    b.takeRegisterStatement();
    const std::string raw = withFirst(b.registerSql, "Main.DateDoc DESC");
    qx::bench::RunInterleaved(state, {[&] { b.registerFirstScreen(); }, [&] { b.raw(raw, b.registerParams); }, {}}, 7);
}
BENCHMARK(RegisterFirstScreenVsRawFirst50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void RegisterToOldestVsRawAllRows(benchmark::State& state) {
    Bench& b = bench();
    b.takeRegisterStatement();
    qx::bench::RunInterleaved(state, {[&] { b.registerToFirst(); }, [&] { b.raw(b.registerSql, b.registerParams); }, {}},
                              3);
}
BENCHMARK(RegisterToOldestVsRawAllRows)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void CardIndexFirstScreenVsRawFirst50(benchmark::State& state) {
    Bench& b = bench();
    b.kartFirstScreen();
    const std::string sql = b.kart.SqlText();
    TSqlParamValues params = b.kart.Params();
    const std::string raw = withFirst(sql, "L.FULLNAME_IND");
    qx::bench::RunInterleaved(state, {[&] { b.kartFirstScreen(); }, [&] { b.raw(raw, params); }, {}}, 7);
}
BENCHMARK(CardIndexFirstScreenVsRawFirst50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
