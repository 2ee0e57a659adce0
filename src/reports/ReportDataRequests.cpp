#include "reports/ReportDataRequests.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/report/ReportFunctions.h"
#include "reports/TcsFunctionLibrary.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "ui/base/Prompts.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dataRequests {

using Args = std::vector<Variant>;
constexpr auto arg = TcsFunctionLibrary::Arg;
constexpr auto text = TcsFunctionLibrary::TextArg;

// An argument that was not given reads as an empty text.

// A date of a period text ("dd.mm.yyyy"); a text that is no date raises as a
// conversion does.
TDateTime periodDate(const std::string& Text) {
    const std::string t = Trim(Text);
    if (const auto d = ParseDateTime(t)) return *d;
    throw EConvertError("'" + t + "' не является датой");
}

// ---- stock days

// The stock-day statement and the stock object, read once for the run of a
// main connection. Only posted documents that are no orders move stock, and
// the walk counts days between rows, so the rows come in date order.
struct StockDayQuery {
    TqxSqlConnection* connection = nullptr;
    std::unique_ptr<TcsViewQuery> query;
    int stockObject = 0;
};

StockDayQuery& stockDayQuery() {
    static StockDayQuery kept;
    if (!MainConnection) throw std::runtime_error("Нет соединения с базой данных");
    // A connection that went away took the query's binding with it.
    if (kept.query && kept.connection == MainConnection && kept.query->SQLConnection() == MainConnection) return kept;
    kept = {};
    kept.connection = MainConnection;
    kept.query = std::make_unique<TcsViewQuery>();
    kept.query->SetSQLConnection(MainConnection);
    kept.query->SetSQL("SELECT Main.IdType1, Main.IdType2, Main.DateDoc, Doc.Kol FROM Main, Doc\n"
                       "WHERE Main.DateDoc >= :dat1 AND Main.DateDoc <= :dat2 AND Doc.IdDoc = Main.Id\n"
                       " AND Doc.IdLabel = :IdLabel AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0\n"
                       "ORDER BY Main.DateDoc, Main.Id");
    kept.stockObject = qx::db::intOf(
        SelectOneValue(MainConnection->Name(), "SELECT Id FROM Type_oper WHERE Has_row = 1 ORDER BY Id"));
    return kept;
}

// ---- the requests

void registerStatements() {
    using qx::report::RegisterReportFunction;
    // Errors become False, without a message: the template tests the answer.
    for (const char* name : {"COMMONQUERY", "EXECQUERY"})
        RegisterReportFunction(name, [](Args& A, Variant& Value) {
            Value = Variant(CommonQuery(text(A, 0), text(A, 1)));
        });
    RegisterReportFunction("GETIDVALUE", [](Args& A, Variant& Value) {
        TShop& s = ReportShop();
        if (!s.GenId) throw std::runtime_error("Генератор идентификаторов не создан");
        Value = Variant(s.GenId->NextId(text(A, 0)));
    });
    RegisterReportFunction("GETIDTYPEBYIDSECTION", [](Args& A, Variant& Value) {
        Value = Variant(ReportShop().GetTypeOperBySpr(static_cast<int>(arg(A, 0).toInt())));
    });
    RegisterReportFunction("COUNTDAYLABELIN", [](Args& A, Variant& Value) {
        const int idLabel = StrToIntSafe(text(A, 0));
        const std::string period = text(A, 1);
        // The period is "dd.mm.yyyy" at both ends, whatever stands between.
        const TDateTime from = periodDate(period.substr(0, 10));
        const TDateTime to = periodDate(period.size() > 10 ? period.substr(period.size() - 10) : period);
        const double startKol = StrToFloatSafe(text(A, 2));
        Value = Variant(CountDayLabelIn(idLabel, from, to, startKol));
    });
}

