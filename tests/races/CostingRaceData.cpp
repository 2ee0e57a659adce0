/*
 * Builds one month of receipts and sales of a single label and checks the cost matching done over
 * it. March writes the documents, and the matches are read from CalcSum0, where a row links a
 * receipt row to a sale row with a quantity and a price. The three invariants select the matches
 * or sale rows that break a rule, so no rows means that it holds. CostRunsSayTrue adds what they
 * let through: a sale left partly or wholly unmatched after a run that reported success.
 */
#include "CostingRaceData.h"

#include "ShopRaceData.h"

namespace qx::races::costing {

void March(RaceEnterprise& E) {
    // Comes first because the updates of Moves 2 and Label below need their rows in place: an
    // update that finds none changes nothing and raises no error.
    shop::Basics(E);
    const char* sql[] = {
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (4, 'POK', 'Покупатели', 0, 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (40, 300, '40', 'Покупатель', 0)",
        "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection, IdRights) VALUES (3, 'Продажа', '-', 0, 1, 500)",
        "UPDATE Moves SET TypeCenaInSeb = 1 WHERE Id = 2",
        "INSERT INTO LabelCategory (Id, Name, TypeCenaSeb) VALUES (1, 'ФИФО', 0)",
        "UPDATE Label SET IdCategory = 1",
    };
    for (const char* s : sql) E.Exec(s);
    // Writes a document with a single row, both under the same id, so a row id in CalcSum0 is also
    // its document's id. The object of type 1, record 10, stands on side 1 of a receipt and on
    // side 2 of a sale.
    auto document = [&](int Id, const std::string& Date, bool Sale, double Kol, double Cena) {
        E.Exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
               "Summa2, SummaV, CountRow, IdShop) VALUES (:Id, :D, :N, :T1, :S1, :T2, :S2, :M, :TM, 1, :S, 0, 0, 1, 1)",
               {{"Id", qx::db::Value(Id)},
                {"D", qx::db::Value(Date)},
                {"N", qx::db::Value((Sale ? "S-" : "R-") + std::to_string(Id))},
                {"T1", qx::db::Value(Sale ? 4 : 1)},
                {"S1", qx::db::Value(Sale ? 40 : 10)},
                {"T2", qx::db::Value(Sale ? 1 : 3)},
                {"S2", qx::db::Value(Sale ? 10 : 30)},
                {"M", qx::db::Value(Sale ? 3 : 2)},
                {"TM", qx::db::Value(std::string(Sale ? "-" : "+"))},
                {"S", qx::db::Value(Kol * Cena)}});
        E.Exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id, :Id, 100, :K, :C, :S)",
               {{"Id", qx::db::Value(Id)}, {"K", qx::db::Value(Kol)}, {"C", qx::db::Value(Cena)},
                {"S", qx::db::Value(Kol * Cena)}});
    };
    // Receipts 2001 to 2005, of 02.03 to 06.03, bring 10 each at prices 10 to 14. The differing
    // prices make the cost of a sale depend on which receipt it is matched to. The "0" in front
    // suits only days below ten.
    for (int i = 0; i < 5; ++i) document(2001 + i, "0" + std::to_string(2 + i) + ".03.2024", false, 10, 10 + i);
    // Sales 2101 to 2108, of 10.03 to 17.03, take 5 each. They all come after the last receipt,
    // and their 40 is less than the 50 received, so each can be matched whole.
    for (int i = 0; i < 8; ++i) document(2101 + i, std::to_string(10 + i) + ".03.2024", true, 5, 30);
    // The card index: five of Basics, fifty received, forty sold.
    E.Exec("UPDATE Kart SET KolTek = 15 WHERE IdLabel = 100 AND IdSection = 10");
}

// Receipt 2001 brought 10: two matches of 5 use it up, and a third makes 15 and is reported. MAX
// only carries the row's one quantity through the grouping. The joins drop matches whose row is
// gone, which NoMatchWithoutItsRows reports.
Invariant NoRowMatchedOverItsQuantity() {
    return {"a receipt row gives no more than it brought, a sale row takes no more than it sold",
            "SELECT 'in', c.IdRowIn, SUM(c.Kol), MAX(d.Kol) FROM CalcSum0 c JOIN Doc d ON d.Id = c.IdRowIn GROUP BY "
            "c.IdRowIn HAVING SUM(c.Kol) > MAX(d.Kol) + 0.0001 "
            "UNION ALL "
            "SELECT 'out', c.IdRowOut, SUM(c.Kol), MAX(d.Kol) FROM CalcSum0 c JOIN Doc d ON d.Id = c.IdRowOut GROUP BY "
            "c.IdRowOut HAVING SUM(c.Kol) > MAX(d.Kol) + 0.0001"};
}

// A side whose id is zero or null names no row and is passed over; only an id that points to a
// missing Doc row counts.
Invariant NoMatchWithoutItsRows() {
    return {"a match of the cost table has its two rows",
            "SELECT c.Id, c.IdRowIn, c.IdRowOut FROM CalcSum0 c WHERE (c.IdRowOut > 0 AND NOT EXISTS (SELECT 1 FROM Doc "
            "d WHERE d.Id = c.IdRowOut)) OR (c.IdRowIn > 0 AND NOT EXISTS (SELECT 1 FROM Doc d WHERE d.Id = c.IdRowIn))"};
}

// A sale matched as 3 at 10 and 2 at 11 must cost 52. A row with no matches must cost zero or have
// no cost yet, as both sides fall back to 0.
Invariant SaleCostIsItsMatches() {
    return {"a sale row's cost is what its matches cost",
            "SELECT d.Id, d.SummaSeb, (SELECT COALESCE(SUM(c.Kol * c.CenaIn), 0) FROM CalcSum0 c WHERE c.IdRowOut = "
            "d.Id) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE m.IdMoves = 3 AND ABS(COALESCE(d.SummaSeb, 0) - "
            "(SELECT COALESCE(SUM(c.Kol * c.CenaIn), 0) FROM CalcSum0 c WHERE c.IdRowOut = d.Id)) > 0.01"};
}

// Call it when the runs are over, as it looks at the tables' present state for each report.
std::vector<std::string> CostRunsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs) {
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        if (r.Words.empty() || r.Words[0] != "CALCSUM0") continue;
        // A sale of 5 with matches for 3 differs by 2 and is counted; one with no matches differs
        // by its full 5. Too much matched counts as well, because the difference is taken without
        // its sign. The date limit keeps the check to sales before April.
        const int64_t short_ = E.Count(
            "SELECT COUNT(*) FROM Doc d JOIN Main m ON m.Id = d.IdDoc WHERE m.IdMoves = 3 AND m.DateDoc < "
            "'01.04.2024' AND ABS(d.Kol - (SELECT COALESCE(SUM(c.Kol), 0) FROM CalcSum0 c WHERE c.IdRowOut = d.Id)) "
            "> 0.0001");
        if (short_ > 0)
            out.push_back(r.Writer + " said done, yet " + std::to_string(short_) + " sale rows are not matched whole");
    }
    return out;
}

} // namespace qx::races::costing
