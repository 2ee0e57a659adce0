#include "logistics/planner/InvoicePlanerProcess.h"

#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "logistics/planner/ShopInvoicePlanerSet2.h"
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

qx::modules::Process SupplyPlanerProcess() {
    using namespace qx::modules;
    const auto lines = [](std::string Hint) {
        return ProcessParam{.Name = std::move(Hint), .Kind = ParamKind::Text};
    };
    ProcessParam compare = lines("COMPARE"), show = lines("SHOW"), update = lines("UPDATE");
    compare.Caption = "Список полей для сравнения с DBF файлом";
    show.Caption = "Список полей для показа из DBF файла";
    update.Caption = "Список полей для обновления из DBF файла";
    return {
        .Name = "SUPPLYPLANER",
        .Caption = "Планирование заказов поставщику",
        .Params = {{.Name = "SECTION", .Caption = "Склад", .Kind = ParamKind::Reference, .Required = true,
                    .Table = "CommonSpr"},
                   {.Name = "MOVES", .Caption = "Вид движения заказа поставщику", .Kind = ParamKind::Reference,
                    .Required = true, .Table = "Moves"},
                   {.Name = "MOVESOUT", .Caption = "Заказы от покупателей", .Kind = ParamKind::Reference,
                    .Table = "Moves"},
                   {.Name = "PERIOD", .Caption = "Период заказов", .Kind = ParamKind::Period, .Required = true},
                   {.Name = "CUSTOMERTYPE", .Caption = "Объект учета покупателей", .Kind = ParamKind::Reference,
                    .Required = true, .Table = "Type_oper"},
                   {.Name = "CUSTOMERS", .Caption = "Покупатели", .Kind = ParamKind::IdList, .Required = true},
                   {.Name = "SUPPLIERTYPE", .Caption = "Объект учета поставщика", .Kind = ParamKind::Reference,
                    .Required = true, .Table = "Type_oper"},
                   {.Name = "SUPPLIER", .Caption = "Поставщик", .Kind = ParamKind::Reference, .Required = true,
                    .Table = "CommonSpr"},
                   {.Name = "SECTIONS", .Caption = "Колонку количество остатка показывать по складам:",
                    .Kind = ParamKind::IdList},
                   {.Name = "CATALOGUE", .Caption = "DBF файл", .Kind = ParamKind::File},
                   compare,
                   show,
                   update,
                   {.Name = "PRICEFIELD", .Caption = "Поле цены в DBF файле", .Kind = ParamKind::Text},
                   {.Name = "APPLY", .Caption = "Применить изменения карточек товаров из каталога",
                    .Kind = ParamKind::Flag},
                   {.Name = "POST", .Caption = "Статус <Чистовик>", .Kind = ParamKind::Flag},
                   {.Name = "PRIM", .Caption = "Примечание", .Kind = ParamKind::Text}},
        .RightCode = 97,
        .Kind = ProcessKind::Own,
        .Help = {"Списки полей: строки через \";\", например /COMPARE=ISBN=BARCODE;CODE=CODE"},
        .Run =
            [](ProcessContext& C) {
                TPlannerSettings s;
                s.Mode = 2;
                s.IdSection = C.Values.Id("SECTION");
                s.IdShop = SelectOneValue(C.Shop.DatabaseName(),
                                          "SELECT Type_oper.IdShop FROM CommonSpr, Type_oper WHERE CommonSpr.Id = :Id "
                                          "AND Type_oper.Type_spr = CommonSpr.Id_Type AND Type_oper.Has_row >= 1",
                                          {{"Id", qx::db::Value(s.IdSection)}})
                               .asInt64();
                s.IdMoves = C.Values.Id("MOVES");
                s.IdMovesOut = C.Values.Has("MOVESOUT") ? C.Values.Id("MOVESOUT") : 0;
                s.Dat1 = C.Values.Begin("PERIOD");
                s.Dat2 = C.Values.End("PERIOD");
                s.DateDoc = TDateTime::today();
                s.DocStatus = C.Values.Flag("POST") ? 1 : 0;
                s.Prim = C.Values.Text("PRIM");
                s.IdSupplierTypeOper = C.Values.Id("SUPPLIERTYPE");
                s.IdSupplier = C.Values.Id("SUPPLIER");
                s.KolTek2Sections = C.Values.Has("SECTIONS") ? C.Values.Ids("SECTIONS") : std::vector<int>{};
                const int type = C.Values.Id("CUSTOMERTYPE");
                for (int id : C.Values.Ids("CUSTOMERS")) {
                    if (SelectOneValue(C.Shop.DatabaseName(), "SELECT COUNT(*) FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", qx::db::Value(id)}})
                            .asInt64() == 0)
                        throw ProcessRefused("Покупатель " + std::to_string(id) + " не найден");
                    s.Customers.push_back({id, type});
                }
                if (const std::string file = Trim(C.Values.Text("CATALOGUE")); !file.empty()) {
                    s.Catalogue.Use = true;
                    s.Catalogue.File = file;
                    s.Catalogue.Compare = CatalogueLines(PlannerProfileLinesOf(C.Values.Text("COMPARE")));
                    s.Catalogue.Show = CatalogueLines(PlannerProfileLinesOf(C.Values.Text("SHOW")));
                    s.Catalogue.Update = CatalogueLines(PlannerProfileLinesOf(C.Values.Text("UPDATE")));
                    s.Catalogue.PriceField = UpperCaseRus(Trim(C.Values.Text("PRICEFIELD")));
                    s.DbfFieldsToShow = s.Catalogue.Show;
                }
                TShopInvoicePlaner planer(C.Shop);
                planer.TakeSettings(s);
                planer.SetReportVariables();
                if (!planer.FillSupplyTable()) throw std::runtime_error("Рабочая таблица планировщика не создана");
                for (const TCatalogueChange& c : planer.CatalogueChanges)
                    C.Log("(" + c.Code + ") " + c.Name + ": " + c.Field + " '" + c.Old + "' -> '" + c.New + "'");
                if (C.Values.Flag("APPLY") && !planer.CatalogueChanges.empty()) {
                    std::string error;
                    if (!planer.ApplyCatalogueChanges(planer.CatalogueChanges, error)) throw ProcessRefused(error);
                    C.Log("Изменено карточек товаров из каталога: " + std::to_string(planer.CatalogueChanges.size()));
                }
                if (C.Progress) C.Progress(1, 2);
                const TPlannerDocuments made = planer.MakeSupplierOrders();
                if (C.Progress) C.Progress(2, 2);
                C.Log("Сформировано документов: " + std::to_string(made.Ids.size()));
                for (const std::string& e : made.Errors) C.Log(e);
            },
    };
}
