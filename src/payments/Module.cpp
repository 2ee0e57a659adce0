// Payments: payment orders, payments by document and the cash control.

#include "core/data/Module.h"
#include "payments/BankPPReestr.h"
#include "payments/FormBankPPImport.h"
#include "payments/PaidSumsCheck.h"
#include "payments/PayOrderSettings.h"
#include "payments/PaymentReestrCommands.h"
#include "payments/PaymentsSchema.h"
#include "payments/PlatByDoc.h"
#include "payments/PlatByDocSettings.h"
#include "trade/core/Shop.h"
#include "payments/PlatForming.h"

// Describes payments to the program in one Module value and hands it to RegisterModule at the end.
// Sections, start steps, rights nodes, document steps, processes and register commands travel
// inside that value. The hook that forms payments, the two groups of settings and the diagnostics
// step register themselves directly while this function runs. The section opener and the start
// step run later and test MainShop themselves, so both do nothing when there is no shop.
void QuaxelRegisterModule_payments() {
    using namespace qx::modules;
    Module m;
    m.Name = "payments";
    m.ServiceHooks = {
        {.Name = "the documents' payment links", .Install = InstallPaymentsDocumentLinks},
    };
    m.Depends = {"documents", "script_host"};
    // Stored scripts import bank statements through this dialog.
    m.ScriptClasses.push_back({.Name = "TcsFormBankPPImport", .Install = RegisterFormBankPPImportScriptClass});
    m.Schema = {schema::paymentsSchema, schema::paymentLinksSchema};
    m.Sections = {
        {.Code = 200, .Opener = "itemBankPlatClick",
         .Open = [](const TSectionRequest&) { if (MainShop) OpenBankPPReestr(*MainShop); },
         .RightKind = 2, .Menu = {"itemDoc", "itemBankPlat", "Платежные поручения", 10},
         .Rights = {.Parent = 2, .Caption = "Платежные поручения", .Operations = {2, 1, 3, 4, 17, 18, 24}}},
    };
    // Fills the shop's ShopPlatByDoc pointer with the address of the payments service. Code that
    // reaches payments through that pointer, not through Service, depends on this step having run.
    m.StartSteps = {
        {.Phase = "payments",
         .Order = 10,
         .Caption = "Инициализация компонентов: Платежи",
         .Run = [](StartContext&) {
             if (MainShop) MainShop->ShopPlatByDoc = &MainShop->Service<TShopPlatByDoc>();
         }},
    };
    // The after-save processing of documents forms payments through the
    // payment card.
    InstallPlatForming();
    // Each node hangs under parent 340, which this list does not itself define. With MenuItem
    // false they are rights to grant, with no menu item of their own.
    m.RightsNodes = {
        {.Code = 341, .Parent = 340, .Caption = "X отчет", .MenuItem = false},
        {.Code = 342, .Parent = 340, .Caption = "Z отчет", .MenuItem = false},
        {.Code = 343, .Parent = 340, .Caption = "Выдача наличных", .MenuItem = false},
        {.Code = 344, .Parent = 340, .Caption = "Внесение наличных", .MenuItem = false},
        {.Code = 345, .Parent = 340, .Caption = "Администратор кассы", .MenuItem = false},
        {.Code = 346, .Parent = 340, .Caption = "Открытие денежнего ящика", .MenuItem = false},
        {.Code = 347, .Parent = 340, .Caption = "Отчет по секциям", .MenuItem = false},
        {.Code = 348, .Parent = 340, .Caption = "Отчет почасовой", .MenuItem = false},
        {.Code = 349, .Parent = 340, .Caption = "Отчет количеств", .MenuItem = false},
        {.Code = 370, .Parent = 340, .Caption = "Платежный терминал. Контрольная лента", .MenuItem = false},
        {.Code = 371, .Parent = 340, .Caption = "Платежный терминал. Сверка итогов", .MenuItem = false},
    };
    m.DocumentSteps = PaymentsDocumentSteps();
    m.Processes = {AutoPlatByDocProcess()};
    // The document registers' payment commands.
    m.ReestrCommands = PaymentsReestrCommands();
    RegisterPayOrderSettings();
    RegisterPlatByDocSettings();
    // The check of the paid sums in the data diagnostics.
    RegisterPaidSumsDiagnosticStep();
    // The descriptor is moved away here, so m has to be complete before this line; a field set
    // after it would not reach the registry.
    RegisterModule(std::move(m));
}
