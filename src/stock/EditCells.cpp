/*
 * Keeps which storage places a document row's goods go to or come from, as quantities in
 * TempKartByCell, and shows the windows that edit them. EditCellsByRow and ShowCellsByRow open
 * TfrmEditCells for one row; its commands pass a place and a quantity to TEditCells, which writes
 * to the table, and the grid is then read again. EditCellsByRows asks for one place and
 * SetCellForRows puts a list of rows wholly on it. TypeMove is "+" for goods coming in and "-" for
 * goods going out, and only outgoing quantities are checked against the free stock. SetPlace and
 * SetCellForRows check again, inside their transaction, that the document is still a draft.
 */
#include "stock/EditCells.h"

#include "core/data/CommonSql.h"
#include "core/data/LockedState.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ListControls.h"
#include "platform/value/FieldText.h"
#include "stock/KartByCellForm.h"
#include "stock/ShopKartByCell.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/CardButtons.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <cmath>
#include <cstdlib>
#include <map>

using namespace qx::ui;

namespace {

// Rounds to the given number of decimals, halves away from zero. cellsRound(2.346, 2) scales to
// 234.6, rounds to 235 and gives 2.35. A negative Decimals counts as 0, so the result is then a
// whole number.
double cellsRound(double V, int Decimals) {
    const double f = std::pow(10.0, std::max(0, Decimals));
    return std::round(V * f) / f;
}

// "0.######" with "." as the closing question writes quantities.
std::string cellsNumber(double V) { return qx::db::formatNumber("0.######", V); }

// The place list of the free places ("Наличие товара по местам хранения").
class TfrmEditCellsSelect : public TFormKart {
public:
    // Builds the list window for picking one free place. The grid reads the in-memory set Data,
    // which has no rows until Places is filled and Fill is called. A double click closes the
    // window with the same mr::Ok the caller tests for.
    explicit TfrmEditCellsSelect(Component* owner) : TFormKart(owner) {
        setCaption("Наличие товара по местам хранения");
        setClientSize(420, 300);
        const TCardButtons b = AddCardButtons(*this, false);
        BtnOk1 = b.Ok;
        dsPlaces.setDataSet(&Data);
        grdPlaces = add<TqxDBGrid>("grdPlaces");
        grdPlaces->setAlign(Align::Client);
        grdPlaces->SetReadOnly(true);
        grdPlaces->setDataSource(&dsPlaces);
        grdPlaces->SetOnDblClick([this](Component*) { setModalResult(mr::Ok); });
    }
    // Set by the caller before Fill. ChosenIndex returns a position in this vector, so it must not
    // be reordered or changed between Fill and the reading of the choice.
    std::vector<TFreePlace> Places;
    // Rebuilds Data and the grid's columns from Places. The set is closed and its field
    // definitions are cleared first, so a second call doesn't add the same fields again.
    void Fill() {
        Data.close();
        Data.fieldDefs().clear();
        Data.addFieldDef("NROW", qx::db::FieldType::Integer);
        Data.addFieldDef("CODE", qx::db::FieldType::String, 20);
        Data.addFieldDef("NAME", qx::db::FieldType::String, 100);
        Data.addFieldDef("KOLTEK", qx::db::FieldType::Float);
        Data.addFieldDef("KOLINKART", qx::db::FieldType::Float);
        Data.addFieldDef("KOLINOUT", qx::db::FieldType::Float);
        Data.setLogChanges(false);
        Data.createDataSet();
        for (size_t i = 0; i < Places.size(); ++i) {
            const TFreePlace& p = Places[i];
            Data.append();
            // NROW carries the row's index in Places. It has no grid column and exists only so
            // that ChosenIndex can lead from the cursor back to the TFreePlace.
            Data.fieldByName("NROW").setAsInteger(static_cast<int>(i));
            Data.fieldByName("CODE").setAsString(p.Code);
            Data.fieldByName("NAME").setAsString(p.Name);
            // KOLTEK holds the free quantity here, not the card's stock as the database column of
            // that name does; the stock goes into KOLINKART.
            Data.fieldByName("KOLTEK").setAsFloat(p.Free());
            Data.fieldByName("KOLINKART").setAsFloat(p.KolInKart);
            Data.fieldByName("KOLINOUT").setAsFloat(p.KolInOut);
            Data.post();
        }
        // Appending leaves the cursor on the last record, so it is put back on the first place
        // before the window shows.
        Data.first();
        grdPlaces->ClearColumns();
        for (const auto& [field, title] : {std::pair{"CODE", "Код м.х."}, std::pair{"NAME", "Наименование м.х."},
                                           std::pair{"KOLTEK", "Свободное количество"},
                                           std::pair{"KOLINKART", "Кол. в картотеке"},
                                           std::pair{"KOLINOUT", "Кол. в документах"}}) {
            TcsColumn* c = grdPlaces->CreateColumn();
            c->SetFieldName(field);
            c->setTitle(title);
            c->setWidth(70);
        }
        Data.fieldByName("KOLTEK").setDisplayFormat("0.000");
    }
    // The place under the cursor (none in an empty list).
    int ChosenIndex() const {
        // Returns -1 when nothing can be chosen, so callers must test for >= 0 even after mr::Ok:
        // OK can be pressed over an empty list.
        return Data.active() && !Data.isEmpty() ? static_cast<int>(Data.fieldByName("NROW").asInteger()) : -1;
    }
    qx::db::ClientDataSet Data;
    qx::db::DataSource dsPlaces;
    TqxDBGrid* grdPlaces = nullptr;
    Button* BtnOk1 = nullptr;
};

// The row's document read again under its header's lock in the writing
// transaction: a document posted on another workstation after the window
// checked it takes no place. A row of no saved document has none.
void requireDraftHeld(TqxSqlConnection& Conn, int IdDoc) {
    if (IdDoc <= 0) return;
    RequireLockedState(Conn, {.Table = "Main",
                              .KeyColumn = "Id",
                              .Key = qx::db::Value(IdDoc),
                              .Columns = "Status",
                              .Allows = [](const TSelectedRows& R) {
                                  // Status 0 is a draft. A header that is not found is allowed as
                                  // well, in line with TEditCells::Refusal, which doesn't refuse a
                                  // document without a header either.
                                  return R.Empty() || qx::db::intOf(R.First("Status")) == 0;
                              },
                              .Refusal = TShopKartByCell::OnlyForDraftsText,
                              .Busy = {}});
}

} // namespace

