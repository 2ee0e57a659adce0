/*
 * Gives one buyer shipments to pay and payments to spread, and checks the links that concurrent
 * runs make between them in PlatByDoc. Buyer writes both kinds of document into Main and tells
 * them apart by the buyer's side: type 4 on side 1 is a shipment, on side 2 a payment. The
 * invariants rely on that to pick their documents and compare the stored sums with the links.
 * AllocationsSayTrue then holds each run's success against the payments named in its words.
 */
#include "PaymentRaceData.h"

#include <sstream>

namespace qx::races::payments {

namespace {

// The payments a run names in its words ("AUTOPLATBYDOC 811,813").
std::vector<int> paymentsOf(const RunReport& R) {
    std::vector<int> out;
    if (R.Words.size() < 2) return out;
    std::istringstream in(R.Words[1]);
    for (std::string id; std::getline(in, id, ',');) out.push_back(std::stoi(id));
    return out;
}

} // namespace

// The generators start at 1000, above the fixed ids 801 to 806 and 811 to 813, so later documents
// do not meet them.
void Buyer(RaceEnterprise& E) {
    const char* sql[] = {
        "UPDATE Setting SET MinDate = '01.01.2024', DateActual = '01.01.2024', DateFiltrDoc = '01.01.2024'",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, TypeKontrAgent) VALUES (4, 'POK', 'Покупатели', 0, 0, 2)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (5, '51', 'Расчетный счет', 0, 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (40, 4, '40', 'Покупатель', 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (50, 5, '50', 'Счет в банке', 0)",
        // The command's right, as the administrator's rights tree gives it.
        "UPDATE Users SET UserRight = REPLACE(UserRight, '3=,', '3=,200,') WHERE Id = 1",
        "SET GENERATOR MAIN TO 1000",
        "SET GENERATOR PLATBYDOC TO 1000",
    };
    for (const char* s : sql) E.Exec(s);
    // The shipments: the buyer on side 1; the payments: the buyer on side 2.
    auto main = [&](int Id, bool Payment, double Summa, const std::string& Date) {
        // The paid and spread sums start at 0, in step with the empty PlatByDoc, so both sum
        // checks hold before the first run.
        E.Exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, Summa, "
               "IsInvoice, CountRow, SummaOpl, SummaToOpl1, SummaToOpl2) VALUES (:Id, :N, :D, :T1, :S1, :T2, :S2, 0, "
               "'-', 1, :S, 0, 0, 0, 0, 0)",
               {{"Id", qx::db::Value(Id)},
                {"N", qx::db::Value(std::to_string(Id))},
                {"D", qx::db::Value(Date)},
                {"T1", qx::db::Value(Payment ? 5 : 4)},
                {"S1", qx::db::Value(Payment ? 50 : 40)},
                {"T2", qx::db::Value(Payment ? 4 : 5)},
                {"S2", qx::db::Value(Payment ? 40 : 50)},
                {"S", qx::db::Value(Summa)}});
    };
    // Shipments 801 to 806 are dated 1 to 6 March; the leading "0" fits one-digit days only.
    // Together they come to 360, while the payments below come to 340, so every payment can be
    // spread whole and 20 stays unpaid.
    for (int i = 0; i < 6; ++i) main(801 + i, false, 60, "0" + std::to_string(i + 1) + ".03.2024");
    main(kFirstPayment, true, 120, "10.03.2024");
    main(kFirstPayment + 1, true, 120, "10.03.2024");
    main(kFirstPayment + 2, true, 100, "11.03.2024");
}

// Two runs that both pay shipment 801 leave links of 120. If SummaOpl says 60, it differs from its
// links; if it says 120, it is over the sum of 60. Either way the document is returned.
Invariant DocumentsPaidByTheirLinks() {
    return {"a document is paid by its links, no more than its sum",
            "SELECT m.Id, m.Summa, m.SummaOpl, (SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p WHERE p.IdDoc = m.Id) "
            "FROM Main m WHERE m.IdType1 = 4 AND (m.SummaOpl <> (SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p "
            "WHERE p.IdDoc = m.Id) OR m.SummaOpl > m.Summa)"};
}

// The buyer stands on side 2 of a payment, hence SummaToOpl2. Payment 811 linked to two shipments
// at 60 each must show 120 there.
Invariant PaymentsSpreadByTheirLinks() {
    return {"a payment spreads its links, no more than its sum",
            "SELECT m.Id, m.Summa, m.SummaToOpl2, (SELECT COALESCE(SUM(p.Summa), 0) FROM PlatByDoc p WHERE p.IdPlat = "
            "m.Id) FROM Main m WHERE m.IdType2 = 4 AND (m.SummaToOpl2 <> (SELECT COALESCE(SUM(p.Summa), 0) FROM "
            "PlatByDoc p WHERE p.IdPlat = m.Id) OR m.SummaToOpl2 > m.Summa)"};
}

Invariant NoLinkTwice() {
    return {"a payment is linked to a document once",
            "SELECT IdPlat, IdDoc, COUNT(*) FROM PlatByDoc GROUP BY 1, 2 HAVING COUNT(*) > 1"};
}

// The two sum checks start from Main and so cannot see a link whose payment or document is gone;
// this one starts from the links.
Invariant NoLinkWithoutItsDocuments() {
    return {"a link has its payment and its document",
            "SELECT p.Id, p.IdPlat, p.IdDoc FROM PlatByDoc p WHERE NOT EXISTS (SELECT 1 FROM Main m WHERE m.Id = "
            "p.IdPlat) OR NOT EXISTS (SELECT 1 FROM Main m WHERE m.Id = p.IdDoc)"};
}

std::vector<std::string> AllocationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    // Read once, after all runs have ended, so each run is judged by the final state and not by
    // what it saw while working.
    const bool allPaid = E.Count("SELECT COUNT(*) FROM Main WHERE IdType1 = 4 AND SummaOpl < Summa") == 0;
    for (const RunReport& r : Runs) {
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        // A payment may keep a rest only when the buyer has nothing left to pay. If 813 has spread
        // 60 of its 100 while a shipment is still open, the run that named it and said done is
        // reported.
        for (int id : paymentsOf(r))
            if (!allPaid && E.Count("SELECT COUNT(*) FROM Main WHERE Id = :Id AND SummaToOpl2 < Summa",
                                    {{"Id", qx::db::Value(id)}}) > 0)
                out.push_back(r.Writer + " said done, yet payment " + std::to_string(id) +
                              " is not spread whole while documents are unpaid");
    }
    return out;
}

} // namespace qx::races::payments
