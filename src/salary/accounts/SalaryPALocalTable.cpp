// The rows of one personal account in a local table of the workstation,
// with the days of each row and the splits of each row over bookkeeping
// accounts.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryValues.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"

#include "core/data/IdList.h"
#include "core/data/LocalWorkTables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "salary/payroll/SalarySeasons.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

using namespace salary;

namespace {

// Sums, percents and time keep the four decimals of the server.
constexpr const char* kPALocalFields =
    "Id Integer PRIMARY KEY, IdInOut Integer, Type_IO Char(1), CodeInOut Char(10), NameInOut Char(80), "
    "Summa Numeric(19,4), Percent Numeric(19,4), IdSheetColumn Integer, CodeSheet Char(10), NameSheet Char(80), "
    "LetWithoutIO Integer, IsReadOnly Integer, SheetTime Numeric(19,4), TypeOfTime Char(5), DateBegin Date, "
    "DateEnd Date, EndSumIn Numeric(19,4), EndSumOut Numeric(19,4), IsSummary Integer, IdConstInOut Integer, "
    "IdSeason Integer, NameSeason Char(80), Status Integer, IdRecordSource Integer, IdBuhSchet Integer, "
    "BuhSchet Char(10), IdBuhAnalit Integer, BuhAnalit Char(10), DateCalc Date, Percent1 Numeric(19,4)";

// An empty value becomes an empty string, and padding from fixed-width columns is cut off. The
// comparisons of the entry type with "+" and "-" rely on that.
std::string text(const qx::db::Value& V) { return V.isEmpty() ? std::string() : Trim(V.asString()); }

// "0.00" of a stored number.
std::string twoDecimals(const qx::db::Value& V) { return moneyOf(V).toFixed(2); }

// The stored columns of an entry a save writes back.
constexpr const char* kPAWrittenColumns[] = {"IdEmpKartBySeason", "IdInOut", "Status", "IdSheetColumn", "IdSeason",
                                             "SheetTime", "SheetTypeTime", "Summa", "Percent", "Percent1", "DateCalc",
                                             "EndSum", "IdBuhSchet", "IdBuhAnalit", "DateBegin", "DateEnd"};

// Two values of a column the same to the window: a NULL is a 0, an empty
// date.
bool samePAValue(std::string_view Column, const qx::db::Value& A, const qx::db::Value& B) {
    // The column's name picks the comparison: DateCalc, DateBegin and DateEnd are compared as
    // dates, the rest as money, ids and codes included. A text column added to the written ones
    // would need a branch of its own, since moneyOf is meant for numbers.
    return Column.starts_with("Date") ? dateOf(A) == dateOf(B) : moneyOf(A) == moneyOf(B);
}

// Joins the written columns as "IdEmpKartBySeason, IdInOut, ..." for the locking select, so the
// list selected and the list compared cannot drift apart.
std::string paColumnList() {
    std::string out;
    for (const char* c : kPAWrittenColumns) out += std::string(out.empty() ? "" : ", ") + c;
    return out;
}

// A read entry the window changed or dropped, locked in the save's
// transaction: it must still be stored as read (or be gone, where MayBeGone),
// else the save would undo what another workstation wrote to it since.
// Whether it is still stored.
bool lockEntryAsRead(TqxSqlConnection& Conn, int Id, const TSalaryPersonalAccounts::TEntryRead& Read, bool MayBeGone) {
    // The test runs on the row RequireLockedState hands to Allows. Every written column must be
    // present in Read.Columns, because at() throws on a missing one; ReadPersonalAccount fills
    // them from the same array.
    const TSelectedRows r = RequireLockedState(
        Conn, {.Table = "sl_PersonalAccount",
               .KeyColumn = "Id",
               .Key = qx::db::Value(Id),
               .Columns = paColumnList(),
               .Allows = [&](const TSelectedRows& R) {
                   // A vanished row is acceptable when the window wanted to delete it anyway, but
                   // not when it wants to update it.
                   if (R.Empty()) return MayBeGone;
                   for (const char* c : kPAWrittenColumns)
                       if (!samePAValue(c, R.First(c), Read.Columns.at(c))) return false;
                   return true;
               },
               .Refusal = "Запись лицевого счета изменена на другой рабочей станции. Обновите данные на Вашем экране.",
               .Busy = {}});
    // With MayBeGone the caller needs this result to know whether there is still a row to delete.
    return !r.Empty();
}

} // namespace

