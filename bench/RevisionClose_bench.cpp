// Closing a full revision of 10,000 counted goods items (each with a receipt
// and an issue of the section) through TShopRevision::CloseRevision against
// the same work done with plain prepared statements in one transaction: the
// opening stock, receipts, issues and counted rows read by four grouped
// queries and merged by item, the two documents' headers and rows, their
// stock, their statuses and the revision's. The two run interleaved and the
// ratio ours/raw is printed. Each round is followed, untimed, by reopening
// the revision (which un-posts and deletes the documents of either path).

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "documents/ShopDoc.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"
#include "warehouse/ShopRevision.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::db;

namespace {

constexpr int kItems = 10000;
constexpr int kIdRev = 1;

struct Bench : qx::bench::ShopBench {
    std::unique_ptr<TShopRevision> revision;

    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        // The count is spliced into the block as its loop limit and as the offset of the issue
        // rows' ids: receipts take Doc ids 1 to 10000, issues 10001 to 20000, so the two never
        // collide.
        const std::string n = std::to_string(kItems);
        base.db.exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (1, 'SKL', 'Склад', 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (2, 'IZL', 'Излишки', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (3, 'NED', 'Недостача', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад')",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (21, 'Оприходование', '+', 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (22, 'Списание', '-', 0)",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
            "Summa, CountRow) VALUES (1, '10.01.2024', 1, 10, 2, 0, 21, '+', 1, 0, 0, 0)",
            "INSERT INTO Main (Id, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
            "Summa, CountRow) VALUES (2, '11.01.2024', 3, 0, 1, 10, 22, '-', 1, 0, 0, 0)",
            "INSERT INTO Revision (Id, IdSection, DateDoc, NDoc, Status, IsPartial, NPrice, IdMovesIn, IdMovesOut, "
            "IdTypeOperIn, IdTypeOperOut) VALUES (1, 10, '15.01.2024', '1', 0, 0, 0, 21, 22, 2, 3)",
            // Book stock 10 + 5 - 2 = 13; even items counted 12, odd ones 14.
            "EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= " + n + ") DO BEGIN "
            "INSERT INTO Label (Id, Code, FullName, Ed, Status) VALUES (:i, :i, 'Товар ' || :i, 'шт', 0); "
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:i, :i, 10, 10, 13); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:i, 1, :i, 5, 0); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:i + " + n + ", 2, :i, 2, 0); "
            "INSERT INTO Revision_R (Id, IdRev, IdLabel, KolReal, CenaReal, SummaReal) "
            "VALUES (:i, 1, :i, 13 + 2 * MOD(:i, 2) - 1, 10, 10 * (13 + 2 * MOD(:i, 2) - 1)); "
            "i = i + 1; END END",
            "SET GENERATOR MAIN TO 1000",
            "SET GENERATOR DOC TO 100000",
        });
        revision = std::make_unique<TShopRevision>(shop);
    }

    // Both close() and raw() need the revision in status 0 and leave it closed, so reopen() has to
    // come between any two of them. A refusal throws, so that a run that did nothing is not timed
    // as a fast one.
    void close() {
        if (!revision->CloseRevision(kIdRev)) throw std::runtime_error("closing failed");
    }
    void reopen() {
        if (!revision->ReopenRevision(kIdRev)) throw std::runtime_error("reopening failed");
    }

    // Does the closing by hand in a single transaction: claim the revision, read everything into
    // maps, write the differences, then set the statuses and commit.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        // Assigning Status to itself changes no value, but Firebird holds the updated record for
        // this transaction until it ends, so another closing can't change it meanwhile. The
        // affected count doubles as the check: 0 means that the revision is absent or no longer a
        // draft.
        Statement lock(att, "UPDATE Revision SET Status = Status WHERE Id = :Id AND Status = 0");
        lock.set("Id", kIdRev);
        if (lock.execute(tx) != 1) throw std::runtime_error("not a draft");
        // Returns item id to quantity for one section. Rows of the same item add up and a NULL
        // quantity counts as 0. The Kart query has no IdType or Dat parameter, hence the flag.
        auto read = [&](const char* sql, bool dated) {
            Statement s(att, sql);
            s.set("IdSection", 10);
            if (dated) {
                s.set("IdType", 1);
                s.set("Dat", Value::date(TDateTime::fromDate(2024, 1, 15), DatePart::Date));
            }
            std::map<int64_t, double> m;
            Cursor c = s.open(tx);
            while (c.next()) {
                const std::vector<Value> r = c.row();
                m[r[0].asInt64()] += r[1].isNull() ? 0.0 : r[1].asDouble();
            }
            return m;
        };
        // All reading comes before the writing. The documents made below carry the revision's own
        // date, which the <= :Dat condition includes, so once posted they would count as stock
        // movements; reopening has to remove them before the next round reads.
        const auto kol0 = read("SELECT IdLabel, Kol0 FROM Kart WHERE IdSection = :IdSection ORDER BY IdLabel", false);
        const auto in = read("SELECT Doc.IdLabel, SUM(Doc.Kol) FROM Main JOIN Doc ON Doc.IdDoc = Main.Id "
                             "WHERE Main.IdSpr1 = :IdSection AND Main.IdType1 = :IdType AND Main.DateDoc <= :Dat "
                             "AND Main.Status > 0 AND Main.IsInvoice = 0 GROUP BY Doc.IdLabel ORDER BY Doc.IdLabel",
                             true);
        // Receipts have the section on side 1 of the document, issues have it on side 2; otherwise
        // the two queries are alike.
        const auto out = read("SELECT Doc.IdLabel, SUM(Doc.Kol) FROM Main JOIN Doc ON Doc.IdDoc = Main.Id "
                              "WHERE Main.IdSpr2 = :IdSection AND Main.IdType2 = :IdType AND Main.DateDoc <= :Dat "
                              "AND Main.Status > 0 AND Main.IsInvoice = 0 GROUP BY Doc.IdLabel ORDER BY Doc.IdLabel",
                              true);
        std::map<int64_t, std::pair<double, double>> counted;
        {
            Statement s(att, "SELECT IdLabel, KolReal, SummaReal FROM Revision_R WHERE IdRev = :IdRev ORDER BY IdLabel");
            s.set("IdRev", kIdRev);
            Cursor c = s.open(tx);
            while (c.next()) {
                const std::vector<Value> r = c.row();
                // A new key starts at zero for both numbers, so several counted rows of one item
                // are summed.
                auto& [kol, sum] = counted[r[0].asInt64()];
                kol += r[1].asDouble();
                sum += r[2].asDouble();
            }
        }
        Statement header(att, "INSERT INTO Main (Id, DateDoc, IdMoves, TypeMove, IdType1, IdSpr1, IdType2, IdSpr2, "
                              "Type1, IdParentDoc, Status, IsInvoice, Summa, CountRow) VALUES (:Id, :Dat, :IdMoves, "
                              ":TypeMove, :IdType1, :IdSpr1, :IdType2, :IdSpr2, 2, :IdRev, 0, 0, 0, 0)");
        // Kol, Cena and Summa each appear twice among the values, so one set() per name also fills
        // InputKol, CenaSeb and SummaSeb.
        Statement row(att, "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Ed, Cena, Cena_R, Summa, CenaV, SummaV, "
                           "CenaSeb, SummaSeb, IsNP) VALUES (:Id, :IdDoc, :IdLabel, :Kol, :Kol, 'шт', :Cena, 0, "
                           ":Summa, 0, 0, :Cena, :Summa, 0)");
        Statement stock(att, "UPDATE Kart SET KolTek = KolTek + :Kol WHERE IdLabel = :IdLabel AND IdSection = 10");
        // Slot 0 is the surplus document and slot 1 the shortage one; 0 means not created yet.
        int64_t docs[2] = {0, 0};
        // Creates the header the first time a difference of that kind turns up and afterwards
        // returns the same id, so a revision without shortages gets no shortage document. The
        // reference into docs is what remembers the id.
        auto document = [&](bool surplus) {
            int64_t& id = docs[surplus ? 0 : 1];
            if (id) return id;
            id = gen.NextId("MAIN");
            header.set("Id", id);
            header.set("Dat", Value::date(TDateTime::fromDate(2024, 1, 15), DatePart::Date));
            header.set("IdMoves", surplus ? 21 : 22);
            header.set("TypeMove", std::string(surplus ? "+" : "-"));
            // A surplus puts the section (type 1, record 10) on side 1 like a receipt, a shortage
            // puts it on side 2 like an issue, matching the sides the queries above look at.
            header.set("IdType1", surplus ? 1 : 3);
            header.set("IdSpr1", surplus ? 10 : 0);
            header.set("IdType2", surplus ? 2 : 1);
            header.set("IdSpr2", surplus ? 0 : 10);
            header.set("IdRev", kIdRev);
            header.execute(tx);
            return id;
        };
        double total = 0;
        // An item missing from a map counts as 0; find() is used because operator[] can't be
        // called on a const map.
        auto at = [](const std::map<int64_t, double>& m, int64_t k) {
            const auto it = m.find(k);
            return it == m.end() ? 0.0 : it->second;
        };
        for (const auto& [label, c] : counted) {
            // Added before the equality test below, so the revision's sum covers the items that
            // match the books too. With this data it is 5,000 x 140 + 5,000 x 120 = 1,300,000.
            total += c.second;
            const double book = at(kol0, label) + at(in, label) - at(out, label);
            // Quantities are compared as whole ten-thousandths, so floating-point noise from the
            // sums makes no document row. Item 1 compares 140000 with 130000 and is a surplus;
            // item 2 compares 120000 with 130000 and is a shortage.
            const int64_t k = std::llround(c.first * 10000), b = std::llround(book * 10000);
            if (k == b) continue;
            const bool surplus = k > b;
            // Kept positive either way; the document's kind carries the direction.
            const double diff = surplus ? c.first - book : book - c.first;
            // The price comes from the count itself, 140 / 14 = 10 for item 1. An item counted as
            // zero gets price 0 instead of a division by zero.
            const double cena = c.first > 0 ? c.second / c.first : 0;
            row.set("Id", gen.NextId("Doc"));
            // This call may insert the header, so it must run before row.execute() writes a row
            // that refers to it.
            row.set("IdDoc", document(surplus));
            row.set("IdLabel", label);
            row.set("Kol", diff);
            row.set("Cena", cena);
            row.set("Summa", cena * diff);
            row.execute(tx);
            // The sign is restored here: KolTek goes from 13 to 14 for odd items and to 12 for
            // even ones, which is the counted quantity.
            stock.set("Kol", surplus ? diff : -diff);
            stock.set("IdLabel", label);
            stock.execute(tx);
        }
        // Headers are inserted with status 0 and raised only after their rows and stock are
        // written; a slot still at 0 has no document to update.
        Statement status(att, "UPDATE Main SET Status = 3 WHERE Id = :Id");
        for (int64_t id : docs)
            if (id) {
                status.set("Id", id);
                status.execute(tx);
            }
        Statement closed(att, "UPDATE Revision SET Status = 1, SummaReal = :Summa WHERE Id = :Id");
        closed.set("Summa", total);
        closed.set("Id", kIdRev);
        closed.execute(tx);
        // Nothing above is visible to other transactions until this commit, including the one that
        // reopens the revision.
        tx.commit();
    }
};

void ClosingARevisionVsPreparedStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.close(); }, [&] { b.raw(); }, [&] { b.reopen(); }}, 5);
}
BENCHMARK(ClosingARevisionVsPreparedStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
