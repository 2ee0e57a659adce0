/*
 * Fills an enterprise with customers' orders and stock for planners that run at the same time, and
 * checks the shipments they make. Orders writes the data straight into the tables, with fixed ids
 * below the generators' new values. The two invariants compare shipment rows with order rows
 * through IdRowInvoice, and PlannersSayTrue holds the runs' exit codes and messages against the
 * final state of Doc.
 */
#include "LogisticsRaceData.h"

namespace qx::races::logistics {

// The generators are moved to 1000 and 10000 so that ids drawn from them later do not meet the
// orders 901 to 903 and their rows 9011 to 9032. Type 3 holds the customers, type 1 the warehouse,
// and move 5 is the one the orders name.
void Orders(RaceEnterprise& E) {
    const char* sql[] = {
        "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
        "INSERT INTO Shops (Id, Name, KindCena) VALUES (1, 'Магазин', 1)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_Spr) VALUES (1, 'SKL', 'Склады', 1, 1, 1)",
        "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_Spr) VALUES (3, 'POK', 'Покупатели', 0, 1, 3)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (7, 1, '7', 'Основной склад', 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (21, 3, '21', 'Магазин 1', 0)",
        "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, NPrice) VALUES (22, 3, '22', 'Магазин 2', 0)",
        "INSERT INTO Moves (Id, Name, IdShop, TypeMove, MakeN, TypeCena1, NPriceCena1, UseCena2, TypeCena2New, "
        "WriteToTempKart, LetInvoiceOut) VALUES (5, 'Отгрузка', 1, '-', 1, 3, 0, 1, 0, 0, 1)",
        "UPDATE Users SET UserRight = REPLACE(UserRight, '3=,', '3=,99,') WHERE Id = 1",
        "SET GENERATOR MAIN TO 1000",
        "SET GENERATOR DOC TO 10000",
    };
    for (const char* s : sql) E.Exec(s);
    // The first element spells out its type, and the list takes the type of the others from it.
    // One id serves both the Label and its Kart row.
    for (const auto& [id, stock] : {std::pair{102, 20}, {103, 5}, {104, 2}}) {
        E.Exec("INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed, LargeKoef) VALUES (:Id, :Code, :Name, :Name, "
               "'шт', 6)",
               {{"Id", qx::db::Value(id)},
                {"Code", qx::db::Value("C" + std::to_string(id))},
                {"Name", qx::db::Value("Товар " + std::to_string(id))}});
        // The stock lies in section 7, the same warehouse that the orders name as their second
        // side.
        E.Exec("INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (:Id, :Id, 7, :K)",
               {{"Id", qx::db::Value(id)}, {"K", qx::db::Value(stock)}});
    }
    struct Row {
        int id, idLabel;
        double kol, cena;
    };
    // Writes an order's header and then its rows. KolInvoiceOut starts at 0, which agrees with
    // there being no shipments yet, so the quantity check holds before any planner runs.
    auto order = [&](int Id, int Customer, const char* Date, const std::vector<Row>& Rows) {
        E.Exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, Status, IsInvoice, IdMoves, "
               "TypeMove) VALUES (:Id, :N, :D, 3, :C, 1, 7, 1, 1, 5, '-')",
               {{"Id", qx::db::Value(Id)},
                {"N", qx::db::Value(std::to_string(Id))},
                {"D", qx::db::Value(std::string(Date))},
                {"C", qx::db::Value(Customer)}});
        for (const Row& r : Rows)
            E.Exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, KolInvoiceOut, KolNoActual, Cena, Cena_R) VALUES (:Id, "
                   ":IdDoc, :L, :K, 0, 0, :C, 0)",
                   {{"Id", qx::db::Value(r.id)},
                    {"IdDoc", qx::db::Value(Id)},
                    {"L", qx::db::Value(r.idLabel)},
                    {"K", qx::db::Value(r.kol)},
                    {"C", qx::db::Value(r.cena)}});
    };
    // Item 102 is ordered 4 + 3 + 2 = 9 times out of 20, and item 104 once out of 2; 103 has stock
    // but no order. Even if every order were shipped twice, 18 and 2 would still be covered, so a
    // double shipment shows in the check of the order rows and not as a lack of goods. By date the
    // orders run 902, 903, 901, unlike their ids.
    order(901, 21, "05.03.2024", {{9011, 102, 4, 10}});
    order(902, 21, "01.03.2024", {{9021, 102, 3, 12}});
    order(903, 22, "03.03.2024", {{9031, 102, 2, 11}, {9032, 104, 1, 7}});
}

// The left joins keep order rows that have no shipments, whose NULL sum is read as 0. Two posted
// shipments of 4 for row 9011 give 8 against 4 ordered and are returned. A single one of 4 is
// returned too if KolInvoiceOut is still 0. The margin of 0.0001 lets rounding of the quantities
// pass.
Invariant NoOrderRowShippedOverItsQuantity() {
    // Drafts plan, posted shipments ship; a shipment row that asked for
    // more than its order row had left counts only what was left (its
    // DocInvoice link says how much).
    return {"an order row is shipped no more than it ordered, and its shipped quantity is its posted shipments",
            "SELECT o.Id, o.Kol, o.KolInvoiceOut, SUM(COALESCE(di.Kol, d.Kol)) FROM Doc o JOIN Main om ON om.Id = "
            "o.IdDoc AND om.IsInvoice = 1 LEFT JOIN Doc d ON d.IdRowInvoice = o.Id AND d.IdDoc <> o.IdDoc AND (SELECT "
            "m.Status FROM Main m WHERE m.Id = d.IdDoc) > 0 LEFT JOIN DocInvoice di ON di.IdRow = d.Id GROUP BY o.Id, "
            "o.Kol, o.KolInvoiceOut HAVING COALESCE(SUM(COALESCE(di.Kol, d.Kol)), 0) > o.Kol + 0.0001 OR "
            "ABS(COALESCE(SUM(COALESCE(di.Kol, d.Kol)), 0) - COALESCE(o.KolInvoiceOut, 0)) > 0.0001"};
}

// Rows with 0 or NULL in IdRowInvoice are bound to no order and are passed over.
Invariant NoShipmentRowWithoutItsOrderRow() {
    return {"a shipment row bound to an order row has it",
            "SELECT d.Id, d.IdRowInvoice FROM Doc d WHERE d.IdRowInvoice > 0 AND NOT EXISTS (SELECT 1 FROM Doc o WHERE "
            "o.Id = d.IdRowInvoice)"};
}

std::vector<std::string> PlannersSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs) {
    std::vector<std::string> out;
    for (const RunReport& r : Runs) {
        // A killed run claims nothing, and a hung one is reported by NoneHung.
        if (r.Killed || !r.Exit) continue;
        if (!r.Succeeded()) {
            if (!r.Said("ОШИБКА")) out.push_back(r.Writer + " failed without saying why");
            continue;
        }
        // The count is taken after all runs and covers drafts too, so shipments made by one
        // planner also bear out another that found nothing left to plan and said done.
        if (E.Count("SELECT COUNT(*) FROM Doc WHERE IdRowInvoice > 0") == 0)
            out.push_back(r.Writer + " said done, yet no order row is shipped");
    }
    return out;
}

} // namespace qx::races::logistics
