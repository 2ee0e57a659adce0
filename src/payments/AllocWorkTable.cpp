/*
 * Rewrites the links between payments and documents after their amounts were edited in a table,
 * and guards against changes made elsewhere in the meantime. LinksPrintOf gives a text that
 * changes with the stored links; RewriteLinks compares such a text first, then checks the amounts
 * that grew, deletes the old links and adds the new ones. DocumentRestNow and PaymentRestNow
 * compute a current rest from the database for such a check, and SetLinkAmount fills the amounts
 * of a link.
 */
#include "payments/AllocWorkTable.h"

#include "core/data/CommonUtil.h"
#include "payments/PlatByDocSql.h"
#include "platform/db/FieldReaders.h"
#include "references/csCurrency.h"
#include "ui/base/WaitMessage.h"

#include <map>

namespace payments_alloc {

// The result is only meant to be compared for equality. Links with ids 10 and 12 give a count of
// 2, a last id of 12 and an id sum of 22. Column merely chooses between two fixed names, and
// anything other than IdPlat means IdDoc.
std::string LinksPrintOf(TqxSqlConnection& Connection, const std::string& Column, int Id) {
    // Ids come from a generator that never steps back: a link written anew
    // has a new one, a removed one lowers the count. Their sum is taken as a
    // double: the engine sums an integer column into an integer, which a
    // payment of some thousand links of large ids overflows.
    const TSelectedRows r = payments_sql::Rows(
        Connection,
        "SELECT COUNT(*) AS N, MAX(Id) AS LastId, SUM(CAST(Id AS DOUBLE PRECISION)) AS Ids, SUM(Summa) AS S, "
        "SUM(SummaV) AS SV FROM PlatByDoc "
        "WHERE " + std::string(Column == "IdPlat" ? "IdPlat" : "IdDoc") + " = :Id",
        {{"Id", Value(Id)}});
    std::string out;
    for (const char* n : {"N", "LastId", "Ids", "S", "SV"}) {
        const Value v = r.First(n);
        // The id sum comes back as a double and is printed as a whole number, so its text does not
        // depend on how doubles are formatted.
        out += (std::string_view(n) == "Ids" && !v.isNull() ? std::to_string(v.asInt64()) : vstr(v)) + ";";
    }
    return out;
}

// The rest is computed as if the link of this payment did not exist, so it is the most that link
// may hold. With a sum of 1000, 700 paid of which 200 by this payment, and 100 returned, it is
// 1000 - (700 - 200) - 100 = 400. A missing document gives 0.
double DocumentRestNow(TShopPlatByDoc& Pay, TqxSqlConnection& Connection, int IdDoc, int IdPlat, int Kind,
                       bool WithSumma2, bool InCurrency, int Digits) {
    // The lock comes before the read; the other way round the figures could change between the
    // two.
    Pay.LockMainRow(IdDoc);
    // The document's links are found by the document (a payment may have
    // thousands); run once per row of a window, so kept prepared.
    (void)Connection;
    // Adding 0 to IdPlat keeps an index on that column out of the search, leaving IdDoc to lead
    // it.
    const TSelectedRows r = payments_sql::Rows(
        Pay.Prepared(
            "SELECT m.Summa, m.Summa2, m.SummaOpl, m.SummaBack, m.SummaV, m.SummaOplV, m.SummaBackV,\n"
            "  (SELECT SUM(l.Summa) FROM PlatByDoc l WHERE l.IdDoc = m.Id AND l.IdPlat + 0 = :IdPlat1\n"
            "    AND l.TypeKontragent = :Kind1) AS Link,\n"
            "  (SELECT SUM(l.SummaV) FROM PlatByDoc l WHERE l.IdDoc = m.Id AND l.IdPlat + 0 = :IdPlat2\n"
            "    AND l.TypeKontragent = :Kind2) AS LinkV\n"
            "FROM Main m WHERE m.Id = :Id"),
        {{"IdPlat1", Value(IdPlat)}, {"IdPlat2", Value(IdPlat)}, {"Kind1", Value(Kind)}, {"Kind2", Value(Kind)},
         {"Id", Value(IdDoc)}});
    if (r.Empty()) return 0;
    auto n = [&](const char* Name) { return vnum(r.First(Name)); };
    auto rnd = [Digits](double V) { return RoundToDigits(Digits, V); };
    // Rounded part by part, as the rows were.
    return InCurrency ? rnd(rnd(n("SummaV")) - rnd(n("SummaOplV") - n("LinkV")) - rnd(n("SummaBackV")))
                      : rnd(rnd(n("Summa") + (WithSumma2 ? n("Summa2") : 0.0)) - rnd(n("SummaOpl") - n("Link")) -
                            rnd(n("SummaBack")));
}

// The counterpart for a payment, again without the link in question: 500 in all, 300 given, of
// which 100 to this document, leaves 500 - (300 - 100) = 300.
double PaymentRestNow(TShopPlatByDoc& Pay, TqxSqlConnection& Connection, int IdPlat, int IdDoc, int Kind,
                      bool WithSumma2, bool InCurrency, int Digits) {
    Pay.LockMainRow(IdPlat);
    // The digit becomes part of a column name, which cannot be a parameter. It is one of two
    // literals, so a Kind other than 1 reads SummaToOpl2.
    const std::string k = Kind == 1 ? "1" : "2";
    const TSelectedRows r = payments_sql::Rows(
        Connection,
        "SELECT m.Summa, m.Summa2, m.SummaToOpl" + k + " AS Given, m.SummaV,\n"
        "  (SELECT SUM(l.SummaV) FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.TypeKontragent = :Kind1\n"
        "    AND l.IsInvoice = 0) AS GivenV,\n"
        "  (SELECT SUM(l.Summa) FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.IdDoc = :IdDoc1\n"
        "    AND l.TypeKontragent = :Kind2) AS Link,\n"
        "  (SELECT SUM(l.SummaV) FROM PlatByDoc l WHERE l.IdPlat = m.Id AND l.IdDoc = :IdDoc2\n"
        "    AND l.TypeKontragent = :Kind3) AS LinkV\n"
        "FROM Main m WHERE m.Id = :Id",
        {{"Kind1", Value(Kind)}, {"Kind2", Value(Kind)}, {"Kind3", Value(Kind)}, {"IdDoc1", Value(IdDoc)},
         {"IdDoc2", Value(IdDoc)}, {"Id", Value(IdPlat)}});
    if (r.Empty()) return 0;
    auto n = [&](const char* Name) { return vnum(r.First(Name)); };
    auto rnd = [Digits](double V) { return RoundToDigits(Digits, V); };
    // The payment's rest as the rows show it: returns do not count.
    return InCurrency ? rnd(rnd(n("SummaV")) - rnd(n("GivenV") - n("LinkV")))
                      : rnd(rnd(n("Summa") + (WithSumma2 ? n("Summa2") : 0.0)) - rnd(n("Given") - n("Link")));
}

// Returns the ids whose links were deleted or added, including those written back with the same
// amount. Failures are thrown, possibly after some links are already gone, and nothing is undone
// here, so the caller has to roll back.
std::set<int> RewriteLinks(TShopPlatByDoc& Pay, qx::db::DataSet& Rows, const TLinkRewrite& How) {
    if (How.Links && How.Links() != How.LinksPrint) throw std::runtime_error(How.ChangedElsewhere);
    // Was is the amount linked before the edit, Part the amount wanted now, and Saldo the rest the
    // table showed, each summed over the rows of one id.
    struct Group {
        double Was = 0, Part = 0, Saldo = 0;
        int FirstRecNo = 0;
        std::string Caption;
    };
    // The rows of one document in the order of the table.
    std::vector<int> order;
    // The map is sorted by id, so the separate list is what preserves the table order for the
    // writes.
    std::map<int, Group> groups;
    for (Rows.first(); !Rows.eof(); Rows.next()) {
        // Read-only rows and rows without an id take no part, neither in the sums nor in the
        // rewriting.
        if (qx::db::intOf(Rows, How.RowId) <= 0 || qx::db::intOf(Rows, "IsReadOnly") >= 1) continue;
        const int id = qx::db::intOf(Rows, How.RowId);
        auto [it, added] = groups.try_emplace(id);
        // Only the first row of an id sets the record number and caption; later ones just add up.
        // Two rows with 100 and 50 become one link of 150.
        if (added) {
            it->second.FirstRecNo = Rows.recNo();
            order.push_back(id);
        }
        it->second.Was += qx::db::floatOf(Rows, "WasSumma");
        it->second.Part += qx::db::floatOf(Rows, "SummaPlat");
        it->second.Saldo += qx::db::floatOf(Rows, "SaldoDoc");
        if (added && Rows.findField("NDoc"))
            it->second.Caption = " (№ " + Trim(Rows.fieldByName("NDoc").asString()) +
                                 (Rows.findField("DateDoc") && !Rows.fieldByName("DateDoc").isNull()
                                      ? " от " + FormatDateTime("dd/mm/yyyy", Rows.fieldByName("DateDoc").asDateTime())
                                      : std::string()) +
                                 ")";
    }
    if (How.RestNow) {
        constexpr double kCent = 0.005;
        for (int id : order) {
            const Group& g = groups[id];
            // Only growth needs the check, so a lowered amount costs no query. Half a cent of
            // tolerance absorbs the noise of adding doubles.
            if (g.Part <= g.Was + kCent) continue;
            const double rest = How.RestNow(id);
            // A smaller rest alone is no conflict. If 500 was shown and 250 is left now, a part of
            // 300 is refused but one of 200 goes through.
            if (rest < g.Saldo - kCent && g.Part > rest + kCent)
                throw std::runtime_error(How.TakenElsewhere + g.Caption);
        }
    }
    std::set<int> touched;
    std::string refused;
    // All deletions come before the first addition, so an amount moved from one document to
    // another is free again when it is linked anew.
    for (int id : order) {
        if (groups[id].Was == 0) continue;
        const auto [doc, plat] = How.Pair(id);
        if (!Pay.DeleteLink(doc, plat, How.DeleteNote, false, refused))
            throw std::runtime_error(std::string(kDeleteError) + (refused.empty() ? "" : ": " + refused));
        touched.insert(id);
    }
    GlobalWaitMessage().ShowMessage("Запись данных");
    for (int id : order) {
        const Group& g = groups[id];
        // A part of zero means the link is just removed; the id is already in the result from the
        // deletion.
        if (g.Part <= 0) continue;
        // The gathering loop left the table at its end, and How.Link is given the table, so it has
        // to stand on the row of this id again.
        Rows.setRecNo(g.FirstRecNo);
        const TPlatLink link = How.Link(id, g.Part, Rows);
        if (Pay.AddLink(link, How.AddNote, false, refused) <= 0) throw std::runtime_error(refused);
        touched.insert(id);
    }
    return touched;
}

// Part is in the currency of the table. For base currency only Summa is set and the currency
// fields keep what they held; otherwise Part goes unchanged into SummaV, and Summa gets its base
// value rounded to two digits.
void SetLinkAmount(TPlatLink& Link, double Part, bool InCurrency, TcsCurrency& Currencies, int IdCurrency,
                   double CursV) {
    if (!InCurrency) {
        Link.Summa = Currency::fromDouble(Part);
        return;
    }
    Link.Summa = Currency::fromDouble(RoundToDigits(2, Currencies.ToBaseSum(IdCurrency, Part, CursV)));
    Link.SummaV = Part;
    Link.CursV = CursV;
    Link.IdCurrency = IdCurrency;
}

} // namespace payments_alloc