// Returns the generated name, which the caller passes on to ReadPersonalAccount and
// WritePersonalAccount. Without a logged-in user the name is made with user id 0.
std::string TSalaryPersonalAccounts::CreatePALocalTable(qx::db::LocalDatabase& Db) {
    TShop& shop = salary_.Shop();
    const std::string name = NewLocalWorkTableName(Db, "slpa_", shop.User ? shop.User->UserId : 0);
    Db.execSql("CREATE TABLE " + name + " (" + kPALocalFields + ")");
    return name;
}

// Fills the local table and returns, for each entry, its columns, days and splits as they were
// read. WritePersonalAccount takes that result as its baseline for telling what the window changed
// and what another workstation changed. DayLists and BuhTexts may be null; lines are appended to
// them without clearing, so they should start empty or an account read twice would have its days
// and splits doubled.
TSalaryPersonalAccounts::TEntriesRead TSalaryPersonalAccounts::ReadPersonalAccount(
    int IdEmpKartBySeason, qx::db::LocalDatabase& Db, const std::string& TableName,
    std::map<int, std::vector<std::string>>* DayLists, TSortedList* BuhTexts, const std::string& ArcPrefix) {
    const std::string database = salary_.Shop().DatabaseName();
    // Entries, days and splits get their table names through ArcPrefix, while reference tables
    // such as sl_InOutList and sl_SeasonList keep fixed names.
    const std::string rowsTable = SalaryTableName(ArcPrefix, "PersonalAccount");
    const qx::db::Value account(IdEmpKartBySeason);
    auto* sheet = salary_.Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
    const bool byDays = sheet && sheet->IsSheetByDays;
    if (byDays && DayLists) {
        // Every day of the rows, whatever field holds its time.
        const TSelectedRows days =
            SelectRows(database,
                       "select PAS.IdPersonalAccount, PAS.Dat, PAS.NHour, PAS.NHourNight, PAS.NHourOutWork from " +
                           rowsTable + " PA join " + SalaryTableName(ArcPrefix, "PASheetByDays") +
                           " PAS on PAS.IdPersonalAccount = PA.Id where PA.IdEmpKartBySeason = :IdEmpKartBySeason "
                           "order by PAS.IdPersonalAccount, PAS.Dat",
                       {{"IdEmpKartBySeason", account}});
        for (size_t i = 0; i < days.Rows.size(); ++i) {
            // Three lines per stored day: the bare date holds NHour, the date with "N" in front
            // NHourNight, with "O" in front NHourOutWork. WritePersonalAccount takes the lines
            // apart by the same prefixes.
            std::vector<std::string>& lines = (*DayLists)[intOf(days.Field(i, "IdPersonalAccount"))];
            const std::string date = FormatDateTime("dd.mm.yyyy", dateOf(days.Field(i, "Dat")));
            lines.push_back(date + "=" + moneyOf(days.Field(i, "NHour")).toString());
            lines.push_back("N" + date + "=" + moneyOf(days.Field(i, "NHourNight")).toString());
            lines.push_back("O" + date + "=" + moneyOf(days.Field(i, "NHourOutWork")).toString());
        }
    }
    std::string sql =
        "select PA.*, IO.Type_IO as InOut_Type_IO, IO.Code as InOut_Code, IO.Name as InOut_Name, IO.IsSummary as "
        "InOut_IsSummary, SC.LetWithoutIO, SC.Name as SheetColumn_Name, SC.Code as SheetColumn_Code, S.Name as "
        "Season_Name";
    // The joined split rows repeat an entry once per split, while Buh_Count tells on any of those
    // rows how many splits there are. That is needed because the entry is inserted on its first
    // row, before the others have been seen.
    if (UseBuhSchet)
        sql += ", BP.Schet as BuhSchet, PAB.Id as Buh_Id, PAB.IdBuhSchet as Buh_IdBuhSchet, PAB.IdBuhAnalit as "
               "Buh_IdBuhAnalit, PAB.Percent as Buh_Percent, PAB.Summa as Buh_Summa, BPB.Schet as Buh_Schet, "
               "CS.Code as Buh_Analit, (select Count(*) from " +
               SalaryTableName(ArcPrefix, "PABuhSchets") + " C where C.IdPersonalAccount = PA.Id) as Buh_Count";
    sql += " from " + rowsTable +
           " PA left outer join sl_InOutList IO on IO.Id = PA.IdInOut left outer join sl_SheetColumnList SC on "
           "SC.Id = PA.IdSheetColumn left outer join sl_SeasonList S on S.Id = PA.IdSeason";
    if (UseBuhSchet)
        sql += " left outer join BuhPlanSchet BP on BP.Id = PA.IdBuhSchet left outer join " +
               SalaryTableName(ArcPrefix, "PABuhSchets") +
               " PAB on PAB.IdPersonalAccount = PA.Id left outer join BuhPlanSchet BPB on BPB.Id = PAB.IdBuhSchet "
               "left outer join CommonSpr CS on CS.Id = PAB.IdBuhAnalit";
    sql += " where PA.IdEmpKartBySeason = :IdEmpKartBySeason order by PA.Id, PAB_ORDER";
    // PAB_ORDER is a placeholder. With bookkeeping accounts it turns into PAB.Id, giving the
    // splits a steady order; otherwise it is removed along with its comma, as the query then has
    // no PAB table.
    if (UseBuhSchet)
        sql.replace(sql.find("PAB_ORDER"), 9, "PAB.Id");
    else
        sql.replace(sql.find(", PAB_ORDER"), 11, "");
    const TSelectedRows rows = SelectRows(database, sql, {{"IdEmpKartBySeason", account}});
    TEntriesRead read;
    int previous = 0;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = intOf(rows.Field(i, "Id"));
        // The rows are ordered by PA.Id, so those of one entry stand together and a new id marks
        // its first row. An entry with 3 splits comes as 3 rows: one insert here and three pieces
        // of split text below. Without the order the same Id could be inserted twice and break the
        // primary key.
        if (id != previous) {
            previous = id;
            // Raw values are kept, not the converted ones that go into the local table, so that
            // NULL and 0 are brought together in one place, samePAValue.
            for (const char* c : kPAWrittenColumns) read[id].Columns[c] = rows.Field(i, c);
            const std::string type = text(rows.Field(i, "InOut_Type_IO"));
            const int status = intOf(rows.Field(i, "Status"));
            const int source = intOf(rows.Field(i, "IdRecordSource"));
            const int timeKind = intOf(rows.Field(i, "SheetTypeTime"));
            const int season = intOf(rows.Field(i, "IdSeason"));
            const auto money = [&](const char* F) { return qx::db::Value(moneyOf(rows.Field(i, F))); };
            const auto integer = [&](const char* F) { return qx::db::Value(intOf(rows.Field(i, F))); };
            qx::db::Params p;
            for (const char* f : {"Id", "IdInOut", "Status", "IdConstInOut", "IdSheetColumn", "LetWithoutIO",
                                  "IdRecordSource", "IdBuhSchet", "IdBuhAnalit", "IdSeason"})
                p.set(f, integer(f));
            p.set("Type_IO", qx::db::Value(type));
            p.set("CodeInOut", qx::db::Value(text(rows.Field(i, "InOut_Code"))));
            p.set("NameInOut", qx::db::Value(text(rows.Field(i, "InOut_Name"))));
            p.set("IsSummary", integer("InOut_IsSummary"));
            p.set("NameSheet", qx::db::Value(text(rows.Field(i, "SheetColumn_Name"))));
            p.set("CodeSheet", qx::db::Value(text(rows.Field(i, "SheetColumn_Code"))));
            for (const char* f : {"SheetTime", "Summa", "Percent", "Percent1"}) p.set(f, money(f));
            const TDateTime calc = dateOf(rows.Field(i, "DateCalc"));
            // An empty date is stored as NULL; the save turns NULL back into an empty TDateTime.
            p.set("DateCalc", noDate(calc) ? qx::db::Value::null() : qx::db::Value(calc));
            // The save recognises these two words, in upper case, to get 1 and 2 back, so a change
            // of wording has to be made in both places. Any other kind is shown as empty and is
            // written back as 0.
            p.set("TypeOfTime", qx::db::Value(std::string(timeKind == 1 ? "дней" : timeKind == 2 ? "часов" : "")));
            // The single EndSum goes to one of two columns by the entry's type: 500 of a "+" entry
            // gives EndSumIn 500 and EndSumOut 0. For a type that is neither "+" nor "-" both are
            // 0, and the save then leaves EndSum out.
            p.set("EndSumIn", type == "+" ? money("EndSum") : qx::db::Value(Currency()));
            p.set("EndSumOut", type == "-" ? money("EndSum") : qx::db::Value(Currency()));
            p.set("IsReadOnly", qx::db::Value(source >= 1 || status == 3 ? 1 : 0));
            p.set("NameSeason", qx::db::Value(season < 1 ? std::string() : text(rows.Field(i, "Season_Name"))));
            std::string schet;
            if (UseBuhSchet) {
                const bool split = intOf(rows.Field(i, "Buh_Count")) > 0;
                // The window shows "..." for an entry without an account of its own that is split
                // over several: IdBuhSchet 0 with Buh_Count 2 gives "...", IdBuhSchet 0 with
                // Buh_Count 0 gives an empty text.
                schet = intOf(rows.Field(i, "IdBuhSchet")) != 0 || !split ? text(rows.Field(i, "BuhSchet")) : "...";
            }
            p.set("BuhSchet", qx::db::Value(schet));
            p.set("BuhAnalit", qx::db::Value(std::string()));
            for (const char* f : {"DateBegin", "DateEnd"}) {
                const TDateTime d = dateOf(rows.Field(i, f));
                // Without a sheet by days the dates stay NULL locally. The save leaves DateBegin
                // and DateEnd out in that case, so the stored dates are not wiped.
                p.set(f, !byDays || noDate(d) ? qx::db::Value::null() : qx::db::Value(d));
            }
            Db.execSql("INSERT INTO " + TableName +
                           " (Id, IdInOut, Type_IO, CodeInOut, NameInOut, Summa, Percent, IdSheetColumn, CodeSheet, "
                           "NameSheet, LetWithoutIO, IsReadOnly, SheetTime, TypeOfTime, DateBegin, DateEnd, EndSumIn, "
                           "EndSumOut, IsSummary, IdConstInOut, IdSeason, NameSeason, Status, IdRecordSource, "
                           "IdBuhSchet, BuhSchet, IdBuhAnalit, BuhAnalit, DateCalc, Percent1) VALUES (:Id, :IdInOut, "
                           ":Type_IO, :CodeInOut, :NameInOut, :Summa, :Percent, :IdSheetColumn, :CodeSheet, "
                           ":NameSheet, :LetWithoutIO, :IsReadOnly, :SheetTime, :TypeOfTime, :DateBegin, :DateEnd, "
                           ":EndSumIn, :EndSumOut, :IsSummary, :IdConstInOut, :IdSeason, :NameSeason, :Status, "
                           ":IdRecordSource, :IdBuhSchet, :BuhSchet, :IdBuhAnalit, :BuhAnalit, :DateCalc, :Percent1)",
                       p);
        }
        // An entry without splits still has one row from the outer join, with an empty Buh_Id, and
        // must not produce a split text.
        if (!UseBuhSchet || !BuhTexts || intOf(rows.Field(i, "Buh_Id")) <= 0) continue;
        const std::string analit = text(rows.Field(i, "Buh_Analit"));
        // One split is seven items closed by a semicolon: account id, analytic id, percent, sum,
        // split id, account code, analytic code. Account 12 without analytic at 50 percent, stored
        // as split 7 under code 26, reads "12,0,50.00,0.00,7,26, ;". WritePABuhSchets uses the
        // first five by position; the two codes are there for display.
        const std::string entry = std::to_string(intOf(rows.Field(i, "Buh_IdBuhSchet"))) + "," +
                                  std::to_string(intOf(rows.Field(i, "Buh_IdBuhAnalit"))) + "," +
                                  twoDecimals(rows.Field(i, "Buh_Percent")) + "," +
                                  twoDecimals(rows.Field(i, "Buh_Summa")) + "," +
                                  std::to_string(intOf(rows.Field(i, "Buh_Id"))) + "," +
                                  text(rows.Field(i, "Buh_Schet")) + "," + (analit.empty() ? " " : analit) + ";";
        const std::string key = std::to_string(id);
        BuhTexts->SetString(key, BuhTexts->GetString(key) + entry);
        // The same text is kept in the baseline. The save compares the two as strings, so a
        // different format or order of splits would make an untouched entry look changed.
        read[id].Splits += entry;
    }
    // Days are attached once the rows are done, since the list of days was read before the entries
    // were known. Entries without days keep an empty list, the value the save assumes for an entry
    // missing in DayLists.
    if (DayLists)
        for (auto& [id, entry] : read)
            if (const auto days = DayLists->find(id); days != DayLists->end()) entry.Days = days->second;
    return read;
}

