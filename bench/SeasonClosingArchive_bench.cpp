// The archive and the deletion of a closed period: 100,000 old documents
// with 500,000 rows (and 1,000 documents of the new period) archived and
// deleted by the closing's steps, against the raw INSERT ... SELECT and
// DELETE statements over the whole period, each in one transaction that is
// rolled back afterwards. The two run interleaved and the ratio ours/raw is
// printed (goal: within 1.5). Runs against a fresh embedded database with
// the program's schema.

#include "closing/SeasonClosingSchema.h"
#include "closing/ShopSeasonClosing.h"
#include "core/data/CommonSql.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Firebird.h"
#include "trade/core/Shop.h"

#include "Interleaved.h"
#include "ShopBench.h"

#include <benchmark/benchmark.h>

#include <set>
#include <stdexcept>
#include <string>

using namespace qx::db;

namespace {

// Fills one database with documents on both sides of a cut-off date, then clears the earlier side
// in two ways: through the closing class and through hand-written SQL. The constructor seeds the
// rows and gathers the column lists from which raw() builds its INSERT statements. Both ways work
// on the same rows and end in a rollback, so the next run meets the full data again, whichever of
// the two went before. The date is an exclusive bound: a document of 1 April 2024 itself would
// stay.
const TDateTime kNewDate = TDateTime::fromDate(2024, 4, 1);

struct Bench : qx::bench::ShopBench {
    Bench() : ShopBench(qx::bench::SetMainShop::Yes) {
        EnsureArchiveColumns(base.conn.Attachment());
        // Document k gets the row ids 5k to 5k + 4, so k = 1 takes 5 to 9 and k = 2 starts at 10
        // without a clash. Ids 1 to 100000 fall before the cut-off and 100001 to 101000 after it;
        // raw() relies on this split where it deletes by id.
        base.db.exec({
            "EXECUTE BLOCK AS DECLARE k INTEGER = 1; BEGIN WHILE (k <= 101000) DO BEGIN "
            "INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, Status, Summa) "
            "VALUES (:k, IIF(:k <= 100000, '10.03.2024', '10.04.2024'), :k, 20, 201, 21, 0, 15, 1, 50); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (5 * :k, :k, 1, 1, 10, 10); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (5 * :k + 1, :k, 2, 1, 10, 10); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (5 * :k + 2, :k, 3, 1, 10, 10); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (5 * :k + 3, :k, 4, 1, 10, 10); "
            "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (5 * :k + 4, :k, 5, 1, 10, 10); "
            "IF (MOD(:k, 100) = 0) THEN "
            "INSERT INTO ModelCalcValue (Id, IdMain, IdModelCalc, IdDoc, ParamName, ParamValue) "
            "VALUES (:k, :k, 1, 0, 'P', 1); "
            "k = k + 1; END END",
        });
        // ID is left out because raw() fills it from a generator. For the rows IDDOC is left out
        // as well, since it must take the new archive id and not the old one.
        for (const TCatalogueField& f : CatalogueFields(base.conn, "MAIN"))
            if (f.Name != "ID") mainColumns += ", " + f.Name;
        for (const TCatalogueField& f : CatalogueFields(base.conn, "DOC"))
            if (f.Name != "ID" && f.Name != "IDDOC") docColumns += ", " + f.Name;
    }

    // The && keeps the deletion from starting when archiving has failed. The rollback comes before
    // the throw, so a reported failure also leaves the seeded rows in place.
    void ours() {
        TShopSeasonClosing c(shop);
        c.NewSeasonDate = kNewDate;
        c.IdArcPeriod = 1;
        c.UseProcedureForDelete = false;
        std::string e;
        c.StartDatabaseTransaction();
        const bool ok = c.WriteDocsToArchive(e) && c.DeleteDocsFromBase(e);
        c.RollbackDatabaseTransaction();
        if (!ok) throw std::runtime_error(e);
    }

    // The period archived and deleted whole, statement by statement.
    void raw() {
        Attachment& att = base.db.attachment();
        Transaction tx(att);
        const Value dat = Value::date(kNewDate, DatePart::Date);
        auto run = [&](const std::string& sql, bool withDate) {
            Statement s(att, sql);
            if (withDate) s.set("Dat", dat);
            s.execute(tx);
        };
        std::string from;
        // A comma and a space precede each name, so it starts at at + 2 and runs to the next
        // separator: ", DATEDOC, NDOC" becomes ", Main.DATEDOC, Main.NDOC". After the last name
        // next is npos, which also ends the loop.
        for (size_t at = 0; at < mainColumns.size();) {
            const size_t next = mainColumns.find(", ", at + 2);
            from += ", Main." + mainColumns.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            at = next;
        }
        // Has to come first: IdBeforeArc keeps the old document id, and the next two inserts join
        // on it to find the new one.
        run("INSERT INTO Arc_Main (Id, IdArcPeriod, IdBeforeArc" + mainColumns + ") SELECT GEN_ID(ARC_MAIN, 1), 1, Main.Id" +
                from + " FROM Main WHERE Main.DateDoc < :Dat",
            true);
        std::string docFrom;
        for (size_t at = 0; at < docColumns.size();) {
            const size_t next = docColumns.find(", ", at + 2);
            docFrom += ", d." + docColumns.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            at = next;
        }
        run("INSERT INTO Arc_Doc (Id, IdDoc, IdBeforeArc" + docColumns + ") SELECT GEN_ID(ARC_DOC, 1), a.Id, d.Id" +
                docFrom + " FROM Arc_Main a JOIN Doc d ON d.IdDoc = a.IdBeforeArc WHERE a.IdArcPeriod = 1",
            false);
        run("INSERT INTO Arc_ModelCalcValue (Id, IdArcPeriod, IdMain, IdMainBeforeArc, ParamName, ParamValue, "
            "IsManualChange) SELECT GEN_ID(ARC_MODELCALCVALUE, 1), 1, a.Id, v.IdMain, v.ParamName, v.ParamValue, "
            "v.IsManualChange FROM Arc_Main a JOIN ModelCalcValue v ON v.IdMain = a.IdBeforeArc WHERE a.IdArcPeriod = 1",
            false);
        run("UPDATE Kart SET Kol0 = 0 WHERE Kol0 <> 0", false);
        // The id range picks the same documents as the date does in Main, because the seed dates
        // ids up to 100000 before the cut-off.
        run("DELETE FROM Doc WHERE IdDoc < 100001 AND IdDoc > 0", false);
        run("DELETE FROM DocAction WHERE (IdDoc < 100001 AND TableName = 'MAIN') OR (DateAction < :Dat)", true);
        run("DELETE FROM ModelCalcValue WHERE IdMain < 100001 AND IdMain > 0", false);
        run("DELETE FROM Main WHERE DateDoc < :Dat", true);
        tx.rollback();
    }

    // Both lists begin with a separator, so they can be appended straight after a fixed column.
    std::string mainColumns, docColumns;
};

void ArchiveAndDeletionVsTheirBulkStatements(benchmark::State& state) {
    Bench& b = qx::bench::Shared<Bench>();
    qx::bench::RunInterleaved(state, {[&] { b.ours(); }, [&] { b.raw(); }, {}}, 3);
}
BENCHMARK(ArchiveAndDeletionVsTheirBulkStatements)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
