// Moving a record of the dish lists up or down in their own order: the
// stored script, the two register entries that run it with their hot keys,
// the entries offered on the five lists' registers, and the right to run
// them for every group and every user outside a group. A step of the menu
// sub-groups, in that key's transaction.

#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <string>
#include <vector>

namespace {

using V = qx::db::Value;

// The lists whose registers move their records (only these: the script
// takes no other table name).
const char* const kOrderedTables[] = {"RESTAURANT_PRICEGROUPS", "RESTAURANT_PRICESUBGROUPS", "RESTAURANT_PRICE",
                                      "RESTAURANT_PAYMENTKINDS", "HOTEL_ROOMTYPES"};

// The register names its table, the current record and the entry pressed;
// the table is one of the five names above, which the statements take as
// they stand (the database's dialect has no quoted names).
// Every row gets its place in the order (a row without a number, a gap or
// a number given twice would make the move meaningless), then the record
// and its neighbour exchange places; all of it or nothing.
const char* const kScript = R"SCR(var
  T, Entry: String;
  Down: Boolean;
  Cur, Id, n, CurPlace, PriorId, PriorPlace, NextId, NextPlace: Integer;
  V: TcsViewQuery;
  E: TcsExecSQLQuery;

procedure SetPlace(RowId, Place: Integer);
begin
  E.ParamByName('N').AsInteger := Place;
  E.ParamByName('Id').AsInteger := RowId;
  E.ExecSQL;
end;

begin
  if frVariables['tablename'] = null then exit;
  T := UpperCase(Trim(frVariables['tablename']));
  if (T <> 'RESTAURANT_PRICEGROUPS') and (T <> 'RESTAURANT_PRICESUBGROUPS') and (T <> 'RESTAURANT_PRICE') and
     (T <> 'RESTAURANT_PAYMENTKINDS') and (T <> 'HOTEL_ROOMTYPES') then exit;
  V := TcsViewQuery.Create(nil);
  V.SQL.Text := 'select count(*) as Cnt from DefineSprInAnyTable where Upper(TableName) = :T';
  V.ParamByName('T').AsString := T;
  V.Open;
  n := V.FieldByName('Cnt').AsInteger;
  V.Close;
  if n = 0 then exit;
  Cur := 0;
  if frVariables['IdSpr'] <> null then Cur := frVariables['IdSpr'];
  Entry := '';
  if frVariables['ReportName'] <> null then Entry := frVariables['ReportName'];
  Down := Pos('низ', Entry) > 0;
  E := TcsExecSQLQuery.Create(nil);
  E.SQL.Text := 'update ' + T + ' set norder = :N where Id = :Id';
  StartGlobalTransaction;
  try
    V.SQL.Text := 'select Id, norder from ' + T + ' order by norder, Id';
    V.Open;
    n := 0;
    CurPlace := 0;
    PriorId := 0;
    PriorPlace := 0;
    NextId := 0;
    NextPlace := 0;
    while not V.Eof do
    begin
      n := n + 1;
      Id := V.FieldByName('Id').AsInteger;
      if V.FieldByName('norder').IsNull or (V.FieldByName('norder').AsInteger <> n) then SetPlace(Id, n);
      if Id = Cur then CurPlace := n
      else if CurPlace = 0 then
      begin
        PriorId := Id;
        PriorPlace := n;
      end
      else if NextId = 0 then
      begin
        NextId := Id;
        NextPlace := n;
      end;
      V.Next;
    end;
    V.Close;
    if CurPlace > 0 then
    begin
      if Down then
      begin
        if NextId > 0 then
        begin
          SetPlace(Cur, NextPlace);
          SetPlace(NextId, CurPlace);
        end;
      end
      else if PriorId > 0 then
      begin
        SetPlace(Cur, PriorPlace);
        SetPlace(PriorId, CurPlace);
      end;
    end;
    CommitGlobalTransaction;
  except
    RollbackGlobalTransaction;
  end;
  csVariables['isRefreshReestr'] := True;
end.)SCR";

const char* const kScriptName = "CHANGEORDERGROUPPRICE";

int64_t firstId(TReferenceSetWork& W, const std::string& Sql, const TSqlParamValues& Params) {
    return W.Count(Sql, Params);
}