void registerConstants() {
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("SETCONST", [](Args& A, Variant& Value) {
        // The value before the name, as templates have always had it.
        const Variant value = arg(A, 1);
        const std::string name = text(A, 0);
        ReportShop().SetConst(name, value);
        Value = Variant(true);
    });
    RegisterReportFunction("GETCONST", [](Args& A, Variant& Value) { Value = ReportShop().GetConst(text(A, 0)); });
    RegisterReportFunction("CLEARCONST", [](Args& A, Variant& Value) {
        ReportShop().ClearConst(text(A, 0));
        Value = Variant(true);
    });
    RegisterReportFunction("ISEXISTCONST", [](Args& A, Variant& Value) {
        Value = Variant(ReportShop().IsExistConst(text(A, 0)));
    });
}

void registerSettings() {
    using qx::report::RegisterReportFunction;
    // Kept by the business object by the upper-cased name; the name is bound.
    RegisterReportFunction("GETSETTINGVALUE", [](Args& A, Variant& Value) {
        Value = Variant(ReportShop().GetSettingValue(text(A, 0)));
    });
    // The filter is the template's SQL condition, as the settings editor of
    // code takes it.
    RegisterReportFunction("SHOWSETTING", [](Args& A, Variant& Value) {
        Value = Variant(true);
        ReportSettingsStore().EditSection(text(A, 0), static_cast<int>(VarToIntSafe(arg(A, 2))), text(A, 1));
    });
}

void registerDialogs() {
    using qx::report::RegisterReportFunction;
    RegisterReportFunction("GETPERIOD", [](Args& A, Variant& Value) {
        Value = Variant(false);
        TDateTime from = VarToDateSafe(arg(A, 1));
        TDateTime to = VarToDateSafe(arg(A, 2));
        if (!GetPeriodDialog(text(A, 0), from, to)) return;
        Value = Variant(true);
        // As numbers: reports compare and pass them on as date values.
        ReportVariables().Set("Dat1", Variant(from.Value));
        ReportVariables().Set("Dat2", Variant(to.Value));
    });
    RegisterReportFunction("GETDATE", [](Args& A, Variant& Value) {
        Value = Variant(false);
        TDateTime date = VarToDateSafe(arg(A, 2));
        if (!GetDateDialog(text(A, 0), text(A, 1), date)) return;
        Value = Variant(true);
        ReportVariables().Set("Dat", Variant(date.Value));
    });
}

} // namespace dataRequests

TShop& ReportShop() {
    if (!MainShop) throw std::runtime_error("Бизнес-объект не создан");
    return *MainShop;
}

TcsCommonSetting& ReportSettingsStore() {
    TcsCommonSetting* store = MainShop && MainShop->csCommonSetting ? MainShop->csCommonSetting : csCommonSetting;
    if (!store) throw std::runtime_error("Настройки не загружены");
    return *store;
}

int CountDayLabelIn(int IdLabel, TDateTime DateFrom, TDateTime DateTo, double StartKol) {
    dataRequests::StockDayQuery& kept = dataRequests::stockDayQuery();
    TcsViewQuery& q = *kept.query;
    q.ParamByName("dat1") = Variant(DateFrom);
    q.ParamByName("dat2") = Variant(DateTo);
    q.ParamByName("IdLabel") = Variant(IdLabel);
    const TSelectedRows rows = OpenRows(q);
    int count = 0;
    double kol = StartKol;
    double last = std::trunc(DateFrom.Value);
    if (kol > 0) count = 1;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const int type1 = qx::db::intOf(rows.Field(i, "IdType1"));
        const int type2 = qx::db::intOf(rows.Field(i, "IdType2"));
        // A move between two records of one object changes no stock.
        if (type1 == type2) continue;
        const double day = std::trunc(rows.Field(i, "DateDoc").asDateTime().Value);
        if (day != last && kol > 0) count += static_cast<int>(day - last);
        last = day;
        const double rowKol = rows.Field(i, "Kol").asNumber();
        if (type1 == kept.stockObject) kol += rowKol;
        else if (type2 == kept.stockObject) kol -= rowKol;
    }
    const double end = std::trunc(DateTo.Value);
    if (last < end && kol > 0) count += static_cast<int>(end - last);
    return count;
}

void RegisterReportDataRequests() {
    dataRequests::registerStatements();
    dataRequests::registerConstants();
    dataRequests::registerSettings();
    dataRequests::registerDialogs();
}
