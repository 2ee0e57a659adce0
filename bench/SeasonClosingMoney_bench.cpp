// The money balances of a closing (objects and analytic records, suppliers,
// buyers, internal moves) over 100,000 period documents and 50,000 payment
// links, against the same grouped and ordered queries run with plain
// statements and read to their end. The two run interleaved and the ratio
// ours/raw is printed (goal: within 1.5). Runs against a fresh embedded
// database with the program's schema.

#include "closing/ShopSeasonClosing.h"
#include "core/data/CommonSql.h"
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

// Seeds ten thousand identical groups of ten documents and five payment links, then works out what
// is owed and held at the cut-off date in two ways. ours() runs four calculations of the closing
// class; raw() sends plain queries and only collects their rows, without matching payments to
// debts. Lists read early in raw() drive the later queries: operation types decide which sums and
// which supplier or buyer queries are sent. The date is an exclusive bound, and all seeded
// documents, dated 10 March 2024, fall before it.
const TDateTime kNewDate = TDateTime::fromDate(2024, 4, 1);

// Begins with AND, so it must follow another condition, and it names the table Main, so a query
// using another alias needs its own copy. Adding 0 to a column keeps Firebird from using an index
// on it, which leaves the choice to the other conditions. Each query that includes this text must
// be given Dat.
const char* const kPeriod = " AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0 AND Main.DateDoc < :Dat";

struct Bench : qx::bench::ShopBench {

