// Loyalty: bonus cards, their settings and reports, and certificates.

#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusStation.h"
#include "loyalty/QuaxelBsCardEditor.h"
#include "loyalty/GetInventory.h"
#include "loyalty/QuaxelBonusReports.h"
#include "loyalty/QuaxelCards.h"
#include "trade/forms/ReportHotKeys.h"
#include "loyalty/WebSMSSender.h"
#include "loyalty/LoyaltySchema.h"
#include "loyalty/QuaxelBonus.h"
#include "trade/core/Shop.h"
#include "users/User.h"

void QuaxelRegisterModule_loyalty() {
    using namespace qx::modules;
    Module m;
    m.Name = "loyalty";
    m.Depends = {"documents"};
    m.Schema = {schema::loyaltySchema};
    // The loyalty items stand together in the card index, after its
    // separator, and the station's registration among the settings.
    m.Sections = {
        {.Code = 92, .Opener = "ShowCertificateInfo",
         .Open = [](const TSectionRequest&) {
             if (TcsQuaxelSaleCert* cert = WorkstationSaleCert()) cert->ShowCertificateInfo();
             else ShowError("Сервер подарочных сертификатов не подключен");
         },
         .Menu = {"itemK", "itemQuaxelSaleCertCheck", "Проверка подарочного сертификата", 180},
         .Rights = {.Parent = 9, .Caption = "Система \"Кваксел Бонус\". Проверка подарочного сертификата"}},
        // One item for both kinds of reports: the window offers the kinds
        // the user holds.
        {.Code = 95, .Opener = "ShowBonusReports", .Open = [](const TSectionRequest&) { ShowBonusReportsSection(); },
         .Condition = "Bonus",
         .Menu = {"itemK", "itemQuaxelBonusReports", "Отчеты по бонусным картам", 170},
         .Rights = {.Parent = 9, .Caption = "Система \"Кваксел Бонус\". Отчеты по всем картам"}},
        {.Code = 319, .Opener = "ShowBonusReports", .Open = [](const TSectionRequest&) { ShowBonusReportsSection(); },
         .OpenerCaption = "Отчеты по бонусным картам", .Condition = "Bonus",
         .Rights = {.Parent = 9, .Caption = "Система \"Кваксел Бонус\". Отчеты по одной карте"}},
        {.Code = 369, .Opener = "ShowBonusCardEditor",
         .Open = [](const TSectionRequest&) { ShowBonusCardEditor(); },
         .Menu = {"itemK", "itemQuaxelBonusCards", "Бонусные карты", 150},
         .Rights = {.Parent = 9, .Caption = "Система \"Кваксел Бонус\". Бонусные карты", .Operations = {2, 1}}},
        {.Code = 372, .Opener = "ShowBonusSettings",
         .Open = [](const TSectionRequest&) { ShowBonusStationSettings(); },
         .Menu = {"itemSetting", "itemQuaxelBonusStation", "Регистрация станции на сервере бонусов", 200},
         .Rights = {.Parent = 9, .Caption = "Система \"Кваксел Бонус\". Регистрация станции на сервере"}},
        {.Code = 8007, .Opener = "ShowBonusCards",
         .Open = [](const TSectionRequest&) { ShowBonusCardList(); },
         .Menu = {"itemK", "itemQuaxelBonusCRM", "Бонусные карты: CRM", 160},
         .Rights = {.Parent = 9, .Caption = "Система \"Кваксел Бонус\". CRM", .Operations = {31, 32, 33, 24}}},
    };
    m.RightsNodes = {
        {.Code = 9, .Parent = 0, .Caption = "Система \"Кваксел Бонус\"", .MenuItem = false},
    };
    // The bonus reports open for a user who may see some kind of them: the
    // reports over all cards (right 9 on 95) or over one card (9 on 319);
    // the reports window offers the kinds the user holds.
    m.Conditions = {{.Name = "Bonus", .Holds = [](TShop& Shop) {
                         return Shop.User && (Shop.User->HasRight(9, 95) || Shop.User->HasRight(9, 319));
                     }}};
    // The chosen cards' SMS and manual operations, unattended and from scripts too.
    m.Processes = {BonusSmsProcess(), BonusManualOperProcess()};
    // Scripts' SMS sender goes through the gateway of the settings.
    m.ServiceHooks.push_back({.Name = "the SMS sender of scripts", .Install = InstallSmsScriptSender});
    // The price list's "Остатки по всей сети" and GetInventoryfromREST ask the stock service here.
    m.ServiceHooks.push_back({.Name = "the stock inquiry", .Install = [] { SetShowStockFromServer(ShowStockFromServer); }});
    // Gift certificates sold and checked by scripts.
    m.ScriptClasses.push_back({.Name = "TQuaxelBonusFunctions", .Install = RegisterQuaxelBonusScriptFunctions});
    RegisterModule(std::move(m));
}