// Lists the places of the section where the goods item still has something free, ordered by code.
// With 10 on the card and 4 going out the place is listed; with 10 going out it is dropped by the
// HAVING. A place nobody takes from has no joined rows, so its sum is null and the "is Null"
// branch keeps it.
std::vector<TFreePlace> FreePlacesOfItem(int IdSection, int IdLabel) {
    // Only what other rows take out of the place in this section is
    // subtracted: goods coming in are not there yet.
    const TSelectedRows r = SelectRows(
        MainConnectionName,
        "Select c.code, c.name, K.IdSection, K.IdCell, K.KolTek as KolInKart, Sum(T.Kol) as kolInOut\n"
        " from KartByCell k\n"
        " Left Outer Join tempkartbycell T on t.IdLabel = k.idlabel and t.idcell = k.idcell and t.TypeMove = '-'\n"
        "   and t.IdSection = k.IdSection\n"
        " Left Outer Join Sprcells c on c.Id = k.idcell\n"
        " where k.IdSection = :IdSection and k.idlabel = :IdLabel and k.koltek > 0\n"
        " group by c.code, c.name, K.IdSection, K.IdCell, K.KolTek\n"
        " having (k.koltek - Sum(T.Kol) > 0) or (Sum(T.Kol) is Null)\n"
        " order by c.code",
        {{"IdSection", qx::db::Value(IdSection)}, {"IdLabel", qx::db::Value(IdLabel)}});
    std::vector<TFreePlace> out;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        TFreePlace p;
        p.IdCell = qx::db::intOf(r.Field(i, "IdCell"));
        p.Code = Trim(r.Field(i, "Code").asString());
        p.Name = Trim(r.Field(i, "Name").asString());
        p.KolInKart = r.Field(i, "KolInKart").isNull() ? 0.0 : r.Field(i, "KolInKart").asNumber();
        // The sum is null when no outgoing row takes from the place, which means nothing is
        // reserved, so it is read as 0.
        p.KolInOut = r.Field(i, "kolInOut").isNull() ? 0.0 : r.Field(i, "kolInOut").asNumber();
        out.push_back(p);
    }
    return out;
}

