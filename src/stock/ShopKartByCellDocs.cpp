// The register's commands on the storage cells of whole documents: the
// spreading of a draft over the places that hold its goods, and the
// revision by compartment.

#include "stock/ShopKartByCell.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

constexpr const char* kCellDocsMissing = "Модуль <Ревизия по местам хранения> в системе не подключен";

TSelectedRows cellDocsRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

void cellDocsExec(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    q.ExecSQL();
}

int cellDocsInt(const TSelectedRows& R, size_t Row, const char* Name) {
    const qx::db::Value& v = R.Field(Row, Name);
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

double cellDocsNum(const TSelectedRows& R, size_t Row, const char* Name) {
    const qx::db::Value& v = R.Field(Row, Name);
    return v.isNull() ? 0.0 : v.asDouble();
}

using CellPlace = std::tuple<int, int, int>;  // compartment, rack, cell

constexpr double kCellEpsilon = 0.0000001;

} // namespace

bool TShopKartByCell::MakeCellRevisionDoc(int, int, int, int, int, std::string& ErrorText) {
    ErrorText = kCellDocsMissing;
    return false;
}

bool TShopKartByCell::AssignCellsForDoc(int IdDoc, bool Reserve, std::string& ErrorText) {
    ErrorText.clear();
    if (IdDoc <= 0) return true;
    const TSqlParamValues doc{{"IdDoc", qx::db::Value(IdDoc)}};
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
        lock.SetSQL("UPDATE Main SET Status = Status WHERE Id = :IdDoc AND Status = 0");
        lock.SetParams(doc);
        lock.ExecSQL();
        if (cellDocsInt(h, 0, "Status") != 0 || lock.RowsAffected() == 0) {
            ErrorText = "Данный режим применим только к документам со статусом <Черновик>";
            return false;
        }
        const int section = cellDocsInt(h, 0, "IdSpr2");
        try {
            cellDocsExec(conn_, "DELETE FROM DocByCell WHERE IdDoc = :IdDoc AND TypeMove = '-'", doc);
        } catch (const std::exception& e) {
            ErrorText = std::string("Ошибка при удалении старых строк мест хранения: ") + e.what();
            return false;
        }
        const TSelectedRows rows =
            cellDocsRows(conn_, "SELECT Id, IdLabel, Kol FROM Doc WHERE IdDoc = :IdDoc ORDER BY Id", doc);
        // What this document has taken from each place so far, over all its
        // rows: two rows of one goods item never take a place's stock twice.
        std::map<std::pair<int, CellPlace>, double> taken;
        // What is left of each of the document's own reservations.
        std::map<size_t, double> reservationLeft;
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
            taken[{IdLabel, Place}] += Kol;
        };
        const TSelectedRows own = cellDocsRows(
            conn_,
            "SELECT IdLabel, IdPartSection, IdStellage, IdCell, Kol FROM TempKartByCell WHERE IdDoc = :IdDoc "
            "AND COALESCE(TypeMove, '-') = '-' ORDER BY IdRowDoc, IdPartSection, IdStellage, IdCell",
            doc);
        for (size_t i = 0; i < own.Rows.size(); ++i) reservationLeft[i] = cellDocsNum(own, i, "Kol");
        for (size_t r = 0; r < rows.Rows.size(); ++r) {
            const int idRow = cellDocsInt(rows, r, "Id");
            const int idLabel = cellDocsInt(rows, r, "IdLabel");
            const double kol = cellDocsNum(rows, r, "Kol");
            double placed = 0;
            // The document's own reservations of the goods item come first.
            for (size_t i = 0; i < own.Rows.size() && kol - placed > kCellEpsilon; ++i) {
                if (cellDocsInt(own, i, "IdLabel") != idLabel || reservationLeft[i] <= kCellEpsilon) continue;
                const double take = std::min(kol - placed, reservationLeft[i]);
                write(idRow, idLabel,
                      {cellDocsInt(own, i, "IdPartSection"), cellDocsInt(own, i, "IdStellage"),
                       cellDocsInt(own, i, "IdCell")},
                      take);
                reservationLeft[i] -= take;
                placed += take;
            }
            if (kol - placed <= kCellEpsilon) continue;
            // Then the places of the section that hold the goods, less what
            // other drafts reserve there and what this one took already.
            const TSelectedRows cards = cellDocsRows(
                conn_,
                "SELECT k.IdPartSection, k.IdStellage, k.IdCell, k.KolTek,\n"
                "  COALESCE((SELECT SUM(t.Kol) FROM TempKartByCell t WHERE t.IdLabel = k.IdLabel AND t.IdDoc <> :IdDoc\n"
                "    AND t.IdSection = k.IdSection AND t.IdPartSection = k.IdPartSection AND t.IdStellage = "
                "k.IdStellage\n"
                "    AND t.IdCell = k.IdCell AND COALESCE(t.TypeMove, '-') = '-'), 0) AS Reserved\n"
                "FROM KartByCell k WHERE k.IdLabel = :IdLabel AND k.IdSection = :IdSection AND k.KolTek > 0\n"
                "ORDER BY k.IdPartSection, k.IdStellage, k.IdCell",
                {{"IdDoc", qx::db::Value(IdDoc)}, {"IdLabel", qx::db::Value(idLabel)}, {"IdSection", qx::db::Value(section)}});
            for (size_t c = 0; c < cards.Rows.size() && kol - placed > kCellEpsilon; ++c) {
                const CellPlace place{cellDocsInt(cards, c, "IdPartSection"), cellDocsInt(cards, c, "IdStellage"),
                                      cellDocsInt(cards, c, "IdCell")};
                const double used = std::max(0.0, taken[{idLabel, place}]);
                const double freeKol = cellDocsNum(cards, c, "KolTek") - cellDocsNum(cards, c, "Reserved") - used;
                const double take = std::min(kol - placed, freeKol);
                if (take <= kCellEpsilon) continue;
                write(idRow, idLabel, place, take);
                placed += take;
            }
            // What no place holds stays without a place.
        }
        if (Reserve) {
            cellDocsExec(conn_, "DELETE FROM TempKartByCell WHERE IdDoc = :IdDoc", doc);
            cellDocsExec(conn_,
                         "INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, "
                         "IdCell, Kol, TypeMove) SELECT IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, "
                         "IdCell, Kol, TypeMove FROM DocByCell WHERE IdDoc = :IdDoc",
                         doc);
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