    // Group k uses document ids 10k + 1 to 10k + 10 and link ids 5k + 1 to 5k + 5. For k = 7 the
    // documents are 71 to 80, the supplier type is 43, the buyer type 53 and the firm 508. The
    // supplier payment of 100 is split 60 and 40 over invoices of 60 and 50, and the buyer's 90 is
    // split 70 and 20 over sales of 70 and 30. So each group leaves 10 open on either side, while
    // the internal move of 50 is paid in full.
    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        // Two warehouses acting as counterparties, a till, a currency
        // account, advances by 200 persons, five suppliers and five buyers
        // with 100 firms, a bank. Each ten documents: two supplier invoices
        // paid by one payment, two sales paid by one payment, an advance, a
        // currency move, an internal move and its internal payment.
        base.db.exec({
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr) VALUES (20, 'SKL1', 'Склад 1', 1, 0, 200)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr) VALUES (21, 'SKL2', 'Склад 2', 1, 0, 200)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdTypeOperRow) VALUES (201, 200, '1', 'Склад 1', 20)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, IdTypeOperRow) VALUES (202, 200, '2', 'Склад 2', 21)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent) "
            "VALUES (22, 'OST', 'Остатки', 0, 0, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent, IdCurrency) "
            "VALUES (30, 'KASSA', 'Касса', 0, 0, 0, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent, IdCurrency) "
            "VALUES (31, 'VAL', 'Валюта', 0, 0, 0, 0, 5)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent, IdCurrency) "
            "VALUES (32, 'PODOT', 'Подотчет', 0, 0, 300, 0, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent, IdCurrency) "
            "VALUES (60, 'BANK', 'Банк', 0, 0, 0, 0, 0)",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 200) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (3000 + :i, 300, :i, 'Лицо ' || :i); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100) DO BEGIN "
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (500 + :i, 500, :i, 'Фирма ' || :i); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 5) DO BEGIN "
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent) "
            "VALUES (41 + :i, 'P' || :i, 'Поставщик ' || :i, 0, 0, 500, 1); "
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_spr, TypeKontragent) "
            "VALUES (51 + :i, 'B' || :i, 'Покупатель ' || :i, 0, 0, 500, 2); "
            "i = i + 1; END END",
            "EXECUTE BLOCK AS DECLARE k INTEGER = 0; DECLARE b INTEGER; DECLARE s INTEGER; DECLARE f INTEGER; "
            "BEGIN WHILE (k < 10000) DO BEGIN "
            "b = 10 * :k; s = 41 + MOD(:k, 5); f = 501 + MOD(:k, 100); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, Summa2) "
            "VALUES (:b + 1, '10.03.2024', 20, 201, :s, :f, 1, 0, 60, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, Summa2) "
            "VALUES (:b + 2, '10.03.2024', 20, 201, :s, :f, 1, 0, 50, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, Summa2) "
            "VALUES (:b + 3, '10.03.2024', :s, :f, 60, 0, 1, 0, 100, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, Summa2) "
            "VALUES (:b + 4, '10.03.2024', :s + 10, :f, 20, 201, 1, 0, 70, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, Summa2) "
            "VALUES (:b + 5, '10.03.2024', :s + 10, :f, 20, 201, 1, 0, 30, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, Summa2) "
            "VALUES (:b + 6, '10.03.2024', 60, 0, :s + 10, :f, 1, 0, 90, 0); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa) "
            "VALUES (:b + 7, '10.03.2024', 32, 3001 + MOD(:k, 200), 30, 0, 1, 0, 10); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa, SummaV, "
            "IdCurrency) VALUES (:b + 8, '10.03.2024', 31, 0, 30, 0, 1, 0, 10, 1, 5); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa) "
            "VALUES (:b + 9, '10.03.2024', 21, 202, 20, 201, 1, 0, 50); "
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, Summa) "
            "VALUES (:b + 10, '10.03.2024', 20, 201, 21, 202, 1, 0, 50); "
            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, IsInvoice, TypeKontragent) "
            "VALUES (5 * :k + 1, :b + 3, :b + 1, 60, 0, 1); "
            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, IsInvoice, TypeKontragent) "
            "VALUES (5 * :k + 2, :b + 3, :b + 2, 40, 0, 1); "
            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, IsInvoice, TypeKontragent) "
            "VALUES (5 * :k + 3, :b + 6, :b + 4, 70, 0, 2); "
            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, IsInvoice, TypeKontragent) "
            "VALUES (5 * :k + 4, :b + 6, :b + 5, 20, 0, 2); "
            "INSERT INTO PlatByDoc (Id, IdPlat, IdDoc, Summa, IsInvoice, TypeKontragent) "
            "VALUES (5 * :k + 5, :b + 10, :b + 9, 50, 0, 2); "
            "k = k + 1; END END",
        });
    }

    // A new closing object is made for each run, so no result list carries over from the run
    // before. Type 22 is the seeded balance type, the same one raw() excludes through :R. The
    // calculations stop at the first that fails, and its message is thrown.
    size_t ours() {
        TShopSeasonClosing c(shop);
        c.IdTypeOperRest = 22;
        c.NewSeasonDate = kNewDate;
        std::string e;
        if (!c.CalcOperQuantity(e) || !c.CalcOperQuantityByKontragent1(e) || !c.CalcOperQuantityByKontragent2(e) ||
            !c.CalcOperQuantityByInnerMoves(e))
            throw std::runtime_error(e);
        return c.OperRestList.size() + c.KontragentRestList1.size() + c.KontragentRestList2.size();
    }

    // The same statements, each read to its end.
    size_t raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        size_t rows = 0;
        // Runs one query and returns its rows after adding their number to the total. The rows are
        // copied out before the return, so a caller can loop over them and call read again inside
        // the loop with no cursor left open. The names in params must be those the SQL text uses.
        auto read = [&](const std::string& sql, const std::vector<std::pair<const char*, Value>>& params) {
            Statement s(att, sql);
            for (const auto& [name, value] : params) s.set(name, value);
            Cursor c = s.open(tx);
            std::vector<std::vector<Value>> out;
            while (c.next()) out.push_back(c.row());
            rows += out.size();
            return out;
        };
        // Built once and bound to every query with a date condition, so all of them cut the period
        // at the same day.
        const Value dat = Value::date(kNewDate, DatePart::Date);
        // Objects and analytic records.
        for (const auto& o : read("SELECT Id, Code, Name, Type_spr, IdCurrency FROM Type_oper WHERE Status >= 0 AND "
                                  "Has_row = 0 AND TypeKontragent NOT IN (1, 2) AND Id <> :R",
                                  {{"R", Value(22)}})) {
            const Value id = o[0];
            // Of the seeded types only 32 has analytic records and only 31 has a currency. Type 31
            // therefore gets four sums, two sides times Summa and SummaV, while 30, 32 and 60 get
            // two each.
            const bool analytic = o[3].asIntOr() > 0, currency = o[4].asIntOr() > 0;
            for (int side : {1, 2}) {
                const std::string n = std::to_string(side);
                for (bool v : {false, true}) {
                    // The first pass sums the main amount for every object; the second sums the
                    // currency amount and is made only for an object that has a currency.
                    if (v && !currency) continue;
                    const std::string sum = v ? "SUM(Main.SummaV)" : "SUM(Main.Summa)";
                    const std::string cur = v ? " AND Main.IdCurrency = :C" : "";
                    std::vector<std::pair<const char*, Value>> p = {{"T", id}, {"Dat", dat}};
                    // C is bound only on the currency pass, because only then does the text
                    // contain :C.
                    if (v) p.push_back({"C", o[4]});
                    // With analytic records the sum is split by the record on the same side, so
                    // type 32 on side 1 gives 200 rows, one per person, each 50 advances of 10, or
                    // 500. Without them there is no GROUP BY, and one row comes back even if no
                    // document matches.
                    if (analytic)
                        read("SELECT Main.IdSpr" + n + ", " + sum + " FROM Main WHERE Main.IdType" + n + " = :T" +
                                 kPeriod + cur + " GROUP BY Main.IdSpr" + n + " ORDER BY Main.IdSpr" + n,
                             p);
                    else
                        read("SELECT " + sum + " FROM Main WHERE Main.IdType" + n + " = :T" + kPeriod + cur, p);
                }
            }
            // The records are listed apart from the sums, since a grouped sum has no row for a
            // record without documents.
            if (analytic) read("SELECT Id FROM CommonSpr WHERE Id_Type = :K ORDER BY Id", {{"K", o[3]}});
        }
        // Suppliers and buyers.
        const std::string docs = "SELECT Main.Id, Main.NDoc, Main.N_Sf, Main.DateDoc, Main.IdType1, Main.IdSpr1, "
                                 "Main.IdType2, Main.IdSpr2, Main.Summa, Main.Summa2 FROM Main WHERE ";
        // Selects documents where type K stands on side 1, or on side 2 with a negative amount,
        // which turns the direction round. The next condition is its mirror image. For K = 41 a
        // payment of 100 with 41 on side 1 matches this one, and an invoice of 60 with 41 on side
        // 2 matches the other. An amount of zero matches neither.
        const std::string in = "((#.IdType1 = :K AND #.Summa > 0) OR (#.IdType2 = :K AND #.Summa < 0))";
        const std::string out = "((#.IdType2 = :K AND #.Summa > 0) OR (#.IdType1 = :K AND #.Summa < 0))";
        // Puts a table name in place of each # in a copy of the condition, so "#.Summa > 0"
        // becomes "Main.Summa > 0". The name itself must not contain #, or the loop would never
        // end.
        auto on = [](std::string c, const char* t) {
            for (size_t at; (at = c.find('#')) != std::string::npos;) c.replace(at, 1, t);
            return c;
        };
        // The same period condition for the second document of a link, joined as M; both ends of a
        // link have to lie in the period.
        const std::string mPeriod = " AND M.Status+0 > 0 AND M.IsInvoice+0 = 0 AND M.DateDoc < :Dat";
        for (int kind : {1, 2}) {
            read("SELECT CommonSpr.Id, CommonSpr.IdTypeOperRow FROM CommonSpr JOIN Type_oper ON Type_oper.Id = "
                 "CommonSpr.IdTypeOperRow WHERE CommonSpr.IdTypeOperRow > 0 AND Type_oper.Has_row = 1",
                 {});
            // All types are read and the kind is checked here, so the whole list is fetched, and
            // counted, once for suppliers and once for buyers.
            for (const auto& k : read("SELECT Id, IdSpr, TypeKontragent FROM Type_oper", {})) {
                if (k[2].asIntOr() != kind) continue;
                const std::vector<std::pair<const char*, Value>> p = {{"K", k[0]}, {"Dat", dat}};
                // The link queries also take Kind; the two document queries have no such parameter
                // and use p.
                const std::vector<std::pair<const char*, Value>> pk = {{"K", k[0]}, {"Dat", dat}, {"Kind", Value(kind)}};
                // A supplier is paid with its type on side 1 and invoices with it on side 2; for a
                // buyer the sides are swapped. For type 41, which occurs in every fifth group,
                // this gives 2,000 payments and 4,000 invoices.
                const std::string& pays = kind == 1 ? in : out;
                const std::string& debts = kind == 1 ? out : in;
                read(docs + on(pays, "Main") + kPeriod + " ORDER BY Main.Id", p);
                read(docs + on(debts, "Main") + kPeriod + " ORDER BY Main.Id", p);
                // Links seen from the payment: Main is the payment and M the document it pays. The
                // order by IdPlat brings all links of one payment together.
                read("SELECT PlatByDoc.IdPlat, PlatByDoc.Summa, M.Id, M.IdType1, M.IdSpr1, M.IdType2, M.IdSpr2, M.Summa "
                     "FROM PlatByDoc JOIN Main ON Main.Id = PlatByDoc.IdPlat JOIN Main M ON M.Id = PlatByDoc.IdDoc "
                     "WHERE " + on(pays, "Main") + kPeriod +
                         " AND PlatByDoc.Summa > 0 AND PlatByDoc.IsInvoice = 0 AND PlatByDoc.TypeKontragent = :Kind" +
                         mPeriod + " ORDER BY PlatByDoc.IdPlat",
                     pk);
                // The same links seen from the debt: here Main is the document and M the payment,
                // and the order is by IdDoc.
                read("SELECT PlatByDoc.IdDoc, PlatByDoc.Summa, M.Id, M.IdType1, M.IdSpr1, M.IdType2, M.IdSpr2, M.Summa "
                     "FROM PlatByDoc JOIN Main ON Main.Id = PlatByDoc.IdDoc JOIN Main M ON M.Id = PlatByDoc.IdPlat "
                     "WHERE " + on(debts, "Main") + kPeriod +
                         " AND PlatByDoc.IsInvoice = 0 AND PlatByDoc.TypeKontragent = :Kind" + mPeriod +
                         " ORDER BY PlatByDoc.IdDoc",
                     pk);
            }
        }
        // Internal moves.
        read("SELECT DISTINCT CommonSpr.IdTypeOperRow FROM CommonSpr JOIN Type_oper ON Type_oper.Id = "
             "CommonSpr.IdTypeOperRow WHERE CommonSpr.IdTypeOperRow > 0 AND Type_oper.Has_row = 1",
             {});
        // D is the document and P its payment. The four joins to Type_oper demand Has_row = 1 on
        // both sides of both, which drops links with a supplier, a buyer or the bank. What remains
        // is the fifth link of each group, 10,000 rows.
        read("SELECT PlatByDoc.IdDoc, PlatByDoc.IdPlat, PlatByDoc.Summa, D.IdType1, D.IdType2, P.IdType1, P.IdType2 "
             "FROM PlatByDoc JOIN Main D ON D.Id = PlatByDoc.IdDoc JOIN Main P ON P.Id = PlatByDoc.IdPlat "
             "JOIN Type_oper D1 ON D1.Id = D.IdType1 AND D1.Has_row = 1 JOIN Type_oper D2 ON D2.Id = D.IdType2 AND "
             "D2.Has_row = 1 JOIN Type_oper P1 ON P1.Id = P.IdType1 AND P1.Has_row = 1 JOIN Type_oper P2 ON P2.Id = "
             "P.IdType2 AND P2.Has_row = 1 WHERE PlatByDoc.IsInvoice = 0 AND PlatByDoc.TypeKontragent IN (1, 2) AND "
             "D.Status+0 > 0 AND D.IsInvoice+0 = 0 AND D.DateDoc < :Dat AND D.Summa > 0 AND P.Status+0 > 0 AND "
             "P.IsInvoice+0 = 0 AND P.DateDoc < :Dat AND P.Summa > 0 ORDER BY PlatByDoc.IdDoc",
             {{"Dat", dat}});
        // Both sides must be one of the two seeded warehouse types, 20 and 21, which selects the
        // last two documents of each group, 20,000 in all. Another warehouse in the seed would
        // need its own parameters here.
        read(docs + "(Main.IdType1 = :A1 OR Main.IdType1 = :A2) AND (Main.IdType2 = :B1 OR Main.IdType2 = :B2)" +
                 kPeriod + " ORDER BY Main.Id",
             {{"A1", Value(20)}, {"A2", Value(21)}, {"B1", Value(20)}, {"B2", Value(21)}, {"Dat", dat}});
        tx.commit();
        return rows;
    }
};

void MoneyBalancesVsTheirQueriesReadToTheEnd(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    // Both lambdas use the same Bench, so the two ways are measured over the same seeded rows.
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 3);
}
BENCHMARK(MoneyBalancesVsTheirQueriesReadToTheEnd)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
