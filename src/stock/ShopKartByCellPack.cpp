/*
 * Keeps the cards of the storage cells and the list of racks, and draws up a requirement that
 * moves small remainders from rack 0 into empty cells. The packing takes its racks from
 * StellageList, which the adding of a rack range fills, and writes the plan to MoveByCell and
 * DocByCell; the stock in KartByCell is left as it was. The packing and the rack range each run in
 * a transaction of their own. Errors are reported in two ways: the insertion of a card catches
 * them and fills LastError, while the other methods let exceptions through to the caller.
 */
#include "stock/ShopKartByCell.h"

#include "core/data/ShopTransaction.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "ui/base/WaitMessage.h"

#include <tuple>

#include <ctime>
#include <vector>

namespace {

// A rack as the packing walks it: its cells are numbered from 1 to CellCount. A kind without a
// cell count gives 0, and such a rack is passed over.
struct Rack {
    int Number = 0;
    int CellCount = 0;
};

// One card waiting on rack 0. Its whole quantity goes to a single cell and is not split.
struct Lying {
    int IdLabel = 0;
    double Kol = 0;
};

// The date follows the workstation's local time zone. The C library counts months from 0 and years
// from 1900, so tm_mon 2 becomes month 3 and tm_year 100 becomes 2000.
qx::db::Value today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return qx::db::Value::date(TDateTime::fromDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), DatePart::Date);
}

} // namespace

