// Bookkeeping: the journal of entries, the chart of accounts, the generation
// of entries, the opening balance and the closing of periods.

#include "core/data/Module.h"
#include "bookkeeping/BookkeepingReestr.h"
#include "bookkeeping/BookkeepingSchema.h"
#include "bookkeeping/csShopGenOper.h"

void QuaxelRegisterModule_bookkeeping() {
    using namespace qx::modules;
    Module m;
    m.Name = "bookkeeping";
    m.ServiceHooks = {
        {.Name = "the documents' entry links", .Install = InstallBookkeepingDocumentLinks},
        {.Name = "entries of closed documents", .Install = InstallBookkeepingReestrLinks},
    };
    m.Depends = {"documents"};
    m.Schema = {schema::bookkeepingSchema, schema::bookkeepingEntriesSchema};
    m.Sections = {
        {.Code = 320, .Opener = "itemBuhBookClick", .Menu = {"itemBuh", "itemBuhBook", "Книга проводок", 10},
         .Rights = {.Parent = 82, .Caption = "Книга проводок", .Operations = {2, 1, 3, 24}}},
        {.Code = 322, .Opener = "itemGenOperClick", .Menu = {"itemBuh", "itemGenOper", "Генерация проводок", 30},
         .Rights = {.Parent = 82, .Caption = "Генерация проводок"}},
        {.Code = 323, .Opener = "itemSetOperClick", .Menu = {"itemBuh", "itemSetOper", "Настройка типовых операций", 40},
         .Rights = {.Parent = 82, .Caption = "Настройка типовых операций", .Operations = {2, 1, 3, 24}}},
        {.Code = 324, .Opener = "itemBuhSaldoClick", .Menu = {"itemBuh", "itemBuhSaldo", "Вступительный баланс", 50},
         .Rights = {.Parent = 82, .Caption = "Вступительный баланс"}},
        {.Code = 325, .Opener = "ClosePeriod", .Rights = {.Parent = 82, .Caption = "Закрытие периода"}},
        {.Code = 32001, .CodeTo = 32099, .Opener = "ShowBuhOper"},
        {.Code = 32201, .CodeTo = 32299, .Opener = "ShowGenOperForm"},
        {.Code = 32601, .CodeTo = 32699, .Opener = "ShowBuhDateActual"},
        {.Code = 32401, .CodeTo = 32499, .Opener = "ShowOpeningBalance"},
    };
    m.Commands = {
        {.Name = "GENOPER",
         .RightCode = 322,
         .Subsystem = "генерация проводок",
         .Help = {"GENOPER -  Генерация проводок",
              "Параметры:",
              "\tdat1 - Дата начала периода",
              "\tdat2 - Дата конца периода",
              "\t/TypeOperList - (необязательный параметр) перечень ID объектов учета",
              "\t/Filter       - Дополнительный фильтр к списку документов",
              "/EXCLUSIVE - (необязательный параметр) ",
              "Н-р: quaxel GENOPER 01.03.2002 31.03.2002 /Filter=BuhState=0 /TypeOperList=35,435,2,3434,231"}},
    };
    m.RightsNodes = {
        {.Code = 82, .Parent = 0, .Caption = "Бухгалтерия"},
    };
    m.DocumentSteps = BookkeepingDocumentSteps();
    // The document register's entries and budget information.
    m.ReestrCommands = BookkeepingReestrCommands();
    RegisterModule(std::move(m));
}