// Reads a comma-separated list of document row ids, accepting one extra comma at each end:
// ",12,15," gives 12 and 15. Returns the refusal text, or nullopt when the list is good. After a
// refusal Ids may already hold the ids before the bad item, as with "12,x", so it must not be used
// then.
std::optional<std::string> ParseRowIdList(std::string_view List, std::vector<int>& Ids) {
    Ids.clear();
    std::string list(List);
    if (!list.empty() && list.front() == ',') list.erase(0, 1);
    if (!list.empty() && list.back() == ',') list.pop_back();
    if (Trim(list).empty()) return std::string("Не указан перечень строк документа (Параметр 3)");
    for (const std::string& item : SplitText(list, ',')) {
        const std::string t = Trim(item);
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        // strtol stops at the first character that is no digit, so "12x" leaves end on "x" and is
        // refused. Zero and negative numbers are refused too, because row ids are positive.
        if (t.empty() || !end || *end != '\0' || v <= 0)
            return "Неверный перечень строк документа (Параметр 3): " + std::string(List);
        Ids.push_back(static_cast<int>(v));
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// The places of one row

std::optional<std::string> TEditCells::Refusal(TShop& Shop) const {
    // A row whose document is not saved yet has no header to check, so nothing is refused. A
    // header that is not found is treated the same way below.
    if (IdDoc <= 0) return std::nullopt;
    const TSelectedRows h = SelectRows(MainConnectionName, "SELECT Status, IdMoves FROM Main WHERE Id = :Id",
                                       {{"Id", qx::db::Value(IdDoc)}});
    if (h.Empty()) return std::nullopt;
    if (qx::db::intOf(h.Field(0, "Status")) != 0)
        return std::string("Данный режим применим только к документам со статусом <Черновик>");
    Moves move;
    const int idMoves = qx::db::intOf(h.Field(0, "IdMoves"));
    // The right is checked only when the document names a kind of move and that move can be read.
    // Either of the two rights is enough; with no user at all the document is refused.
    if (idMoves > 0 && Shop.ReadMoves(idMoves, move) &&
        !(Shop.User && (Shop.User->HasRight(move.IdRights, 1) || Shop.User->HasRight(move.IdRights, 27))))
        return std::string("Нет права на изменение документа");
    return std::nullopt;
}

// Reads the row's places from the table on each call, with one entry per cell because repeated
// records of a cell are added up. Nothing is cached, so PlaceKol, Sum and CloseQuestion work from
// what is stored at that moment.
std::vector<std::pair<int, double>> TEditCells::Places() const {
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT IdCell, SUM(Kol) AS Kol FROM TempKartByCell\n"
                                       "WHERE IdSection = :IdSection AND IdLabel = :IdLabel AND IdRowDoc = :IdRowDoc AND "
                                       "TypeMove = :TypeMove\nGROUP BY IdCell ORDER BY IdCell",
                                       {{"IdSection", qx::db::Value(IdSection)},
                                        {"IdLabel", qx::db::Value(IdLabel)},
                                        {"IdRowDoc", qx::db::Value(IdRowDoc)},
                                        {"TypeMove", qx::db::Value(TypeMove)}});
    std::vector<std::pair<int, double>> out;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        out.emplace_back(qx::db::intOf(r.Field(i, "IdCell")), r.Field(i, "Kol").isNull() ? 0.0 : r.Field(i, "Kol").asNumber());
    return out;
}

// Returns 0 both for a place the row doesn't have and for one stored with quantity 0. A caller
// that must tell them apart has to look through Places, as TakePlace does.
double TEditCells::PlaceKol(int IdCell) const {
    for (const auto& [cell, kol] : Places())
        if (cell == IdCell) return kol;
    return 0;
}

// The row's total over its places, which CloseQuestion compares with the quantity in the document.
double TEditCells::Sum() const {
    double sum = 0;
    for (const auto& [cell, kol] : Places()) sum += kol;
    return sum;
}

// Counts how much this row may take in total at the place, leaving out what the row itself already
// holds there. With 10 on the card, 3 reserved and 2 taken by other rows of the same document the
// result is 10 - 3 - 2 = 5. It can be negative. SetPlace calls it after taking the card's lock,
// and the count holds until the end of the write only because of that lock.
double TEditCells::freeForRow(TqxSqlConnection& Conn, int IdCell) const {
    TShopKartByCell cells(Conn);
    double free = 0;
    const TSelectedRows cards = cells.ReservedCellStock(IdSection, IdLabel, IdDoc);
    // The stock comes back for the goods item's places in the section, so the wanted cell is
    // picked out here; several cards of one cell would add up.
    for (size_t i = 0; i < cards.Rows.size(); ++i)
        if (qx::db::intOf(cards.Field(i, "IdCell")) == IdCell)
            free += cards.Field(i, "KolTek").asNumber() - cards.Field(i, "Reserved").asNumber();
    // What the document's other rows take at the place is not free for
    // this one.
    TReadQuery own;
    own.SetSQLConnection(&Conn);
    // A record without TypeMove counts as outgoing. COALESCE on IdDoc lets a document that is not
    // saved yet, with IdDoc 0, match records whose IdDoc is either 0 or null.
    own.SetSQL("SELECT SUM(Kol) AS Kol FROM TempKartByCell WHERE COALESCE(IdDoc, 0) = :IdDoc AND IdSection = :IdSection "
               "AND IdLabel = :IdLabel AND IdCell = :IdCell AND COALESCE(TypeMove, '-') = '-' AND "
               "NOT (IdRowDoc = :IdRowDoc AND TypeMove = '-')");
    own.SetParams({{"IdDoc", qx::db::Value(IdDoc)},
                   {"IdSection", qx::db::Value(IdSection)},
                   {"IdLabel", qx::db::Value(IdLabel)},
                   {"IdCell", qx::db::Value(IdCell)},
                   {"IdRowDoc", qx::db::Value(IdRowDoc)}});
    const TSelectedRows taken = own.OpenRows();
    // SUM over no records gives one row holding null, so both the empty result and the null are
    // tested before subtracting.
    if (!taken.Empty() && !taken.Field(0, "Kol").isNull()) free -= taken.Field(0, "Kol").asNumber();
    return free;
}

// Makes Kol the row's whole quantity at the place, replacing what was there; a caller that wants
// to add must pass the sum. Everything runs in one transaction, and any exception leaves it before
// the commit, fills ErrorText and returns false. On success ErrorText is empty.
bool TEditCells::SetPlace(int IdCell, double Kol, std::string& ErrorText) const {
    ErrorText.clear();
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    try {
        OwnGlobalTransaction tx(conn);
        // Runs each statement on the connection that owns the transaction and returns the number
        // of records changed, which the update below needs to decide whether to insert.
        auto exec = [&](const std::string& Sql, const TSqlParamValues& Params) {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL(Sql);
            q.SetParams(Params);
            return q.ExecSQL();
        };
        // Comes before any write, so a document that has been posted meanwhile is refused with its
        // places untouched.
        requireDraftHeld(conn, IdDoc);
        const TSqlParamValues place{{"IdSection", qx::db::Value(IdSection)},
                                    {"IdLabel", qx::db::Value(IdLabel)},
                                    {"IdCell", qx::db::Value(IdCell)}};
        // Rounded before the comparisons, so the quantity checked against the free stock is the
        // one that gets stored.
        const double kol = cellsRound(Kol, Decimals);
        // Two workstations never take the same free quantity: the place card
        // is held for the rest of the write, and what is free there is
        // counted again under it. What the window showed as free when it
        // opened may have been reserved elsewhere since.
        if (TypeMove == "-") {
            // Changes no value: the update is there to lock the card's record until the
            // transaction ends. It must stay ahead of the reads below, or another workstation
            // could reserve the same goods between the count and the write.
            exec("Update KartByCell set KolTek=KolTek where IdSection = :IdSection and IdLabel = :IdLabel and "
                 " IdCell= :IdCell",
                 place);
            const double had = PlaceKol(IdCell);
            // Only an increase needs free stock, so a row can always be reduced, even at a place
            // that is already overdrawn. If the row holds 4 and 5 are free for it, 3 is written
            // without a count, while 6 is compared with 5 and refused. QuantityEpsilon keeps
            // floating-point noise from counting as an increase or a shortage.
            if (kol > had + TShopKartByCell::QuantityEpsilon) {
                const double free = freeForRow(conn, IdCell);
                if (kol > free + TShopKartByCell::QuantityEpsilon)
                    throw TStateRefused("Свободное количество на месте хранения (" + cellsNumber(std::max(0.0, free)) +
                                        ") меньше указанного (" + cellsNumber(kol) + ")");
            }
        }
        TSqlParamValues row = place;
        row.emplace_back("IdDoc", qx::db::Value(IdDoc));
        row.emplace_back("IdRowDoc", qx::db::Value(IdRowDoc));
        row.emplace_back("TypeMove", qx::db::Value(TypeMove));
        row.emplace_back("Kol", qx::db::Value(kol));
        // Updates first and inserts only when no record matched, so setting the same place again
        // doesn't add a second record for it.
        if (exec("UPDATE TempKartByCell SET Kol = :Kol WHERE IdSection = :IdSection AND IdLabel = :IdLabel AND "
                 "IdCell = :IdCell AND IdRowDoc = :IdRowDoc AND TypeMove = :TypeMove AND COALESCE(IdDoc, 0) = :IdDoc",
                 row) == 0)
            exec("INSERT INTO TempKartByCell (IdDoc, IdSection, IdLabel, TypeMove, IdRowDoc, IdCell, Kol)\n"
                 "VALUES (:IdDoc, :IdSection, :IdLabel, :TypeMove, :IdRowDoc, :IdCell, :Kol)",
                 row);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Removes the row's records at the place for its TypeMove. Deleting a place the row doesn't have
// is no error and returns true as well.
bool TEditCells::DeletePlace(int IdCell, std::string& ErrorText) const {
    ErrorText.clear();
    try {
        ExecStatement(MainConnectionName,
                      "DELETE FROM TempKartByCell WHERE IdSection = :IdSection AND IdLabel = :IdLabel AND IdCell = :IdCell "
                      "AND IdRowDoc = :IdRowDoc AND TypeMove = :TypeMove",
                      {{"IdSection", qx::db::Value(IdSection)},
                       {"IdLabel", qx::db::Value(IdLabel)},
                       {"IdCell", qx::db::Value(IdCell)},
                       {"IdRowDoc", qx::db::Value(IdRowDoc)},
                       {"TypeMove", qx::db::Value(TypeMove)}});
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Returns the question to ask before closing, or nullopt when the places add up to the row's
// quantity. The small tolerance is needed because the sum is made of floating-point values: 0.1 +
// 0.2 against 0.3 must count as equal. With 8 on the places and 10 in the row the text says the
// places hold less.
std::optional<std::string> TEditCells::CloseQuestion() const {
    const double sum = Sum();
    if (std::fabs(sum - RowKol) < 0.0000001) return std::nullopt;
    return "Количество по местам хранения (" + cellsNumber(sum) + (sum > RowKol ? ") ,больше" : ") меньше") +
           ", чем в строке документа (" + cellsNumber(RowKol) + "). Продолжить редактирование мест хранения?";
}

// Puts each listed row with its full quantity on one place, dropping the places it had in this
// section for this TypeMove. All rows go in one transaction: if the third fails, the first two
// keep their old places too. An empty list succeeds without touching the database.
bool SetCellForRows(TShop& Shop, int IdSection, const std::string& TypeMove, const std::vector<int>& Rows, int IdCell,
                    std::string& ErrorText) {
    ErrorText.clear();
    if (Rows.empty()) return true;
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    try {
        // The rows' document must be a draft the user may change: asked
        // first for the user, then read again under its header's lock below.
        const TSelectedRows docs = SelectRows(MainConnectionName, "SELECT DISTINCT IdDoc FROM Doc WHERE Id = :Id",
                                              {{"Id", qx::db::Value(Rows.front())}});
        TEditCells check;
        check.IdDoc = docs.Empty() ? 0 : qx::db::intOf(docs.Field(0, "IdDoc"));
        if (auto refusal = check.Refusal(Shop)) {
            ErrorText = *refusal;
            return false;
        }
        OwnGlobalTransaction tx(conn);
        requireDraftHeld(conn, check.IdDoc);
        for (int row : Rows) {
            const TSqlParamValues p{{"IdSection", qx::db::Value(IdSection)},
                                    {"TypeMove", qx::db::Value(TypeMove)},
                                    {"IdRowDoc", qx::db::Value(row)},
                                    {"IdCell", qx::db::Value(IdCell)}};
            // The old places go first. Without this the row would be counted at both its former
            // places and the new one.
            TcsViewQuery del;
            del.SetSQLConnection(&conn);
            del.SetSQL("delete from TempKartByCell where IdSection = :IdSection and IdRowDoc = :IdRowDoc and "
                       "TempKartByCell.TypeMove = :TypeMove");
            // The delete has no IdCell parameter, so it gets only the first three entries of p.
            // Their order in the list above matters.
            del.SetParams({p[0], p[1], p[2]});
            del.ExecSQL();
            TcsViewQuery ins;
            ins.SetSQLConnection(&conn);
            // Goods item, document and quantity come from the Doc record itself, so a row id that
            // is not in Doc inserts nothing. The casts give the parameters a type, which they
            // can't take from a column when they stand in a select list.
            ins.SetSQL("insert into TempKartByCell (IdDoc, IdSection, IdLabel, TypeMove, IdRowDoc, IdCell, Kol)\n"
                       "select doc.IdDoc, CAST(:IdSection AS INTEGER), doc.IdLabel, CAST(:TypeMove AS VARCHAR(1)), "
                       "Doc.Id, CAST(:IdCell AS INTEGER), Doc.Kol from doc where doc.Id = :IdRowDoc");
            ins.SetParams(p);
            ins.ExecSQL();
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---------------------------------------------------------------------------
// The editor

TfrmEditCells::TfrmEditCells(Component* owner) : TFormKart(owner) {
    setCaption("Редактирование мест хранения по строке документа");
    setClientSize(460, 320);
    auto* tools = add<Panel>("pnlTools");
    tools->setAlign(Align::Top);
    tools->setHeight(32);
    tools->setBevelOuter(Bevel::None);
    int left = 4;
    // Places the buttons from left to right, each 150 wide with a gap of 4, so left always holds
    // the position of the next one.
    auto tool = [&](const char* name, const char* caption, void (TfrmEditCells::*handler)()) {
        auto* b = tools->add<Button>(name);
        b->setCaption(caption);
        b->setBounds(left, 3, 150, 26);
        left += 154;
        b->OnClick = [this, handler](Component*) { (this->*handler)(); };
        return b;
    };
    btnInsert = tool("btnInsert", "Добавить", &TfrmEditCells::InsertClick);
    btnSetPlace = tool("btnSetPlace", "Указать место хранения", &TfrmEditCells::SetPlaceClick);
    btnEdit = tool("btnEdit", "Изменить", &TfrmEditCells::EditClick);
    btnDelete = tool("btnDelete", "Удалить", &TfrmEditCells::DeleteClick);
    btnRefresh = tool("btnRefresh", "Обновить", &TfrmEditCells::Refresh);
    btnExit = tool("btnExit", "Выход", &TfrmEditCells::close);
    // Replaces the first width so that the six buttons fit: left has reached 4 + 6 * 154 = 928,
    // which makes the window 932 wide.
    setClientSize(left + 4, 320);
    qCells.SetDatabaseName(MainConnectionName);
    qCells.setReadOnly(true);
    qCells.SetSqlText("Select TempKartByCell.*, c.code, c.name from TempKartByCell\n"
                      " left outer join SprCells c on c.id=TempKartByCell.IdCell \n"
                      " where TempKartByCell.IdSection = :IdSection and TempKartByCell.IdLabel = :IdLabel and\n"
                      "TempKartByCell.IdRowDoc  = :IdRowDoc and TempKartByCell.TypeMove = :TypeMove\n"
                      "order by c.code");
    dsCells.setDataSet(&qCells);
    grdCells = add<TqxDBGrid>("grdCells");
    grdCells->setAlign(Align::Client);
    // The grid only displays; changes go through the commands, so that each one passes through
    // TEditCells.
    grdCells->SetReadOnly(true);
    grdCells->setDataSource(&dsCells);
    for (const auto& [field, title, width] :
         {std::tuple{"CODE", "Код", 70}, std::tuple{"NAME", "Наименование", 250}, std::tuple{"KOL", "Количество", 70}}) {
        TcsColumn* c = grdCells->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
    }
    // The keys are the popup's: a hidden or disabled command takes none.
    ppCells = make<PopupMenu>("ppCells");
    auto item = [&](const char* name, const char* caption, ShortCut key, void (TfrmEditCells::*handler)()) {
        MenuItem* i = ppCells->add(caption, key, [this, handler](Component*) { (this->*handler)(); });
        i->setName(name);
        return i;
    };
    itemInsert = item("itemInsert", "Добавить", makeShortCut(vk::Insert, shift::None), &TfrmEditCells::InsertClick);
    itemSetPlace = item("itemSetPlace", "Указать место хранения", makeShortCut(vk::Insert, shift::Ctrl),
                        &TfrmEditCells::SetPlaceClick);
    itemSetPlaceSep = ppCells->add("-");
    itemSetPlaceSep->setName("itemSetPlaceSep");
    itemEdit = item("itemEdit", "Изменить", makeShortCut(vk::F4, shift::None), &TfrmEditCells::EditClick);
    itemDelete = item("itemDelete", "Удалить", makeShortCut(vk::Delete, shift::None), &TfrmEditCells::DeleteClick);
    ppCells->add("-");
    itemRefresh = item("itemRefresh", "Обновить", 0, &TfrmEditCells::Refresh);
    itemExit = item("itemExit", "Выход", 0, &TfrmEditCells::close);
    grdCells->setPopupMenu(ppCells);
    // What depends on Places and ViewOnly is set up here and not in the constructor, because the
    // opener fills those fields only after the window has been created.
    OnShow = [this](Component*) {
        // "Указать место хранения" brings goods in; viewing changes no place.
        const bool setPlace = Places.TypeMove == "+" && !ViewOnly;
        btnSetPlace->setVisible(setPlace);
        itemSetPlace->setVisible(setPlace);
        itemSetPlaceSep->setVisible(setPlace);
        for (Button* b : {btnEdit, btnDelete}) b->setEnabled(!ViewOnly);
        for (MenuItem* i : {itemEdit, itemDelete}) i->setEnabled(!ViewOnly);
        Refresh();
        setActiveControl(grdCells);
    };
}

void TfrmEditCells::offerPlaces(TfrmKartByCellDocOutKart& Dialog) const {
    Dialog.setCaption("Места хранения");
    // PlaceSection only decides which places are offered; the records are still written under
    // IdSection. When it is not set, the row's own section is used.
    Dialog.UseCellReference(Places.PlaceSection > 0 ? Places.PlaceSection : Places.IdSection, Places.TypeMove != "+");
}

// Reads the row's places again with the current values of Places. The query is closed first, since
// the parameters take effect when it is opened.
void TfrmEditCells::Refresh() {
    qCells.close();
    for (const auto& [name, value] :
         {std::pair{"IdSection", qx::db::Value(Places.IdSection)}, std::pair{"IdLabel", qx::db::Value(Places.IdLabel)},
          std::pair{"IdRowDoc", qx::db::Value(Places.IdRowDoc)}, std::pair{"TypeMove", qx::db::Value(Places.TypeMove)}})
        if (qx::db::Param* p = qCells.ParamByName(name)) p->set(value);
    qCells.open();
}

// Adds a chosen place to the row. If the row already has it, the user is told and the quantities
// are added: 3 stored and 2 entered give 5, because SetPlace replaces the stored quantity.
void TfrmEditCells::TakePlace(int IdCell, double Kol) {
    if (Shop) {
        if (auto refusal = Places.Refusal(*Shop)) {
            ShowInfo(*refusal);
            return;
        }
    }
    double kol = Kol;
    const double had = Places.PlaceKol(IdCell);
    bool exists = false;
    // Looks for the place itself and not for had > 0, because a place may be stored with quantity
    // 0.
    for (const auto& [cell, q] : Places.Places()) exists = exists || cell == IdCell;
    if (exists) {
        ShowWarning("Такое место хранения уже выбрано. Можете исправить количество.");
        kol += had;
    }
    std::string error;
    if (!Places.SetPlace(IdCell, kol, error)) ShowError(error);
    // Runs after a failure too, so the grid shows what is really stored.
    Refresh();
}

// Goods going out are picked in two steps: first a place that has free stock, then the quantity.
// For goods coming in free stock doesn't matter, so the work goes to SetPlaceClick.
void TfrmEditCells::InsertClick() {
    if (Places.TypeMove != "-") {
        SetPlaceClick();
        return;
    }
    Watch<TfrmEditCellsSelect> select(app().createForm<TfrmEditCellsSelect>("frmEditCellsSelect"));
    select->Places = FreePlacesOfItem(Places.IdSection, Places.IdLabel);
    select->Fill();
    const bool chosen = select->showModal() == mr::Ok && select->ChosenIndex() >= 0;
    // Copied out before the window is freed, because Places belongs to it.
    const TFreePlace place = chosen ? select->Places[static_cast<size_t>(select->ChosenIndex())] : TFreePlace{};
    select->free();
    if (!chosen) return;
    Watch<TfrmKartByCellDocOutKart> kol(app().createForm<TfrmKartByCellDocOutKart>("frmEditCellsKol"));
    offerPlaces(*kol);
    // CellIds runs parallel to the items of cmbCell, so the position found in one is the index in
    // the other. The combo box is disabled afterwards: the place was chosen in the first window,
    // and place.IdCell is what gets written.
    const auto at = std::find(kol->CellIds.begin(), kol->CellIds.end(), place.IdCell);
    if (at != kol->CellIds.end()) kol->cmbCell->setItemIndex(static_cast<int>(at - kol->CellIds.begin()));
    kol->cmbCell->setEnabled(false);
    // Offers everything that is free as the starting value. The user may change it, and SetPlace
    // counts the free stock again before writing.
    kol->edtKol->SetValue(place.Free());
    const bool ok = kol->showModal() == mr::Ok;
    const double value = kol->edtKol->GetValue();
    kol->free();
    if (ok) TakePlace(place.IdCell, value);
}

// Asks for the place and the quantity in one window. OK without a selected place has item index -1
// and changes nothing.
void TfrmEditCells::SetPlaceClick() {
    Watch<TfrmKartByCellDocOutKart> kol(app().createForm<TfrmKartByCellDocOutKart>("frmEditCellsKol"));
    offerPlaces(*kol);
    kol->edtKol->SetValue(0);
    const bool ok = kol->showModal() == mr::Ok && kol->cmbCell->itemIndex() >= 0;
    const int cell = ok ? kol->CellIds[static_cast<size_t>(kol->cmbCell->itemIndex())] : 0;
    // Read while the dialog still exists; after free its controls must not be touched.
    const double value = kol->edtKol->GetValue();
    kol->free();
    if (ok && cell > 0) TakePlace(cell, value);
}

// Changes the quantity of the place under the cursor. The place itself is fixed, and the entered
// value replaces the old one, unlike in TakePlace, where it is added.
void TfrmEditCells::EditClick() {
    if (!qCells.active() || qCells.isEmpty()) return;
    if (Shop) {
        if (auto refusal = Places.Refusal(*Shop)) {
            ShowInfo(*refusal);
            return;
        }
    }
    const int cell = qx::db::intOf(qCells, "IdCell");
    const double old = qx::db::floatOf(qCells, "Kol");
    Watch<TfrmKartByCellDocOutKart> kol(app().createForm<TfrmKartByCellDocOutKart>("frmEditCellsKol"));
    offerPlaces(*kol);
    const auto at = std::find(kol->CellIds.begin(), kol->CellIds.end(), cell);
    if (at != kol->CellIds.end()) kol->cmbCell->setItemIndex(static_cast<int>(at - kol->CellIds.begin()));
    kol->cmbCell->setEnabled(false);
    kol->edtKol->SetValue(old);
    const bool ok = kol->showModal() == mr::Ok;
    const double value = kol->edtKol->GetValue();
    kol->free();
    // An unchanged quantity skips the write, and with it the locks and the free stock check.
    if (!ok || value == old) return;
    std::string error;
    if (!Places.SetPlace(cell, value, error)) ShowError(error);
    Refresh();
}

void TfrmEditCells::DeleteClick() {
    if (!qCells.active() || qCells.isEmpty()) return;
    // Answer 1 is "Да"; any other way out of the question keeps the record.
    if (AnyDialog("Удаление", "Удалить запись?", "!Да(bkOk),Нет(bkCancel)") != 1) return;
    std::string error;
    if (!Places.DeletePlace(qx::db::intOf(qCells, "IdCell"), error)) ShowError(error);
    Refresh();
}

// A difference between the places and the row's quantity only raises a question and doesn't forbid
// closing. "Да" means go on editing, so the close is refused; with any other answer the base class
// decides.
bool TfrmEditCells::closeQuery() {
    if (const auto question = Places.CloseQuestion())
        if (AnyDialog("Обнаружены ошибки!", *question, "!Да(bkOk),Выйти(bkClose)") == 1) return false;
    return TFormKart::closeQuery();
}

// ---------------------------------------------------------------------------
// The routines

namespace {

// Opens the editor for one row and waits until it is closed. It returns 1 in every case, also
// after a wrong TypeMove, so the result doesn't tell whether anything was changed.
int openCellsEditor(int IdLabel, int IdSection, int IdDoc, int IdRowDoc, const std::string& TypeMove, double RowKol,
                    bool ViewOnly) {
    if (TypeMove != "+" && TypeMove != "-") {
        ShowError(std::string(ViewOnly ? "Параметр ShowCellsByRow функции  ShowCellsByRow может иметь одно из двух значений "
                                       : "Параметр TypeMove функции  EditCellsByRow может иметь одно из двух значений ") +
                  "\"+\" или \"-\"");
        return 1;
    }
    Watch<TfrmEditCells> w(app().createForm<TfrmEditCells>("frmEditCells"));
    try {
        // The fields have to be filled before showModal, because OnShow reads them to set up the
        // commands and load the grid.
        w->Shop = MainShop;
        w->ViewOnly = ViewOnly;
        w->Places.IdLabel = IdLabel;
        w->Places.IdSection = IdSection;
        w->Places.IdDoc = IdDoc;
        w->Places.IdRowDoc = IdRowDoc;
        w->Places.TypeMove = TypeMove;
        w->Places.RowKol = RowKol;
        if (MainShop) w->Places.PlaceSection = GetCellIdSection(*MainShop, IdLabel, IdSection);
        w->setCaption(ViewOnly ? "Просмотр мест хранения по строке документа"
                               : "Редактирование мест хранения по строке документа");
        w->showModal();
    } catch (...) {
        // The window is freed on both ways out, by exception and normally, and only if the watch
        // still holds it.
        if (TfrmEditCells* f = w.get()) f->free();
        throw;
    }
    if (TfrmEditCells* f = w.get()) f->free();
    return 1;
}

} // namespace

int EditCellsByRow(int IdLabel, int IdSection, int IdDoc, int IdRowDoc, const std::string& TypeMove, double RowKol) {
    return openCellsEditor(IdLabel, IdSection, IdDoc, IdRowDoc, TypeMove, RowKol, false);
}

int ShowCellsByRow(int IdLabel, int IdSection, int IdDoc, int IdRowDoc, const std::string& TypeMove, double RowKol) {
    return openCellsEditor(IdLabel, IdSection, IdDoc, IdRowDoc, TypeMove, RowKol, true);
}

// Asks for one place and puts all listed rows on it. It returns 0 on every path, and errors are
// shown to the user here, so callers learn nothing from the result.
int EditCellsByRows(int IdSection, const std::string& TypeMove, const std::string& List) {
    if (IdSection == 0) {
        ShowError("Не указана секция  (Параметр 1)");
        return 0;
    }
    if (TypeMove != "-" && TypeMove != "+") {
        ShowError("Не указана вид документа (+/-)  (Параметр 2)");
        return 0;
    }
    std::vector<int> rows;
    if (auto refusal = ParseRowIdList(List, rows)) {
        ShowError(*refusal);
        return 0;
    }
    // Incoming goods are offered the places of the goods item's place section.
    int placeSection = 0;
    if (TypeMove == "+" && MainShop) {
        // The first row's goods item decides the place section for the whole list. ParseRowIdList
        // has refused an empty list by now, so there is a first row to ask about.
        const TSelectedRows first = SelectRows(MainConnectionName, "SELECT FIRST 1 IdLabel FROM Doc WHERE Id = :Id",
                                               {{"Id", qx::db::Value(rows.front())}});
        if (!first.Empty() && !first.Field(0, "IDLABEL").isNull())
            placeSection = GetCellIdSection(*MainShop, int(first.Field(0, "IDLABEL").asInt64()), IdSection);
    }
    Watch<TfrmKartByCellDocOutKart> kol(app().createForm<TfrmKartByCellDocOutKart>("frmEditCellsKol"));
    kol->setCaption("Места хранения");
    kol->UseCellReference(placeSection > 0 ? placeSection : IdSection, TypeMove != "+");
    // No quantity is asked, since SetCellForRows takes each row's full quantity from the document.
    kol->lblKol->setVisible(false);
    kol->edtKol->setVisible(false);
    const bool ok = kol->showModal() == mr::Ok && kol->cmbCell->itemIndex() >= 0;
    const int cell = ok ? kol->CellIds[static_cast<size_t>(kol->cmbCell->itemIndex())] : 0;
    kol->free();
    if (!ok || cell <= 0 || !MainShop) return 0;
    std::string error;
    if (!SetCellForRows(*MainShop, IdSection, TypeMove, rows, cell, error)) ShowError(error);
    return 0;
}

// Lets the user pick a place and returns its three ids. They are set to 0 first, so after a cancel
// the caller gets zeros together with false.
bool TShopKartByCell::AskCellAddress(int& IdPartSection, int& IdStellage, int& IdCell) {
    IdPartSection = IdStellage = IdCell = 0;
    Watch<TfrmKartByCellKart> w(app().createForm<TfrmKartByCellKart>("frmAskCellAddress"));
    bool ok = false;
    try {
        w->setCaption("Места хранения");
        w->lblKol->setVisible(false);
        w->edtKol0->setVisible(false);
        w->SetPlace(0, 0, 0);
        ok = w->showModal() == mr::Ok;
        if (ok) {
            // The ids are taken while the window still exists, as it is freed before the method
            // returns.
            IdPartSection = w->PartSection();
            IdStellage = w->Stellage();
            IdCell = w->Cell();
        }
    } catch (...) {
        if (TfrmKartByCellKart* f = w.get()) f->free();
        throw;
    }
    if (TfrmKartByCellKart* f = w.get()) f->free();
    return ok;
}
