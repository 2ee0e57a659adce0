// The rows of one personal account in a local table of the workstation,
// with the days of each row and the splits of each row over bookkeeping
// accounts.

#include "salary/accounts/SalaryPersonalAccounts.h"

#include "salary/accounts/SalaryValues.h"

#include "core/data/FileUtils.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <atomic>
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

std::string text(const qx::db::Value& V) { return V.isEmpty() ? std::string() : Trim(V.asString()); }

// "0.00" of a stored number.
std::string twoDecimals(const qx::db::Value& V) { return moneyOf(V).toFixed(2); }

} // namespace

std::string TSalaryPersonalAccounts::CreatePALocalTable(qx::db::LocalDatabase& Db) {
    // The stamp, the user and a counter: two windows opened within a second
    // get tables of their own.
    static std::atomic<int> counter{0};
    TShop& shop = salary_.Shop();
    const std::string name = "slpa_" + NowFileStamp() + "_" + std::to_string(shop.User ? shop.User->UserId : 0) +
                             "_" + std::to_string(++counter);
    if (!ClearLocalTableFile(Db, name)) throw std::runtime_error("Не удается создать локальную таблицу " + name);
    Db.execSql("CREATE TABLE " + name + " (" + kPALocalFields + ")");
    return name;
}

void TSalaryPersonalAccounts::ReadPersonalAccount(int IdEmpKartBySeason, qx::db::LocalDatabase& Db,
                                                  const std::string& TableName,
                                                  std::map<int, std::vector<std::string>>* DayLists,
                                                  TSortedList* BuhTexts, const std::string& ArcPrefix) {
    const std::string database = salary_.Shop().DatabaseName();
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
    if (UseBuhSchet)
        sql.replace(sql.find("PAB_ORDER"), 9, "PAB.Id");
    else
        sql.replace(sql.find(", PAB_ORDER"), 11, "");
    const TSelectedRows rows = SelectRows(database, sql, {{"IdEmpKartBySeason", account}});
    int previous = 0;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int id = intOf(rows.Field(i, "Id"));
        if (id != previous) {
            previous = id;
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
            p.set("DateCalc", noDate(calc) ? qx::db::Value::null() : qx::db::Value(calc));
            p.set("TypeOfTime", qx::db::Value(std::string(timeKind == 1 ? "дней" : timeKind == 2 ? "часов" : "")));
            p.set("EndSumIn", type == "+" ? money("EndSum") : qx::db::Value(Currency()));
            p.set("EndSumOut", type == "-" ? money("EndSum") : qx::db::Value(Currency()));
            p.set("IsReadOnly", qx::db::Value(source >= 1 || status == 3 ? 1 : 0));
            p.set("NameSeason", qx::db::Value(season < 1 ? std::string() : text(rows.Field(i, "Season_Name"))));
            std::string schet;
            if (UseBuhSchet) {
                const bool split = intOf(rows.Field(i, "Buh_Count")) > 0;
                schet = intOf(rows.Field(i, "IdBuhSchet")) != 0 || !split ? text(rows.Field(i, "BuhSchet")) : "...";
            }
            p.set("BuhSchet", qx::db::Value(schet));
            p.set("BuhAnalit", qx::db::Value(std::string()));
            for (const char* f : {"DateBegin", "DateEnd"}) {
                const TDateTime d = dateOf(rows.Field(i, f));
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
        if (!UseBuhSchet || !BuhTexts || intOf(rows.Field(i, "Buh_Id")) <= 0) continue;
        const std::string analit = text(rows.Field(i, "Buh_Analit"));
        const std::string entry = std::to_string(intOf(rows.Field(i, "Buh_IdBuhSchet"))) + "," +
                                  std::to_string(intOf(rows.Field(i, "Buh_IdBuhAnalit"))) + "," +
                                  twoDecimals(rows.Field(i, "Buh_Percent")) + "," +
                                  twoDecimals(rows.Field(i, "Buh_Summa")) + "," +
                                  std::to_string(intOf(rows.Field(i, "Buh_Id"))) + "," +
                                  text(rows.Field(i, "Buh_Schet")) + "," + (analit.empty() ? " " : analit) + ";";
        const std::string key = std::to_string(id);
        BuhTexts->SetString(key, BuhTexts->GetString(key) + entry);
    }
}
