// The first screen of the big lists against the raw FIRST 50 their order and
// filter need, over 100,000 rows, with the indexes the program's schema
// makes:
//   - the document register of a warehouse's incoming documents, which opens
//     on its newest document (the window built and opened, the last 50 rows'
//     texts read) against SELECT FIRST 50 ... ORDER BY DateDoc DESC;
//   - the card index "Картотека" of a warehouse section in name order (the
//     window made and opened on the section as the menu opens it, the first
//     50 rows' texts read, freed) against SELECT FIRST 50 of its own
//     statement and order;
//   - the register scrolled to its first (oldest) document, against reading
//     every row of the same statement raw; each round starts on fresh memory,
//     and the bytes a row of the register holds are printed beside the bytes
//     of its values in their plain types, and the resident size the open
//     window adds against those plain bytes;
//   - the register of entries "Проводки" of a book of 100,000 entries (the
//     window made and opened on its first book, the first 50 rows' texts
//     read) against SELECT FIRST 50 of its statement, joins and order;
//   - the price list "Прейскурант" of a group over the 100,000 goods with
//     their prices (the window made and shown, the first 50 rows' texts
//     read, freed) against SELECT FIRST 50 of its own statement.
// Ours and raw run interleaved; the ratio ours/raw is printed.

#include "bookkeeping/forms/FrmBuhOper.h"
#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "goods/Kart.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FbQuerySource.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "prices/FrmPrice.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include "HeapBytes.h"
#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kRows = 100000;
constexpr int kScreen = 50;

struct Bench : qx::bench::BenchUser, qx::bench::ShopBench {
    Bench() : ShopBench(qx::bench::SetMainShop::Yes, &user) {
        SetMessageHandler([](const MessageRequest&) { return 1; });
        csCommonSetting = &settings;
        // A warehouse that receives 100,000 documents over three years (a
        // hundred a day), and 100,000 goods items on its cards.
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (1, 'SKL', 'Склад', 1, 1)",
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
        // A book of 100,000 entries between two accounts of its chart.
        base.db.exec({
            "INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, Status) VALUES (41, 1, '41', 'Товары', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, Status) VALUES (60, 1, '60', 'Поставщики', 1, 0)",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, AskFiltr, Status) VALUES (1, 'Основная "
            "книга', 1, '01.01.2022', '01.01.2022', 0, 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, KtAnalitic, "
            "Name, Summa, IsManual) VALUES (:i, 1, :i, :i, CAST('01.01.2022' AS DATE) + CAST(:i / 100 AS INTEGER), "
            "CAST('01.01.2022' AS DATE) + CAST(:i / 100 AS INTEGER), 41, 10, 60, 10, 'Приход ' || :i, :i, 0); "
            "i = i + 1; END END",
        });
        // The group of shops the price list is of, a price for every goods item.
        base.db.exec({
            "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазин', 0) MATCHING (Id)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
            "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (:i, 1, MOD(:i, 100) + 1); "
            "i = i + 1; END END",
        });
        shop.CurrentIdShop = 1;
        // The card index of the warehouse's sections may be opened.
        user.Rights.SetText("3=,301,");
        // The program's start loads the settings into memory.
        settings.LoadCache();
    }

    // The texts of a list's first screen, as the grid shows them.
    static size_t readFirstScreen(TcsQuery& q, const std::string& list) {
        size_t chars = 0;
        for (int r = 0; r < kScreen && r < q.displayRowCount(); ++r)
            for (int f = 0; f < q.fieldCount(); ++f) chars += q.displayText(r, f).size();
        if (q.displayRowCount() < kScreen) throw std::runtime_error(list + " is short");
        return chars;
    }

    // ---- the price list

