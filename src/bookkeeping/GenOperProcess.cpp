#include "bookkeeping/GenOperProcess.h"

#include "bookkeeping/csShopGenOper.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"

#include <stdexcept>

qx::modules::Process GenOperProcess() {
    using namespace qx::modules;
    return {
        .Name = "GENOPER",
        .Caption = "Генерация проводок",
        .Params = {{.Name = "PERIOD", .Caption = "Период", .Kind = ParamKind::Period,
                    .Required = true, .Positional = true},
                   {.Name = "TYPEOPERLIST", .Caption = "Объекты учета", .Kind = ParamKind::IdList},
                   // The condition is a piece of a query: an administrator
                   // of the users alone may give one.
                   {.Name = "FILTER", .Caption = "Дополнительный фильтр", .Kind = ParamKind::Text, .Right = 379},
                   {.Name = "EXCLUSIVE", .Caption = "Эксклюзивный режим", .Kind = ParamKind::Flag}},
        .RightCode = 322,
        .Kind = ProcessKind::OneTransaction,
        .Help = {"GENOPER -  Генерация проводок",
                 "Параметры:",
                 "\tdat1 - Дата начала периода",
                 "\tdat2 - Дата конца периода",
                 "\t/TypeOperList - (необязательный параметр) перечень ID объектов учета",
                 "\t/Filter       - Дополнительный фильтр к списку документов",
                 "/EXCLUSIVE - (необязательный параметр) ",
                 "Н-р: quaxel GENOPER 01.03.2002 31.03.2002 /Filter=BuhState=0 /TypeOperList=35,435,2,3434,231"},
        .Menu = {"itemBuh", "itemGenOper", "Генерация проводок", 30},
        .Rights = {.Parent = 82, .Caption = "Генерация проводок"},
        .Run =
            [](ProcessContext& C) {
                std::string sql = "SELECT Id FROM Main WHERE Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ";
                TSqlParamValues params{{"Dat1", qx::db::Value(C.Values.Begin("PERIOD"))},
                                       {"Dat2", qx::db::Value(C.Values.End("PERIOD"))}};
                if (const std::string list = C.Values.Text("TYPEOPERLIST"); !Trim(list).empty()) {
                    const TSqlCondition one = SQLWhereFromCommaString(list, "Main.IdType1", "T1_");
                    const TSqlCondition two = SQLWhereFromCommaString(list, "Main.IdType2", "T2_");
                    sql += " AND (" + one.Text + " OR " + two.Text + ") ";
                    params.insert(params.end(), one.Params.begin(), one.Params.end());
                    params.insert(params.end(), two.Params.begin(), two.Params.end());
                }
                if (const std::string filter = Trim(C.Values.Text("FILTER")); !filter.empty()) sql += " and (" + filter + ")";
                const TSelectedRows rows = SelectRows(C.Shop.DatabaseName(), sql + " ORDER BY DateDoc, Id", params);
                std::vector<int> ids;
                for (const auto& row : rows.Rows) ids.push_back(static_cast<int>(row[0].asInt64()));
                C.Log("Документов: " + std::to_string(ids.size()));
                TcsShopGenOper& gen = C.Shop.Service<TcsShopGenOper>();
                if (C.Shop.csCommonSetting) gen.ReadSettings(*C.Shop.csCommonSetting);
                std::string error;
                if (!gen.GenOper(ids, error)) throw std::runtime_error(error.empty() ? "проводки не сформированы" : error);
                if (C.Progress) C.Progress(int(ids.size()), int(ids.size()));
            },
    };
}
