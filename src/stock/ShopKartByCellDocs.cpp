// The register's commands on the storage cells of whole documents: the
// spreading of a draft over the places that hold its goods, and the
// revision by compartment.

#include "stock/ShopKartByCell.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "stock/ShopTempKart.h"
#include "ui/base/WaitMessage.h"
#include "trade/core/Shop.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>
#include <tuple>

namespace {

// The rows come back by value, so the result outlives the query object, which goes when the
// function returns. Later changes to the tables therefore don't show in a result already read;
// where fresh figures matter, the query has to be run again.
TSelectedRows cellDocsRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

// For statements whose effect needs no checking. Where the number of rows touched decides what
// comes next, as with the header lock and the adding to a place in AssignCellsForDoc, a
// TcsExecSQLQuery is built by hand instead, because this helper returns nothing.
void cellDocsExec(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    q.ExecSQL();
}

// NULL reads as 0, the value the code also uses for "not set". The row must exist: callers test
// Empty() first, or ask for a GEN_ID, which yields exactly one row from RDB$DATABASE.
int cellDocsInt(const TSelectedRows& R, size_t Row, const char* Name) {
    const qx::db::Value& v = R.Field(Row, Name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

// NULL reads as a quantity of 0, so a document row without a quantity asks for no place in
// AssignCellsForDoc.
double cellDocsNum(const TSelectedRows& R, size_t Row, const char* Name) {
    const qx::db::Value& v = R.Field(Row, Name);
    return v.isNull() ? 0.0 : v.asNumber();
}

using CellPlace = std::tuple<int, int, int>;  // compartment, rack, cell

} // namespace

// Turns each card with stock in the given racks into one row of a new document, and writes for
// that row its place, a reservation of the place and, when MainShop is set, a reserve in the shop.
// The whole stock of the card goes into the row. On false, ErrorText holds the reason and nothing
// was committed; on true, some cards may still have been skipped, and the user is told of them at
// the end.
bool TShopKartByCell::MakeCellRevisionDoc(int IdSection, int IdPartSection, int IdMoves, int RackBegin, int RackEnd,
                                          std::string& ErrorText) {
    ErrorText.clear();
    // Without the settings object the id is 0, which the check below treats the same way as a
    // setting that was not filled in.
    const int revisionOper =
        csCommonSetting ? csCommonSetting->ReadInteger("МЕСТА_ХРАНЕНИЯ", "IDOPER_REVISION", 0,
                                                       "Объект учета для проведения ревизии")
                        : 0;
    std::vector<std::string> missingGoods;
    try {
        const TSelectedRows oper = cellDocsRows(conn_, "SELECT Id, Name FROM Type_oper WHERE Id = :Id",
                                                {{"Id", qx::db::Value(revisionOper)}});
        // The operation must be both configured and present in Type_oper, because its name is
        // copied into the header further down. An id whose record was deleted ends here with the
        // same message as a missing setting.
        if (revisionOper <= 0 || oper.Empty()) {
            ErrorText = "Настройте параметры для формирования документа";
            return false;
        }
        const std::string part = std::to_string(IdPartSection);
        const auto wait = ShowWaitMessage("Чтение картотеки по отсеку: " + part);
        // The outer join keeps cards whose goods item is gone from Label, so that the loop can
        // report them; an inner join would drop them silently. Both rack bounds are included: 3
        // and 5 take racks 3, 4 and 5, while a begin above the end finds nothing. The order by
        // rack and cell is also the order in which the document rows get their ids.
        const TSelectedRows cards = cellDocsRows(
            conn_,
            "SELECT k.IdLabel, k.IdPartSection, k.IdStellage, k.IdCell, k.KolTek, l.Ed AS Label_Ed, l.Id AS Label_Id\n"
            "FROM KartByCell k LEFT OUTER JOIN Label l ON l.Id = k.IdLabel\n"
            "WHERE k.IdSection = :IdSection AND k.IdPartSection = :IdPartSection AND k.KolTek > 0\n"
            "  AND k.IdStellage >= :IdStellageBegin AND k.IdStellage <= :IdStellageEnd\n"
            "ORDER BY k.IdStellage, k.IdCell, k.IdLabel",
            {{"IdSection", qx::db::Value(IdSection)},
             {"IdPartSection", qx::db::Value(IdPartSection)},
             {"IdStellageBegin", qx::db::Value(RackBegin)},
             {"IdStellageEnd", qx::db::Value(RackEnd)}});
        if (cards.Empty()) {
            ErrorText = "В отсеке " + part + " нет товаров на остатке";
            return false;
        }
        // The document with its rows, places and reservations is made whole
        // or not at all.
        OwnGlobalTransaction tx(conn_);
        const TSelectedRows side = cellDocsRows(
            conn_,
            "SELECT s.Name AS NameSpr, t.Id AS IdType, t.Name AS NameType FROM CommonSpr s\n"
            "LEFT OUTER JOIN Type_oper t ON t.Id = s.Id_Type WHERE s.Id = :IdSection",
            {{"IdSection", qx::db::Value(IdSection)}});
        // A section missing from CommonSpr, or one without a type, leaves the text empty instead
        // of stopping the document.
        auto sideText = [&](const char* Name) {
            return side.Empty() || side.Field(0, Name).isNull() ? std::string() : Trim(side.Field(0, Name).asString());
        };
        // The id is drawn before the insert because the rows and reservations below refer to it.
        // Firebird generators stand outside transactions, so a run that fails later leaves a gap
        // in the numbering.
        const int idDoc =
            cellDocsInt(cellDocsRows(conn_, "SELECT GEN_ID(MAIN, 1) AS Id FROM RDB$DATABASE", {}), 0, "Id");
        // A generator that has fallen behind the table would hand out an id already in use. The
        // check turns that into a clear message before the insert is tried.
        if (!cellDocsRows(conn_, "SELECT Id FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(idDoc)}}).Empty()) {
            ErrorText = "Внимание!!! Серьезная ошибка: Нарушение уникальности ID в таблице Main";
            return false;
        }
        // The header starts with status 0, the one AssignCellsForDoc accepts as a draft, and with
        // a row count of 0 that is filled in after the loop. TypeMove is taken from the Moves
        // record, so the header follows the kind of movement that the caller chose.
        cellDocsExec(conn_,
                     "INSERT INTO Main (Id, DateDoc, NDoc, IdMoves, TypeMove, IdType1, NameType1, IdType2, NameType2, "
                     "IdSpr2, NameSpr2, Prim, Status, Summa, CountRow)\n"
                     "SELECT :Id, CAST('TODAY' AS DATE), '', :IdMoves, (SELECT TypeMove FROM Moves WHERE Id = :IdMoves), "
                     ":IdType1, :NameType1, :IdType2, :NameType2, :IdSpr2, :NameSpr2, :Prim, 0, 0, 0 FROM RDB$DATABASE",
                     {{"Id", qx::db::Value(idDoc)},
                      {"IdMoves", qx::db::Value(IdMoves)},
                      {"IdType1", qx::db::Value(revisionOper)},
                      {"NameType1", qx::db::Value(Trim(oper.Field(0, "Name").asString()))},
                      {"IdType2", qx::db::Value(side.Empty() ? 0 : cellDocsInt(side, 0, "IdType"))},
                      {"NameType2", qx::db::Value(sideText("NameType"))},
                      {"IdSpr2", qx::db::Value(IdSection)},
                      {"NameSpr2", qx::db::Value(sideText("NameSpr"))},
                      {"Prim", qx::db::Value("Документ сформирован по отсеку " + part + " Стеллажи: " +
                                             std::to_string(RackBegin) + " - " + std::to_string(RackEnd))}});
        // Counts the rows really written, not the cards read: 12 cards of which 2 are skipped give
        // a CountRow of 10.
        int written = 0;
        for (size_t i = 0; i < cards.Rows.size(); ++i) {
            if (i % 10 == 0)
                wait->ShowMessage("Чтение картотеки по отсеку: " + part + " Обработано " + std::to_string(i) + " записей");
            const int idLabel = cellDocsInt(cards, i, "IdLabel");
            // A NULL here means that the join found no goods item. The card is skipped and its
            // message put aside, so one bad card does not stop the revision of the others.
            if (cards.Field(i, "Label_Id").isNull()) {
                missingGoods.push_back("Внимание!!! Серьезная ошибка: Товар (ID = " + std::to_string(idLabel) +
                                       ") не найден в справочнике");
                continue;
            }
            const double kol = cellDocsNum(cards, i, "KolTek");
            // The row id is drawn first as well: the place, the cell reservation and the shop
            // reserve are all tied to the row by it.
            const int idRow =
                cellDocsInt(cellDocsRows(conn_, "SELECT GEN_ID(DOC, 1) AS Id FROM RDB$DATABASE", {}), 0, "Id");
            // One set of parameters serves both DocByCell and TempKartByCell, so the document's
            // place and its reservation cannot differ in cell or quantity. A name changed here
            // must be changed in both statements.
            const TSqlParamValues place{{"IdDoc", qx::db::Value(idDoc)},
                                        {"IdSection", qx::db::Value(IdSection)},
                                        {"IdRowDoc", qx::db::Value(idRow)},
                                        {"IdLabel", qx::db::Value(idLabel)},
                                        {"IdPartSection", qx::db::Value(cellDocsInt(cards, i, "IdPartSection"))},
                                        {"IdStellage", qx::db::Value(cellDocsInt(cards, i, "IdStellage"))},
                                        {"IdCell", qx::db::Value(cellDocsInt(cards, i, "IdCell"))},
                                        {"Kol", qx::db::Value(kol)}};
            // The inner handlers just put the failed step in front of the message. The new
            // exception goes on to the outer handler, past the commit, so the rows written before
            // it are given up too.
            try {
                cellDocsExec(conn_,
                             "INSERT INTO Doc (Id, IdDoc, IdLabel, Ed, Kol, InputKol) VALUES (:Id, :IdDoc, :IdLabel, "
                             ":Ed, :Kol, :Kol)",
                             {{"Id", qx::db::Value(idRow)},
                              {"IdDoc", qx::db::Value(idDoc)},
                              {"IdLabel", qx::db::Value(idLabel)},
                              {"Ed", cards.Field(i, "Label_Ed")},
                              {"Kol", qx::db::Value(kol)}});
                cellDocsExec(conn_,
                             "INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, "
                             "IdStellage, IdCell, Kol) VALUES (GEN_ID(DocByCell, 1), :IdDoc, :IdSection, '-', "
                             ":IdRowDoc, :IdLabel, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                             place);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("Ошибка при записи строк документа: ") + e.what());
            }
            try {
                // ReservedCellStock sums this table, so other drafts see the quantity as taken. A
                // card with 7 in stock gets a reservation of 7, which leaves 0 free there when
                // another document is spread.
                cellDocsExec(conn_,
                             "INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, "
                             "IdStellage, IdCell, Kol, TypeMove) VALUES (:IdSection, :IdDoc, :IdLabel, :IdRowDoc, "
                             ":IdPartSection, :IdStellage, :IdCell, :Kol, '-')",
                             place);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("Ошибка при записи мест хранения: ") + e.what());
            }
            // The shop reserve is kept apart from the cell reservation and is left out when there
            // is no MainShop. InsertRow reports failure by its result, so it is turned into an
            // exception here; otherwise the document could be committed without its reserve.
            if (MainShop) {
                TShopTempKart reserve(*MainShop);
                if (!reserve.InsertRow(idDoc, IdSection, idLabel, idRow, 0, kol, 0, 0, 0))
                    throw std::runtime_error("Ошибка при записи резерва: " + reserve.LastError);
            }
            ++written;
        }
        cellDocsExec(conn_, "UPDATE Main SET CountRow = :CountRow WHERE Id = :Id",
                     {{"CountRow", qx::db::Value(written)}, {"Id", qx::db::Value(idDoc)}});
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    // Skipped goods are reported once the document is committed. A run that fails returns before
    // this and gives ErrorText alone.
    for (const std::string& m : missingGoods) ShowError(m);
    return true;
}

// Lists the section's places with stock of the goods item, each with the quantity that documents
// other than IdDoc hold there. KolTek is not reduced; the caller subtracts. With 10 in the cell, 3
// and 2 held by two other drafts and 4 by IdDoc itself, the row says KolTek 10, Reserved 5. A
// reservation without a document counts as document 0, and one without a TypeMove as '-'. The sort
// order decides which places AssignCellsForDoc empties first.
TSelectedRows TShopKartByCell::ReservedCellStock(int IdSection, int IdLabel, int IdDoc) {
    return cellDocsRows(
        conn_,
        "SELECT k.IdPartSection, k.IdStellage, k.IdCell, k.KolTek,\n"
        "  COALESCE((SELECT SUM(t.Kol) FROM TempKartByCell t WHERE t.IdLabel = k.IdLabel AND COALESCE(t.IdDoc, 0) <> "
        ":IdDoc\n"
        "    AND t.IdSection = k.IdSection AND t.IdPartSection = k.IdPartSection AND t.IdStellage = k.IdStellage\n"
        "    AND t.IdCell = k.IdCell AND COALESCE(t.TypeMove, '-') = '-'), 0) AS Reserved\n"
        "FROM KartByCell k WHERE k.IdLabel = :IdLabel AND k.IdSection = :IdSection AND k.KolTek > 0\n"
        "ORDER BY k.IdPartSection, k.IdStellage, k.IdCell",
        {{"IdDoc", qx::db::Value(IdDoc)}, {"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)}});
}

// Writes anew where the goods of a draft are to be taken from. Each row is served first from
// reservations the document already has, then from free stock in the section. Goods that find no
// place are not an error: the result is still true, and the places then add up to less than the
// row's quantity. With Reserve the new places also replace the document's reservations; without it
// those stay as they were.
bool TShopKartByCell::AssignCellsForDoc(int IdDoc, bool Reserve, std::string& ErrorText) {
    ErrorText.clear();
    // Without a real id there is nothing to spread, and that counts as success.
    if (IdDoc <= 0) return true;
    const TSqlParamValues doc{{"IdDoc", qx::db::Value(IdDoc)}};
    const auto wait = ShowWaitMessage("Поиск места хранения для товаров");
    try {
        OwnGlobalTransaction tx(conn_);
        const TSelectedRows h = cellDocsRows(conn_, "SELECT Status, IdSpr2 FROM Main WHERE Id = :IdDoc", doc);
        if (h.Empty()) {
            ErrorText = "Документ не найден (IdDoc=" + std::to_string(IdDoc) + ")";
            return false;
        }
        // The header row is held for the spreading, so that the document
        // cannot be posted meanwhile with half of its places written.
        TcsExecSQLQuery lock;
        lock.SetSQLConnection(&conn_);
        // The update changes no value. It makes Firebird hold the row until the transaction ends,
        // and its row count tells whether the document was still a draft at that moment.
        lock.SetSQL("UPDATE Main SET Status = Status WHERE Id = :IdDoc AND Status = 0");
        lock.SetParams(doc);
        lock.ExecSQL();
        // The status in h was read before the row was held, so the row count is what settles the
        // matter if the document was posted in between. It also turns away a NULL status, which
        // cellDocsInt reads as 0 but the WHERE clause does not match.
        if (cellDocsInt(h, 0, "Status") != 0 || lock.RowsAffected() == 0) {
            ErrorText = OnlyForDraftsText;
            return false;
        }
        const int section = cellDocsInt(h, 0, "IdSpr2");
        try {
            // Clearing the old '-' places lets the command be repeated without doubling them,
            // since the spreading below adds to rows it finds. The reservations in TempKartByCell
            // must stay for now, because they are read further down as the first source.
            cellDocsExec(conn_, "DELETE FROM DocByCell WHERE IdDoc = :IdDoc AND TypeMove = '-'", doc);
        } catch (const std::exception& e) {
            ErrorText = std::string("Ошибка при удалении старых строк мест хранения: ") + e.what();
            return false;
        }
        // The places of the document's goods are held before what other
        // drafts reserve there is read, as the place editor holds them: two
        // drafts of the same goods spread at once on two workstations would
        // reserve the same free quantity.
        if (Reserve)
            cellDocsExec(conn_,
                         "UPDATE KartByCell SET KolTek = KolTek WHERE IdSection = :IdSection AND KolTek > 0 AND "
                         "IdLabel IN (SELECT IdLabel FROM Doc WHERE IdDoc = :IdDoc)",
                         {{"IdSection", qx::db::Value(section)}, {"IdDoc", qx::db::Value(IdDoc)}});
        // Rows are served in the order of their ids, so when stock is short the earlier row gets
        // it and the later one goes without.
        const TSelectedRows rows =
            cellDocsRows(conn_, "SELECT Id, IdLabel, Kol FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id", doc);
        // What this document has taken from each place so far, over all its
        // rows: two rows of one goods item never take a place's stock twice.
        std::map<std::pair<int, CellPlace>, double> taken;
        // What is left of each of the document's own reservations.
        std::map<size_t, double> reservationLeft;
        // Adds a quantity to the row's place, or creates the place if the row has none there yet.
        // One row can come to the same cell twice, first through a reservation and then through
        // free stock: 4 and then 3 end as a single DocByCell record of 7.
        auto write = [&](int IdRow, int IdLabel, const CellPlace& Place, double Kol) {
            const auto& [part, rack, cell] = Place;
            TcsExecSQLQuery add;
            add.SetSQLConnection(&conn_);
            add.SetSQL("UPDATE DocByCell SET Kol = Kol + :Kol WHERE IdRowDoc = :IdRowDoc AND TypeMove = '-' AND "
                       "IdPartSection = :IdPartSection AND IdStellage = :IdStellage AND IdCell = :IdCell");
            add.SetParams({{"Kol", qx::db::Value(Kol)},
                           {"IdRowDoc", qx::db::Value(IdRow)},
                           {"IdPartSection", qx::db::Value(part)},
                           {"IdStellage", qx::db::Value(rack)},
                           {"IdCell", qx::db::Value(cell)}});
            add.ExecSQL();
            if (add.RowsAffected() == 0)
                cellDocsExec(conn_,
                             "INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, "
                             "IdStellage, IdCell, Kol) VALUES (GEN_ID(DocByCell, 1), :IdDoc, :IdSection, '-', :IdRowDoc, "
                             ":IdLabel, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                             {{"IdDoc", qx::db::Value(IdDoc)},
                              {"IdSection", qx::db::Value(section)},
                              {"IdRowDoc", qx::db::Value(IdRow)},
                              {"IdLabel", qx::db::Value(IdLabel)},
                              {"IdPartSection", qx::db::Value(part)},
                              {"IdStellage", qx::db::Value(rack)},
                              {"IdCell", qx::db::Value(cell)},
                              {"Kol", qx::db::Value(Kol)}});
            // Counts what came from the document's own reservations as well. ReservedCellStock
            // leaves those out, so without this sum the second step would see the same goods as
            // free and give them out again.
            taken[{IdLabel, Place}] += Kol;
        };
        // The reservations are matched to rows by goods item, not by row id, so what was reserved
        // for one row may serve another row of the same goods.
        const TSelectedRows own = cellDocsRows(
            conn_,
            "SELECT IdLabel, IdPartSection, IdStellage, IdCell, Kol FROM TempKartByCell WHERE IdDoc = :IdDoc "
            "AND COALESCE(TypeMove, '-') = '-' ORDER BY IdRowDoc, IdPartSection, IdStellage, IdCell",
            doc);
        // The key is the index of the reservation in own. The remainder lives outside the row
        // loop, so a reservation partly used by one row offers just the rest to the next.
        for (size_t i = 0; i < own.Rows.size(); ++i) reservationLeft[i] = cellDocsNum(own, i, "Kol");
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            if (r > 0 && r % 100 == 0) wait->ShowMessage("Поиск места хранения для товаров: " + std::to_string(r));
            const int idRow = cellDocsInt(rows, r, "Id");
            const int idLabel = cellDocsInt(rows, r, "IdLabel");
            const double kol = cellDocsNum(rows, r, "Kol");
            double placed = 0;
            // The document's own reservations of the goods item come first.
            for (size_t i = 0; i < own.Rows.size() && kol - placed > QuantityEpsilon; ++i) {
                // Quantities are doubles, so remainders are compared with QuantityEpsilon instead
                // of zero; a trace left by rounding must not become a place of its own.
                if (cellDocsInt(own, i, "IdLabel") != idLabel || reservationLeft[i] <= QuantityEpsilon) continue;
                // Takes what the row still needs or what the reservation still has, whichever is
                // less: a row of 10 against a reservation of 4 takes 4 and goes on looking for 6.
                const double take = std::min(kol - placed, reservationLeft[i]);
                write(idRow, idLabel,
                      {cellDocsInt(own, i, "IdPartSection"), cellDocsInt(own, i, "IdStellage"),
                       cellDocsInt(own, i, "IdCell")},
                      take);
                reservationLeft[i] -= take;
                placed += take;
            }
            // A row fully covered by its reservations needs no search of the section. Rows with a
            // zero or negative quantity leave here too, without any place.
            if (kol - placed <= QuantityEpsilon) continue;
            // Then the places of the section that hold the goods, less what
            // other drafts reserve there and what this one took already.
            const TSelectedRows cards = ReservedCellStock(section, idLabel, IdDoc);
            for (size_t c = 0; c < cards.Rows.size() && kol - placed > QuantityEpsilon; ++c) {
                const CellPlace place{cellDocsInt(cards, c, "IdPartSection"), cellDocsInt(cards, c, "IdStellage"),
                                      cellDocsInt(cards, c, "IdCell")};
                const double used = std::max(0.0, taken[{idLabel, place}]);
                // With 10 in the cell, 3 reserved by other drafts and 4 already taken by this
                // document, 3 are free. The figure falls below zero when more is reserved than
                // lies there; take then does too, and the place is passed over.
                const double freeKol = cellDocsNum(cards, c, "KolTek") - cellDocsNum(cards, c, "Reserved") - used;
                const double take = std::min(kol - placed, freeKol);
                if (take <= QuantityEpsilon) continue;
                write(idRow, idLabel, place, take);
                placed += take;
            }
            // What no place holds stays without a place.
        }
        // The old reservations go only now, after they have been used up as a source. The new ones
        // are copied from DocByCell and so match the places just written. Since the delete and the
        // copy share the transaction, a failure between them does not leave the document without
        // reservations.
        if (Reserve) {
            cellDocsExec(conn_, "DELETE FROM TempKartByCell WHERE IdDoc = :IdDoc", doc);
            cellDocsExec(conn_,
                         "INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, "
                         "IdCell, Kol, TypeMove) SELECT IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, "
                         "IdCell, Kol, TypeMove FROM DocByCell WHERE IdDoc = :IdDoc",
                         doc);
        }
        // The commit makes the places and reservations visible together and lets go of the rows
        // held above.
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