    TfrmPrice* openPriceList() {
        TfrmPrice* w = ShowPriceListWindow(shop, {}, false, 304);
        if (!w->qPrice.active()) throw std::runtime_error("the price list did not open");
        return w;
    }
    void priceListFirstScreen() {
        TfrmPrice* w = openPriceList();
        readFirstScreen(w->qPrice, "the price list");
        w->free();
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

    // The heap each row of the register held, and its values' plain bytes, per round;
    // the resident size the process grew by while the window stayed open on its oldest row.
    std::vector<double> rowBytes, plainRowBytes, residentGrowth;
    void registerToFirst() {
        const size_t before = qx::bench::HeapInUse();
        const size_t residentBefore = qx::bench::ResidentBytes();
        TfrmReestr* w = openRegister();
        w->QueryReestr.first();
        if (w->QueryReestr.displayRowCount() != kRows) throw std::runtime_error("the register is not whole");
        rowBytes.push_back((double(qx::bench::HeapInUse()) - double(before)) / kRows);
        residentGrowth.push_back(double(qx::bench::ResidentBytes()) - double(residentBefore));
        if (plainRowBytes.empty()) plainRowBytes.push_back(double(qx::bench::PlainBytes(w->QueryReestr)) / kRows);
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

    // The bytes a row of a plain dataset over the register's statement holds,
    // without the window: the dataset's own share of the register's rows.
    double datasetRowBytes() {
        const size_t before = qx::bench::HeapInUse();
        FbQuerySource src(base.db.attachment());
        ClientDataSet q(&src);
        q.setSql(registerSql);
        for (const auto& [n, v] : registerParams) q.setParam(n, v);
        q.setPacketRecords(0);  // everything at open
        q.open();
        if (q.recordCount() != kRows) throw std::runtime_error("the register's statement is not whole");
        return (double(qx::bench::HeapInUse()) - double(before)) / kRows;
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

    // ---- the register of entries

    TfrmBuhOper* openEntries() {
        auto* w = qx::ui::app().createForm<TfrmBuhOper>("frmBuhOper");
        w->IdBook = 0;
        w->CodeReestr = 320;
        w->InitForm();
        if (!w->Opened || !w->qBuhOper.active()) throw std::runtime_error("the register of entries did not open");
        return w;
    }
    void entriesFirstScreen() {
        TfrmBuhOper* w = openEntries();
        readFirstScreen(w->qBuhOper, "the register of entries");
        // Its filter file is not part of the opening.
        w->OnClose = nullptr;
        w->free();
    }

    // ---- the card index

    TfrmKart* openKart() {
        TfrmKart* k = ShowKartFormForSection(shop, 1, 301, 10);
        if (!k || !k->Kart.Query().active()) throw std::runtime_error("the card index did not open");
        return k;
    }
    void kartFirstScreen() {
        TfrmKart* k = openKart();
        readFirstScreen(k->Kart.Query(), "the card index");
        k->free();
    }
};

std::string withFirst(std::string sql, const std::string& newOrder) {
    sql.replace(0, 6, "SELECT FIRST " + std::to_string(kScreen));
    const size_t at = sql.rfind("ORDER BY");
    return sql.substr(0, at) + "ORDER BY " + newOrder;
}

void RegisterFirstScreenVsRawFirst50(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.takeRegisterStatement();
    const std::string raw = withFirst(b.registerSql, "Main.DateDoc DESC");
    qx::bench::RunInterleaved(state, {[&] { b.registerFirstScreen(); }, [&] { b.raw(raw, b.registerParams); }, {}}, 7);
}
BENCHMARK(RegisterFirstScreenVsRawFirst50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void RegisterToOldestVsRawAllRows(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    b.takeRegisterStatement();
    b.rowBytes.clear();
    b.residentGrowth.clear();
    qx::bench::RunInterleaved(state,
                              {[&] { b.registerToFirst(); }, [&] { b.raw(b.registerSql, b.registerParams); },
                               qx::bench::FreshMemory},
                              5);
    state.counters["row_bytes"] = qx::bench::median(b.rowBytes);
    state.counters["plain_row_bytes"] = b.plainRowBytes.front();
    state.counters["bytes_ratio"] = qx::bench::median(b.rowBytes) / b.plainRowBytes.front();
    // The resident size the open window adds against the rows' own bytes (their values in plain types).
    state.counters["resident_growth_mb"] = qx::bench::median(b.residentGrowth) / 1e6;
    state.counters["resident_ratio"] = qx::bench::median(b.residentGrowth) / (b.plainRowBytes.front() * kRows);
    qx::bench::FreshMemory();
    state.counters["dataset_row_bytes"] = b.datasetRowBytes();
}
BENCHMARK(RegisterToOldestVsRawAllRows)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void EntriesFirstScreenVsRawFirst50(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    const std::string raw = withFirst(BuhOperReestrSql({}, "b.IdBook =:IdBook "), "B.DateOper");
    const TSqlParamValues params = {{"IDBOOK", Value(1)}};
    qx::bench::RunInterleaved(state, {[&] { b.entriesFirstScreen(); }, [&] { b.raw(raw, params); }, {}}, 7);
}
BENCHMARK(EntriesFirstScreenVsRawFirst50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void PriceListFirstScreenVsRawFirst50(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    TfrmPrice* w = b.openPriceList();
    const TSqlCondition list = w->ListQuery();
    w->free();
    std::string raw = list.Text;
    raw.replace(0, 6, "SELECT FIRST " + std::to_string(kScreen));
    qx::bench::RunInterleaved(state, {[&] { b.priceListFirstScreen(); }, [&] { b.raw(raw, list.Params); }, {}}, 7);
}
BENCHMARK(PriceListFirstScreenVsRawFirst50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void CardIndexFirstScreenVsRawFirst50(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    TfrmKart* k = b.openKart();
    std::string raw = k->Kart.SqlText();
    const TSqlParamValues params = k->Kart.Params();
    k->free();
    raw.replace(0, 6, "SELECT FIRST " + std::to_string(kScreen));
    qx::bench::RunInterleaved(state, {[&] { b.kartFirstScreen(); }, [&] { b.raw(raw, params); }, {}}, 7);
}
BENCHMARK(CardIndexFirstScreenVsRawFirst50)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