// ---------------------------------------------------------------------------
// Writing an account back

void TSalaryPersonalAccounts::DeletePABuhSchets(int IdPersonalAccount) {
    ExecStatement(salary_.Shop().DatabaseName(), "delete from sl_PABuhSchets where IdPersonalAccount = :Id",
                  {{"Id", qx::db::Value(IdPersonalAccount)}});
}

// Replaces the splits of an entry with those in Text: the old rows are deleted first, then one row
// is inserted per piece between semicolons. An empty Text therefore just removes them. It opens no
// transaction itself; WritePersonalAccount calls it within its own.
void TSalaryPersonalAccounts::WritePABuhSchets(int IdPersonalAccount, std::string_view Text) {
    TShop& shop = salary_.Shop();
    const std::string database = shop.DatabaseName();
    DeletePABuhSchets(IdPersonalAccount);
    size_t from = 0;
    while (from < Text.size()) {
        size_t semi = Text.find(';', from);
        // The last piece may come without a closing semicolon.
        if (semi == std::string_view::npos) semi = Text.size();
        const std::string_view entry = Text.substr(from, semi - from);
        from = semi + 1;
        // Blank pieces, such as one between two semicolons in a row, are passed over instead of
        // becoming a split of zeros.
        if (Trim(std::string(entry)).empty()) continue;
        std::vector<std::string> items;
        for (size_t at = 0;;) {
            const size_t comma = entry.find(',', at);
            items.push_back(Trim(std::string(entry.substr(at, comma == std::string_view::npos ? entry.npos : comma - at))));
            if (comma == std::string_view::npos) break;
            at = comma + 1;
        }
        // Short pieces are filled up with empty items, so items[0] to items[4] can be read without
        // further checks; an empty item counts as 0. "12,0,100" becomes account 12, analytic 0,
        // percent 100, sum 0 and a new id.
        items.resize(std::max<size_t>(items.size(), 5));
        const auto integer = [](const std::string& S) {
            const IdList one = IdList::ParseStrict(S.empty() ? "0" : S);
            return one.Empty() ? int64_t(0) : one.Ids().front();
        };
        const auto number = [](const std::string& S) {
            const std::optional<Currency> v = Currency::parse(S.empty() ? "0" : S);
            // The exception leaves the method with the old splits already deleted, so the caller
            // must not commit. WritePersonalAccount catches it past its commit.
            if (!v) throw std::invalid_argument("Неверное число в счетах затрат: '" + S + "'");
            return *v;
        };
        int64_t id = integer(items[4]);
        // A split that was read keeps its Id, although its row has been deleted and is inserted
        // again; one without an id gets the next number.
        if (id == 0) id = shop.idGenerator().NextId("sl_PABuhSchets");
        ExecStatement(database,
                      "insert into sl_PABuhSchets (Id, IdPersonalAccount, IdBuhSchet, IdBuhAnalit, Percent, Summa, "
                      "Status) values (:Id, :IdPersonalAccount, :IdBuhSchet, :IdBuhAnalit, :Percent, :Summa, 0)",
                      {{"Id", qx::db::Value(id)},
                       {"IdPersonalAccount", qx::db::Value(IdPersonalAccount)},
                       {"IdBuhSchet", qx::db::Value(integer(items[0]))},
                       {"IdBuhAnalit", qx::db::Value(integer(items[1]))},
                       {"Percent", qx::db::Value(number(items[2]))},
                       {"Summa", qx::db::Value(number(items[3]))}});
    }
}

