// Exchange: import of exchange text files.

#include "core/data/Module.h"
#include "core/report/ReportFunctions.h"
#include "documents/ResortReestr.h"
#include "exchange/ExchangeSchema.h"
#include "exchange/ImportDocRequest.h"
#include "exchange/ImportSettings.h"
#include "exchange/ImportTextProcess.h"
#include "exchange/ImportTextUnit.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_exchange() {
    using namespace qx::modules;
    Module m;
    m.Name = "exchange";
    m.Depends = {"documents"};
    m.Schema = {schema::exchangeSchema};
    // The document registers' command, for those who may import.
    m.ReestrCommands = {{.Name = "itemTextImport",
                         .Caption = "Импорт из текстового файла",
                         .Visible = [](const ReestrCommandContext& C) { return C.HasSection(393); },
                         .Run =
                             [](ReestrCommandContext& C) {
                                 TcsImportFromTextFile import(C.Shop);
                                 import.ImportFiles("", true);
                             }}};
    // The regrading register's command "Импорт из текстового файла".
    m.WindowHooks.push_back({.Name = "the regrading register's text import", .Install = [] {
                             SetResortTextImport([](TShop& Shop) {
                                 TcsImportFromTextFile import(Shop);
                                 import.ImportFiles("", true);
                             });
                         }});
    // What a user may let a file run, asked of the import section's right.
    m.TreeOperations = {{kImportSqlOperation, "SQL-блоки", "Выполнение SQL-блоков файлов импорта"},
                        {kImportScriptOperation, "Скрипты", "Выполнение скриптов файлов импорта"},
                        {kImportReceiptOperation, "Отправка квитанций", "Отправка квитанций импорта"}};
    // Its menu card (section 393), its command and its script function.
    m.Processes = {ImportTextProcess()};
    // The import asked for by scripts, report formulas and report batches.
    qx::report::RegisterReportFunction("IMPORTDOCFROMTXT", ImportDocFromTxtRequest);
    qx::report::RegisterReportFunction("IMPORTROW", ImportRowRequest);
    RegisterImportSettings();
    RegisterModule(std::move(m));
}
