#include "logistics/planner/InvoicePlanerProcess.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "logistics/planner/ShopInvoicePlaner.h"
#include "trade/core/Shop.h"

#include <stdexcept>

qx::modules::Process InvoicePlanerProcess() {
    using namespace qx::modules;
    return {
        .Name = "INVOICEPLANER",
        .Caption = "Распределение ТМЦ по заказам",
        .Params = {{.Name = "SECTION", .Caption = "Склад", .Kind = ParamKind::Reference, .Required = true,
                    .Table = "CommonSpr"},
                   {.Name = "MOVES", .Caption = "Вид движения", .Kind = ParamKind::Reference, .Required = true,
                    .Table = "Moves"},
                   {.Name = "PERIOD", .Caption = "Период заказов", .Kind = ParamKind::Period, .Required = true},
                   {.Name = "CUSTOMERTYPE", .Caption = "Объект учета покупателей", .Kind = ParamKind::Reference,
                    .Required = true, .Table = "Type_oper"},
                   {.Name = "CUSTOMERS", .Caption = "Покупатели", .Kind = ParamKind::IdList, .Required = true},
                   {.Name = "ORDERS", .Caption = "Заказы", .Kind = ParamKind::IdList},
                   {.Name = "DATE", .Caption = "Дата документов", .Kind = ParamKind::Date, .Default = "TODAY"},
                   {.Name = "POST", .Caption = "Статус <Чистовик>", .Kind = ParamKind::Flag},
                   {.Name = "PRIM", .Caption = "Примечание", .Kind = ParamKind::Text}},
        .RightCode = 99,
        // The working table, the documents and each posting keep their own
        // transactions, as the planner's button does.
        .Kind = ProcessKind::Own,
        .Run =
            [](ProcessContext& C) {
                TPlannerSettings s;
                s.Mode = 1;
                s.IdSection = C.Values.Id("SECTION");
                s.IdMoves = C.Values.Id("MOVES");
                s.Dat1 = C.Values.Begin("PERIOD");
                s.Dat2 = C.Values.End("PERIOD");
                s.DateDoc = C.Values.Date("DATE");
                s.DocStatus = C.Values.Flag("POST") ? 1 : 0;
                s.Prim = C.Values.Text("PRIM");
                s.OrderIds = C.Values.Ids("ORDERS");
                s.ChooseOrders = !s.OrderIds.empty();
                // The customers are analytic records of one object of
                // accounting, as the orders name them.
                const int type = C.Values.Id("CUSTOMERTYPE");
                for (int id : C.Values.Ids("CUSTOMERS")) {
                    if (SelectOneValue(C.Shop.DatabaseName(), "SELECT COUNT(*) FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", qx::db::Value(id)}})
                            .asInt64() == 0)
                        throw ProcessRefused("Покупатель " + std::to_string(id) + " не найден");
                    s.Customers.push_back({id, type});
                }
                TShopInvoicePlaner planer(C.Shop);
                planer.TakeSettings(s);
                planer.SetReportVariables();
                if (!planer.FillShipmentTable()) throw std::runtime_error("Рабочая таблица планировщика не создана");
                // Cancel stops here, before any document is written.
                if (C.Progress) C.Progress(1, 2);
                const TPlannerDocuments made = planer.MakeShipmentDocuments();
                if (C.Progress) C.Progress(2, 2);
                C.Log("Сформировано документов: " + std::to_string(made.Ids.size()));
                for (const std::string& e : made.Errors) C.Log(e);
            },
    };
}
