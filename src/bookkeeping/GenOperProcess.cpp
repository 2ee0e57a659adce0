#include "bookkeeping/GenOperProcess.h"

#include "bookkeeping/GenOperCondition.h"
#include "bookkeeping/csShopGenOper.h"
#include "core/data/IdList.h"
#include "core/data/StrProc.h"
#include "trade/core/Shop.h"

#include <fstream>
#include <optional>
#include <stdexcept>

qx::modules::Process GenOperProcess() {
    using namespace qx::modules;
    return {
        .Name = "GENOPER",
        .Caption = "Генерация проводок",
        .Params = {{.Name = "PERIOD", .Caption = "Период", .Kind = ParamKind::Period,
                    .Required = true, .Positional = true},
                   {.Name = "TYPEOPERLIST", .Caption = "Объекты учета", .Kind = ParamKind::IdList},
                   // A condition on the documents' own columns, read by its
                   // grammar and bound value by value; only an administrator
                   // of the users may narrow a run that rewrites entries.
                   {.Name = "FILTER",
                    .Caption = "Дополнительный фильтр",
                    .Kind = ParamKind::Text,
                    .Right = 379,
                    .Check = [](const std::string& Value) -> std::string {
                        return ParseGenOperFilter(Value, GenOperMainColumns()) ? "" : kGenOperBadFilter;
                    }},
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
        // Its menu item opens the period dialog of the bookkeeping windows
        // (section 322 of the module), not a card made from the parameters.
        .Run =
            [](ProcessContext& C) {
                TGenOperCondition w = GenOperPeriodCondition(C.Values.Begin("PERIOD"), C.Values.End("PERIOD"));
                if (const std::string list = C.Values.Text("TYPEOPERLIST"); !Trim(list).empty()) {
                    const IdList ids = IdList::ParseStrict(list);
                    std::vector<int> objects;
                    for (int64_t id : ids.Ids()) objects.push_back(static_cast<int>(id));
                    AddGenOperObjects(w, objects);
                }
                if (const std::string filter = Trim(C.Values.Text("FILTER")); !filter.empty()) {
                    const std::optional<TGenOperCondition> f = ParseGenOperFilter(filter, GenOperMainColumns());
                    if (!f) throw qx::modules::ProcessRefused(kGenOperBadFilter);
                    w.Text += " and " + f->Text;
                    w.Params.insert(w.Params.end(), f->Params.begin(), f->Params.end());
                }
                std::string condition = w.Text;
                std::vector<std::string> params = w.Params;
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
