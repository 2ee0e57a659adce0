#include "bookkeeping/GenOperProcess.h"

#include "bookkeeping/csShopGenOper.h"
#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"

#include <fstream>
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
        // The run keeps its transaction: one for the whole period in the
        // exclusive mode, else the documents done stay when one fails.
        .Kind = ProcessKind::Own,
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
                std::vector<std::string> params{
                    "DAT1=" + FormatDateTime("dd.mm.yyyy", C.Values.Begin("PERIOD")),
                    "DAT2=" + FormatDateTime("dd.mm.yyyy", C.Values.End("PERIOD"))};
                std::string condition = "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 ";
                if (const std::string list = C.Values.Text("TYPEOPERLIST"); !Trim(list).empty()) {
                    const TSqlCondition one = SQLWhereFromCommaString(list, "Main.IdType1", "T1_");
                    const TSqlCondition two = SQLWhereFromCommaString(list, "Main.IdType2", "T2_");
                    condition += " AND (" + one.Text + " OR " + two.Text + ") ";
                    for (const TSqlCondition* c : {&one, &two})
                        for (const auto& [name, value] : c->Params) params.push_back(name + "=" + value.asString());
                }
                if (const std::string filter = Trim(C.Values.Text("FILTER")); !filter.empty())
                    condition += " and (" + filter + ")";
                TcsShopGenOper& gen = C.Shop.Service<TcsShopGenOper>();
                if (C.Shop.csCommonSetting) gen.ReadSettings(*C.Shop.csCommonSetting);
                gen.ProtocolFileName = TcsShopGenOper::MakeProtocolFileName(C.Shop.LogDir, TDateTime::now());
                // The run's protocol goes into the action-log row the process
                // writes itself (action 322), not into a second one.
                gen.ProtocolCaption.clear();
                gen.CommitAtEnd = C.Values.Flag("EXCLUSIVE");
                gen.OnProgress = C.Progress;
                const bool ok = gen.GenOper(condition, &params, nullptr);
                gen.OnProgress = nullptr;
                gen.CommitAtEnd = false;
                C.Log("Документов: " + std::to_string(gen.RunDocuments));
                std::ifstream protocol(gen.ProtocolFileName);
                for (std::string line; std::getline(protocol, line);) C.Log(line);
                if (!ok)
                    throw std::runtime_error(gen.StopError.empty()
                                                 ? "Генерация проводок завершена с ошибками, см. протокол " +
                                                       gen.ProtocolFileName
                                                 : gen.StopError);
            },
    };
}