// Compares three states of the account: the baseline in Read, the window's entries in the local
// table, and what is stored now. Only differences between the window and the baseline are written,
// after a check that the stored row still equals the baseline, so work done meanwhile on another
// workstation is kept or the save is refused. Everything runs in one transaction, and an exception
// ends it with false and the text in ErrorText.
bool TSalaryPersonalAccounts::WritePersonalAccount(int IdEmpKartBySeason, int IdWTNorm, qx::db::LocalDatabase& Db,
                                                   const std::string& TableName, const TEntriesRead& Read,
                                                   const TSortedList& SplitTexts,
                                                   const std::map<int, std::vector<std::string>>& DayLists,
                                                   const TSortedList& NormDayCache, std::string& ErrorText) {
    ErrorText.clear();
    try {
        TShop& shop = salary_.Shop();
        const std::string database = shop.DatabaseName();
        auto* sheet = salary_.Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet);
        const bool byDays = sheet && sheet->IsSheetByDays;
        OwnGlobalTransaction tx(shop.Connection());
        // The window read the account while its period was open; it is
        // written back only while the period still is.
        RequireAccountSeasonOpen(shop.Connection(), IdEmpKartBySeason);
        // The stored entries.
        const TSelectedRows stored = SelectRows(
            database,
            "select PA.*, (select count(*) from sl_PABuhSchets B where B.IdPersonalAccount = PA.Id) as PAB_Count from "
            "sl_PersonalAccount PA where PA.IdEmpKartBySeason = :IdEmpKartBySeason order by PA.Id",
            {{"IdEmpKartBySeason", qx::db::Value(IdEmpKartBySeason)}});
        // Used for two questions later on: whether an untouched entry is still stored, and how
        // many splits it has.
        std::map<int, size_t> storedAt;
        for (size_t i = 0; i < stored.Rows.size(); ++i) storedAt[intOf(stored.Field(i, "Id"))] = i;
        // The window's entries.
        TcsBDEQuery local;
        local.SetDatabase(&Db);
        local.SetSqlText("select * from " + TableName + " order by Id");
        local.open();
        std::set<int> localIds;
        bool changed = false;
        // Only the stored entries the window read go when it dropped them;
        // one added meanwhile by another user stays.
        for (local.first(); !local.eof(); local.next()) localIds.insert(local.fieldByName("Id").asInteger());
        // An entry that was read but is missing from the local table was dropped in the window. If
        // it is already gone from the server there is nothing to delete, and the account does not
        // count as changed on its account.
        for (const auto& [id, entry] : Read)
            if (!localIds.count(id) && lockEntryAsRead(shop.Connection(), id, entry, true)) {
                ExecStatement(database, "delete from sl_PersonalAccount where Id = :Id", {{"Id", qx::db::Value(id)}});
                changed = true;
            }
        // The entries whose days go back: not those gone meanwhile.
        std::vector<int64_t> present;
        // The local field's raw money value is taken over as it is, without a detour through text
        // or floating point.
        const auto money = [&](const char* F) { return Currency::fromRaw(local.fieldByName(F).asCurrency()); };
        const auto date = [&](const char* F) {
            const qx::db::Field& f = local.fieldByName(F);
            return f.isNull() ? TDateTime() : f.asDateTime().datePart();
        };
        for (local.first(); !local.eof(); local.next()) {
            const int id = local.fieldByName("Id").asInteger();
            const auto at = storedAt.find(id);
            const auto read = Read.find(id);
            // Whether an entry exists is decided by the baseline, not by what is stored now. One
            // that was read and has since been deleted elsewhere is thus never inserted again as
            // if it were new.
            const bool exists = read != Read.end();
            const std::string type = Trim(local.fieldByName("Type_IO").asString());
            const std::string time = UpperCaseRus(Trim(local.fieldByName("TypeOfTime").asString()));
            // The values the entry gets, by column.
            std::vector<std::pair<const char*, qx::db::Value>> values = {
                {"IdInOut", qx::db::Value(local.fieldByName("IdInOut").asInteger())},
                {"Status", qx::db::Value(local.fieldByName("Status").asInteger())},
                {"IdSheetColumn", qx::db::Value(local.fieldByName("IdSheetColumn").asInteger())},
                {"IdSeason", qx::db::Value(local.fieldByName("IdSeason").asInteger())},
                {"SheetTime", qx::db::Value(money("SheetTime"))},
                {"SheetTypeTime", qx::db::Value(time == "ДНЕЙ" ? 1 : time == "ЧАСОВ" ? 2 : 0)},
                {"Summa", qx::db::Value(money("Summa"))},
                {"Percent", qx::db::Value(money("Percent"))},
                {"Percent1", qx::db::Value(money("Percent1"))},
                {"DateCalc", dateValue(date("DateCalc"))}};
            // With another type neither column holds the sum, so EndSum stays out of the list and
            // an update leaves the stored value alone.
            if (type == "+" || type == "-")
                values.push_back({"EndSum", qx::db::Value(money(type == "+" ? "EndSumIn" : "EndSumOut"))});
            int buhSchet = 0, buhAnalit = 0;
            if (UseBuhSchet) {
                buhSchet = local.fieldByName("IdBuhSchet").asInteger();
                // An analytic has no meaning without its account: with IdBuhSchet below 1 it is
                // written as 0.
                buhAnalit = buhSchet < 1 ? 0 : local.fieldByName("IdBuhAnalit").asInteger();
            }
            values.push_back({"IdBuhSchet", qx::db::Value(buhSchet)});
            values.push_back({"IdBuhAnalit", qx::db::Value(buhAnalit)});
            if (byDays) {
                values.push_back({"DateBegin", dateValue(date("DateBegin"))});
                values.push_back({"DateEnd", dateValue(date("DateEnd"))});
            }
            // One pass over the values builds the parameters, the "column = :column" list for an
            // update and the name and mark lists for an insert, so the three cannot disagree. The
            // names and marks start with a comma because the insert has fixed columns in front.
            TSqlParamValues params = {{"Id", qx::db::Value(id)}};
            std::string assign, names, marks;
            // Against the entry as the window read it, not as stored now:
            // what another workstation wrote to an entry the window left
            // alone stays.
            bool differs = !exists;
            for (const auto& [column, value] : values) {
                params.emplace_back(column, value);
                assign += std::string(assign.empty() ? "" : ", ") + column + " = :" + column;
                names += std::string(", ") + column;
                marks += std::string(", :") + column;
                // Each column put into values must also stand in kPAWrittenColumns, or at() throws
                // here for an entry that was read.
                if (!differs) differs = !samePAValue(column, read->second.Columns.at(column), value);
            }
            // The account id is not among the values, so it is compared separately; entries
            // written to an account other than the one they were read from count as different.
            if (exists && intOf(read->second.Columns.at("IdEmpKartBySeason")) != IdEmpKartBySeason) differs = true;
            const std::string key = std::to_string(id);
            // Splits lie in their own table and are compared apart from the columns. New entries
            // need no comparison, as they go through the writing below anyway.
            const bool splitsDiffer = UseBuhSchet && exists && SplitTexts.GetString(key) != read->second.Splits;
            if (exists && !differs && !splitsDiffer) {
                // An untouched entry deleted elsewhere is left out of present, which keeps its
                // days from being written further down.
                if (at != storedAt.end()) present.push_back(id);
                continue;
            }
            // The lock precedes the update and also the change of splits alone. A row that is gone
            // or no longer as read throws the refusal, and nothing of this save is committed.
            if (exists) lockEntryAsRead(shop.Connection(), id, read->second, false);
            present.push_back(id);
            if (differs) {
                params.emplace_back("IdEmpKartBySeason", qx::db::Value(IdEmpKartBySeason));
                if (exists)
                    ExecStatement(database,
                                  "update sl_PersonalAccount set IdEmpKartBySeason = :IdEmpKartBySeason, " + assign +
                                      " where Id = :Id",
                                  params);
                else
                    ExecStatement(database,
                                  "insert into sl_PersonalAccount (Id, IdEmpKartBySeason, IdConstInOut, IdDoc, "
                                  "IdRecordSource" +
                                      names + ") values (:Id, :IdEmpKartBySeason, 0, 0, 0" + marks + ")",
                                  params);
                changed = true;
            }
            // The splits: written for an entry without its own account (as
            // its text gives them), dropped for one with it.
            if (UseBuhSchet) {
                // A new entry is not among the stored ones and has no splits to remove.
                const int splits = at != storedAt.end() ? intOf(stored.Field(at->second, "PAB_Count")) : 0;
                if (buhSchet < 1) {
                    const std::string text = SplitTexts.GetString(key);
                    // Skipped when there are neither stored splits nor new text, which saves a
                    // delete that would find nothing.
                    if (splits > 0 || !text.empty()) WritePABuhSchets(id, text);
                } else if (splits > 0) {
                    DeletePABuhSchets(id);
                }
            }
        }
        local.close();
        if (byDays) {
            // An entry whose days the window left as it read them keeps what
            // a time sheet on another workstation wrote to them since.
            const std::vector<std::string> noDays;
            const auto leftAlone = [&](int Entry) {
                const auto read = Read.find(Entry);
                const auto now = DayLists.find(Entry);
                // A missing list equals an empty one. An entry that was not in the baseline is
                // never left alone, so its days are written.
                return read != Read.end() && read->second.Days == (now == DayLists.end() ? noDays : now->second);
            };
            // Holds also entries whose day lines were all removed in the window: they have no
            // values below, yet the writer has to be told of them.
            std::vector<int64_t> dayEntries;
            for (int64_t id : present)
                if (!leftAlone(int(id))) dayEntries.push_back(id);
            TSortedList dayValues;
            for (const auto& [entry, lines] : DayLists) {
                // A read entry deleted meanwhile on another workstation
                // takes its days with it.
                if (Read.count(entry) && std::find(present.begin(), present.end(), entry) == present.end()) continue;
                if (leftAlone(entry)) continue;
                TSortedList list;
                for (const std::string& l : lines) {
                    const size_t eq = l.find('=');
                    if (eq != std::string::npos) list.SetString(l.substr(0, eq), l.substr(eq + 1));
                }
                // A night or holiday line makes its day.
                if (sheet->IsNightHours)
                    for (int i = 0; i < list.Count(); ++i) {
                        const std::string& name = list.NameAt(i);
                        if ((name.rfind("N", 0) == 0 || name.rfind("O", 0) == 0) &&
                            list.IndexOfKey(name.substr(1)) < 0)
                            list.SetString(name.substr(1), "0");
                    }
                for (int i = 0; i < list.Count(); ++i) {
                    const std::string name = list.NameAt(i);
                    // Night and holiday lines are fetched by their day through the prefixes, not
                    // as days of their own. Names that are not dates are dropped just after.
                    if (name.rfind("N", 0) == 0 || name.rfind("O", 0) == 0) continue;
                    const std::optional<TDateTime> day = ParseDateTime(name);
                    if (!day) continue;
                    const auto hours = [&](const std::string& Key) {
                        // Missing or unreadable hours count as 0 rather than failing the save,
                        // unlike the numbers in WritePABuhSchets.
                        return Currency::parse(Trim(list.GetString(Key))).value_or(Currency());
                    };
                    const Currency h = hours(name);
                    const Currency nh = sheet->IsNightHours ? hours("N" + name) : Currency();
                    const Currency oh = sheet->IsNightHours ? hours("O" + name) : Currency();
                    const Currency norm = TSalaryWorkTimeSheet::GetNormHoursOfDay(NormDayCache, IdWTNorm, *day);
                    const auto days = [&](Currency V) {
                        // Turns hours into a share of the day's norm, to four decimals: 4 hours at
                        // a norm of 8 give 0.5. A day with no norm gives 0, which also avoids a
                        // division by zero.
                        return norm > Currency() ? (V / norm).rounded(4, RoundingRule::HalfEven) : Currency();
                    };
                    // The key is the entry id, "_" and the date as it stood in the line. The value
                    // is three pairs of hours and days, in the order ordinary, night, holiday.
                    dayValues.SetString(std::to_string(entry) + "_" + name,
                                        h.toString() + "," + days(h).toString() + "," + nh.toString() + "," +
                                            days(nh).toString() + "," + oh.toString() + "," + days(oh).toString());
                }
            }
            std::string error;
            int written = 0;
            // A false result is turned into an exception, so a failure with the days also keeps
            // the entries written above from being committed.
            if (!sheet->WriteSheetByDays(IdList(dayEntries), TDateTime(), TDateTime(), dayValues, error, {}, &written))
                throw std::runtime_error(error);
            // Days moved within an entry change what the account is
            // calculated from, though the entry's own values stay.
            if (written > 0) changed = true;
        }
        // The account's Status returns to 0 in the same transaction as the changes. The condition
        // on Status spares a write when it is 0 already.
        if (changed)
            ExecStatement(database,
                          "update sl_EmpKartBySeason set Status = 0 where Id = :IdEmpKartBySeason and Status <> 0",
                          {{"IdEmpKartBySeason", qx::db::Value(IdEmpKartBySeason)}});
        // Reached only when entries, splits and days have gone through; true means the commit was
        // made too.
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