// The quantity is written as both Kol0 and KolTek, so a new card starts with its current stock
// equal to its opening stock. Exceptions don't leave the method: the result is false and LastError
// holds the text.
bool TShopKartByCell::InsertCard(int IdSection, int IdPartSection, int IdStellage, int IdCell, int IdLabel, double Kol) {
    LastError.clear();
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        q.SetSQL("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek)\n"
                 "VALUES (GEN_ID(KartByCell, 1), :IdSection, :IdLabel, :IdPartSection, :IdStellage, :IdCell, :Kol, :Kol)");
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("IdLabel") = IdLabel;
        q.ParamByName("IdPartSection") = IdPartSection;
        q.ParamByName("IdStellage") = IdStellage;
        q.ParamByName("IdCell") = IdCell;
        q.ParamByName("Kol") = Kol;
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

double TShopKartByCell::GetKolTek(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell) {
    TcsViewQuery q;
    q.SetSQLConnection(&conn_);
    q.SetSQL("SELECT KolTek FROM KartByCell WHERE IdSection = :IdSection AND IdLabel = :IdLabel AND "
             "IdPartSection = :IdPartSection AND IdStellage = :IdStellage AND IdCell = :IdCell");
    q.ParamByName("IdSection") = IdSection;
    q.ParamByName("IdLabel") = IdLabel;
    q.ParamByName("IdPartSection") = IdPartSection;
    q.ParamByName("IdStellage") = IdStellage;
    q.ParamByName("IdCell") = IdCell;
    q.open();
    // The end of the data is tested before the field is read. A place without a card and a card
    // with a NULL stock both give 0, so the caller cannot tell them from an empty cell.
    const double kol = q.eof() || q["KOLTEK"].isNull() ? 0.0 : q["KOLTEK"].asFloat();
    q.close();
    return kol;
}

// Chooses the goods, then gives each card the next empty cell of the compartment. The refusals
// before the transaction return with a message and write nothing.
TPackCellsResult TShopKartByCell::PackCells(int IdSection, int IdPartSection, int MinKol) {
    TPackCellsResult r;
    if (MinKol <= 0) {
        r.Message = "Укажите количество товара для перемещения на ячейки (Раздел 'Картотека')";
        return r;
    }
    std::vector<Rack> racks;
    {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        // Racks come sorted by number, and this is the order in which they are filled. The join
        // leaves out a rack whose kind is not in StellageKind, because its number of cells would
        // be unknown.
        q.SetSQL("SELECT L.IdPartSection, L.IdStellage, L.IdStellageKind, K.Name , K.CellCount,\tL.IdSection\n"
                 "FROM StellageList L, StellageKind K\n"
                 "WHERE L.IdSection = :IdSection AND L.IdPartSection = :IdPartSection AND L.IdStellageKind = K.Id\n"
                 "ORDER BY L.IdPartSection, L.IdStellage");
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("IdPartSection") = IdPartSection;
        for (q.open(); !q.eof(); q.next())
            racks.push_back({q["IDSTELLAGE"].asInteger(),
                             q["CELLCOUNT"].isNull() ? 0 : q["CELLCOUNT"].asInteger()});
        q.close();
    }
    std::vector<Lying> goods;
    {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        // The limit itself is not included: with MinKol 5 a card of 4 is moved and one of 5 stays.
        // Cards with zero or negative stock have nothing to move.
        q.SetSQL("SELECT * FROM KartByCell \n"
                 "  WHERE IdSection = :IdSection AND IdPartSection = :IdPartSection AND \n"
                 "        IdStellage = 0 AND KolTek < :K AND KolTek > 0\n"
                 "ORDER BY Id");
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("IdPartSection") = IdPartSection;
        q.ParamByName("K") = MinKol;
        for (q.open(); !q.eof(); q.next())
            goods.push_back({q["IDLABEL"].asInteger(), q["KOLTEK"].asFloat()});
        q.close();
    }
    if (goods.empty()) {
        r.Message = "Не найдено товаров для перемещения";
        return r;
    }
    // The header and all its rows are one requirement: either all of it is
    // written or none.
    OwnGlobalTransaction tx(conn_);
    auto exec = [this](const char* Sql, const std::vector<std::pair<const char*, qx::db::Value>>& Params) {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        q.ExecSQL();
    };
    // A cell takes goods only when nothing lies in it, of any goods item.
    auto placeIsEmpty = [this](int Section, int Part, int Stellage, int Cell) {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        // Cards with zero stock don't block a cell, but a negative stock does. Cells given out
        // earlier in this run still count as empty here, because KartByCell is not changed; it is
        // the cursor, which moves only forward, that keeps two goods from getting one cell.
        q.SetSQL("SELECT COUNT(*) AS N FROM KartByCell WHERE IdSection = :IdSection AND IdPartSection = :IdPartSection "
                 "AND IdStellage = :IdStellage AND IdCell = :IdCell AND KolTek <> 0");
        q.ParamByName("IdSection") = Section;
        q.ParamByName("IdPartSection") = Part;
        q.ParamByName("IdStellage") = Stellage;
        q.ParamByName("IdCell") = Cell;
        q.open();
        const bool empty = q["N"].asInteger() == 0;
        q.close();
        return empty;
    };
    // Header and row numbers come from the same generator, so a row number cannot coincide with
    // the id of a header.
    auto nextMoveId = [this] {
        TcsViewQuery q;
        q.SetSQLConnection(&conn_);
        q.SetSQL("SELECT GEN_ID(MoveByCell, 1) AS Id FROM rdb$database");
        q.open();
        const int id = q["ID"].asInteger();
        q.close();
        return id;
    };
    r.IdMove = nextMoveId();
    exec("INSERT INTO MoveByCell \n(Id, Prim, DateDoc, NDoc, IdSection, Status)\n"
         "VALUES (:Id, :Prim, :DateDoc, :NDoc, :IdSection, :Status)",
         {{"Id", qx::db::Value(r.IdMove)},
          {"Prim", qx::db::Value("Требование на перемещение по отсеку № " + std::to_string(IdPartSection))},
          {"DateDoc", today()},
          {"NDoc", qx::db::Value(std::string())},
          {"IdSection", qx::db::Value(IdSection)},
          {"Status", qx::db::Value(0)}});
    // The cursor walks the racks in order and each rack's cells from 1; the
    // next goods item looks on from the cell after the last one given.
    size_t rack = 0;
    // Zero stands before the first cell, since the search steps forward before it looks.
    int cell = 0;
    const auto wait = ShowWaitMessage("Формирование документа. Обработано строк: 0");
    size_t handled = 0;
    for (const Lying& g : goods) {
        if (handled > 0 && handled % 10 == 0)
            wait->ShowMessage("Формирование документа. Обработано строк: " + std::to_string(handled));
        ++handled;
        bool found = false;
        // With racks of 2 and 3 cells, after cell 2 of the first is given the step leads to 3,
        // which is past its end; the cursor goes to the second rack, starts again at 0 and tries
        // cell 1. The position is kept between goods, so no cell is tried twice.
        while (rack < racks.size() && !found) {
            ++cell;
            if (cell > racks[rack].CellCount) {
                ++rack;
                cell = 0;
                continue;
            }
            found = placeIsEmpty(IdSection, IdPartSection, racks[rack].Number, cell);
        }
        // The racks are used up, so the remaining goods would fare no better. Leaving the loop
        // does not undo anything: the rows formed so far are committed below, and the message
        // stays in place of the usual count.
        if (!found) {
            r.Message = "Не найдено свободных мест хранения в отсеке № " + std::to_string(IdPartSection);
            break;
        }
        // The two records of one movement are tied together by this number.
        const int row = nextMoveId();
        const char* insert = "INSERT INTO DocByCell \n(Id, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, \n"
                             "IdPartSection, IdStellage, IdCell, Kol)\n"
                             "VALUES (GEN_ID(DocByCell, 1), :TypeMove, :IdDocMove, :IdRowDocMove, :IdLabel, :IdSection, \n"
                             ":IdPartSection, :IdStellage, :IdCell, :Kol)";
        // Each movement is a pair: '+' puts the goods into the cell found, '-' takes the same
        // quantity from rack 0, cell 0. A card of 3 gives +3 and -3, so the compartment's total
        // does not change. Rows counts pairs, not records.
        for (const auto& [type, st, c] : {std::tuple{"+", racks[rack].Number, cell}, std::tuple{"-", 0, 0}})
            exec(insert, {{"TypeMove", qx::db::Value(std::string(type))},
                          {"IdDocMove", qx::db::Value(r.IdMove)},
                          {"IdRowDocMove", qx::db::Value(row)},
                          {"IdLabel", qx::db::Value(g.IdLabel)},
                          {"IdSection", qx::db::Value(IdSection)},
                          {"IdPartSection", qx::db::Value(IdPartSection)},
                          {"IdStellage", qx::db::Value(st)},
                          {"IdCell", qx::db::Value(c)},
                          {"Kol", qx::db::Value(g.Kol)}});
        ++r.Rows;
    }
    tx.commit();
    if (r.Message.empty()) r.Message = "Сформирован 1 документ. Количество строк: " + std::to_string(r.Rows);
    return r;
}

// Both ends of the range are included, and the result is the number of racks really added: 3 to 6
// with rack 4 already listed gives 3. A range with From above To adds nothing and returns 0.
int TShopKartByCell::AddStellageRange(int IdSection, int IdPartSection, int From, int To, int IdStellageKind) {
    int added = 0;
    OwnGlobalTransaction tx(conn_);
    for (int n = From; n <= To; ++n) {
        TcsViewQuery find;
        find.SetSQLConnection(&conn_);
        find.SetSQL("SELECT * FROM StellageList \tWHERE IdSection = :IdSection AND IdPartSection = :IdPartSection AND "
                    "\tIdStellage = :IdStellage");
        find.ParamByName("IdSection") = IdSection;
        find.ParamByName("IdPartSection") = IdPartSection;
        find.ParamByName("IdStellage") = n;
        find.open();
        const bool exists = !find.eof();
        find.close();
        // A rack already listed keeps its kind, even if another one was passed, so the command can
        // be repeated over an overlapping range.
        if (exists) continue;
        TcsViewQuery ins;
        ins.SetSQLConnection(&conn_);
        ins.SetSQL("INSERT INTO StellageList \t(IdSection, IdPartSection, IdStellage, IdStellageKind) "
                   "VALUES (:IdSection, :IdPartSection, :IdStellage, :IdStellageKind) ");
        ins.ParamByName("IdSection") = IdSection;
        ins.ParamByName("IdPartSection") = IdPartSection;
        ins.ParamByName("IdStellage") = n;
        ins.ParamByName("IdStellageKind") = IdStellageKind;
        ins.ExecSQL();
        ++added;
    }
    tx.commit();
    return added;
}