// The entry of the script with its name and hot key, made when missing.
int64_t entry(TReferenceSetWork& W, const std::string& File, const char* Name, const char* HotKey) {
    const int64_t found = firstId(W,
                                  "SELECT FIRST 1 Id FROM ListReports WHERE Name STARTING WITH :N AND FileName STARTING WITH "
                                  ":F ORDER BY Id",
                                  {{"N", V(std::string(Name))}, {"F", V(File)}});
    if (found > 0) return found;
    const int id = W.Gen().NextId("LISTREPORTS");
    W.Exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status, IsNotVisible, HotKey) VALUES (:Id, "
           "9255, :N, :F, 5, 0, 0, :K)",
           {{"Id", V(id)}, {"N", V(std::string(Name))}, {"F", V(File + ".frf")}, {"K", V(std::string(HotKey))}});
    return id;
}

// The list with the ids it lacks appended, each as "," + id + ",".
std::string appended(const std::string& List, const std::vector<int64_t>& Ids) {
    std::string out = List;
    for (int64_t id : Ids)
        if (id > 0 && !IdInCommaList(id, out)) out += "," + std::to_string(id) + ",";
    return out;
}

std::string text(const V& Value) { return Value.isNull() ? std::string() : Value.asString(); }

void priceGroupOrder(TReferenceSetWork& W) {
    // A database without reports and scripts has nowhere to keep them.
    if (!W.TableExists("LISTSCRIPTS") || !W.TableExists("LISTREPORTS")) return;
    const TSqlParamValues name{{"N", V(std::string(kScriptName))}};
    int64_t script = firstId(W, "SELECT FIRST 1 Id FROM ListScripts WHERE Name = :N ORDER BY Id", name);
    const TSqlParamValues columns{{"D", V(std::string("Изменение порядка сортировки группы блюд"))},
                                  {"S", V(LinesToText(TextToLines(kScript)))}};
    if (script <= 0) {
        script = W.Gen().NextId("LISTSCRIPTS");
        W.Exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, 142, :N, :D, "
               ":S, 0, 0)",
               {{"Id", V(script)}, name[0], columns[0], columns[1]});
    } else {
        // The text is the installer's: it is written again every run.
        W.Exec("UPDATE ListScripts SET IdParent = 142, Description = :D, Script = :S, Lang = 0, IsMenu = 0 WHERE Id = :Id",
               {{"Id", V(script)}, columns[0], columns[1]});
    }
    const std::string file = "Скрипт (Id=" + std::to_string(script) + ")";
    const std::vector<int64_t> entries{entry(W, file, "Переместить вверх", "Ctrl+Up"),
                                       entry(W, file, "Переместить вниз", "Ctrl+Down")};
    for (const char* table : kOrderedTables) {
        const TSelectedRows rows = W.Select("SELECT FIRST 1 Id, ReportForms FROM DefineSprInAnyTable WHERE "
                                            "TableName = :T ORDER BY Id",
                                            {{"T", V(std::string(table))}});
        if (rows.Empty()) {
            // A list of the restaurant written later in the pass gets its
            // entries in the second one.
            if (std::string_view(table) != "HOTEL_ROOMTYPES") W.UnresolvedLink = true;
            continue;
        }
        const std::string stored = text(rows.Rows[0][1]);
        const std::string wanted = appended(stored, entries);
        if (wanted != stored)
            W.Exec("UPDATE DefineSprInAnyTable SET ReportForms = :R WHERE Id = :Id", {{"R", V(wanted)}, {"Id", rows.Rows[0][0]}});
    }
    const TSelectedRows users = W.Select("SELECT Id, UserReportRight FROM Users WHERE (IsGroup > 0) OR (COALESCE(IdUserGroup, 0) = 0)");
    for (const auto& row : users.Rows) {
        const std::string stored = text(row[1]);
        const std::string wanted = appended(stored, entries);
        if (wanted != stored) W.Exec("UPDATE Users SET UserReportRight = :R WHERE Id = :Id", {{"R", V(wanted)}, {"Id", row[0]}});
    }
    // Every user has them now, himself or through his group: the one at
    // work uses them without logging in again.
    if (TUser* user = W.Shop.User) {
        const std::string stored = TrimRight(user->ReportRights.Text());
        const std::string wanted = appended(stored, entries);
        if (wanted != stored) user->ReportRights.SetText(wanted);
    }
}

TReferenceCatalogueHooks hooks() {
    TReferenceCatalogueHooks h;
    h.Steps["PRICEGROUPORDER"] = priceGroupOrder;
    return h;
}

} // namespace

void QuaxelReferenceCataloguePart_RestaurantMenuOrderSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("RestaurantMenuOrderSpr", "", hooks());
}
