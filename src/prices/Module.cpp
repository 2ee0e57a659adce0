// Prices: revaluation, price lists by object of accounting and the orders
// to change prices.

#include "core/data/Module.h"
#include "prices/CennicSettings.h"
#include "prices/PriceByDoc.h"
#include "goods/ShopLabel.h"
#include "prices/FrmPrice.h"
#include "prices/CalcSum0Kart.h"
#include "prices/PricesSchema.h"
#include "prices/Cennics.h"
#include "prices/ChangeCena.h"
#include "prices/DocPrice.h"
#include "prices/DocPriceReestr.h"
#include "prices/csDocPrice.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopChangeCena.h"

// Fills one Module descriptor and hands it to RegisterModule. The sections, commands and start
// steps are stored as lambdas that look MainShop up when they run, so they can be registered
// before that object exists. A handler that uses MainShop directly does nothing, or reports an
// error, while the pointer is null.
void QuaxelRegisterModule_prices() {
    using namespace qx::modules;
    Module m;
    m.Name = "prices";
    m.ServiceHooks = {
        {.Name = "the price-change documents", .Install = InstallDocPrice},
    };
    // The prices extend the documents: PricesReestrCommands supplies commands for the document
    // registers, and InstallResortPriceMarkup sets a handler for the regrading register.
    m.Depends = {"documents"};
    m.Schema = {schema::pricesSchema};
    // A base section has a menu item and rights; its per-group twin is a range of codes with
    // neither. The range is the base code times 100, plus 1 to 99: 302 calls OpenChangeCena(0,
    // 302), while 30205 falls into 30201..30299 and calls OpenChangeCena(r.Id1, 30205). The group
    // comes from Id1 of the request and is not worked out from the code.
    m.Sections = {
        {.Code = 302, .Opener = "itemChangeCenaClick", .Open = [](const TSectionRequest&) { OpenChangeCena(0, 302); },
         .Menu = {"itemK", "itemChangeCena", "Переоценка", 20},
         .Rights = {.Parent = 81, .Caption = "Переоценка", .Operations = {2, 1, 3, 4, 17, 18, 24}}},
        {.Code = 305,
         .Opener = "itemCennicClick",
         .Open = [](const TSectionRequest&) { ShowCennicPrint(); },
         .Menu = {"itemK", "itemCennic", "Печать ценников, прайс-листов", 40},
         .Rights = {.Parent = 81, .Caption = "Печать ценников, прайс-листов"}},
        {.Code = 304,
         .Opener = "itemPriceClick",
         .Open = [](const TSectionRequest&) { OpenPriceListSection(0, 304); },
         .Menu = {"itemK", "itemPrice", "Прайс", 30},
         .Rights = {.Parent = 81, .Caption = "Прайс", .Operations = {2, 1, 3, 11, 4, 24}}},
        {.Code = 315, .Opener = "ShowDocPriceReestr",
         .Open = [](const TSectionRequest&) {
             // The base register passes -1 here, while the base sections 302, 304 and 308 pass 0;
             // the range 31501..31599 passes Id1 instead.
             if (MainShop) MainShop->Service<TcsDocPrice>().ShowReestr(-1);
         },
         .Condition = "UseDocPrice",
         .Menu = {"itemK", "itemDocPrice", "Распоряжение на изменение цен", 25},
         .Rights = {.Parent = 81, .Caption = "Распоряжение на изменение цен", .Operations = {2, 1, 3, 11, 4, 17, 18, 5, 24}}},
        {.Code = 30401, .CodeTo = 30499, .Opener = "ShowPriceByShop", .Open = [](const TSectionRequest& r) {
             OpenPriceListSection(r.Id1, r.Code);
         }},
        {.Code = 31501, .CodeTo = 31599, .Opener = "ShowDocPriceReestr", .Open = [](const TSectionRequest& r) {
             if (MainShop) MainShop->Service<TcsDocPrice>().ShowReestr(r.Id1);
         }},
        {.Code = 30201, .CodeTo = 30299, .Opener = "ShowChangeCenaByShop", .Open = [](const TSectionRequest& r) {
             OpenChangeCena(r.Id1, r.Code);
         }},
        // The cost-price calculation of a period: all groups, or one group per item.
        {.Code = 308,
         .Opener = "itemCalcSum0Click",
         .Open = [](const TSectionRequest&) {
             if (MainShop) CalcSum0ForPeriod(*MainShop, 0);
         },
         .Menu = {"itemK", "itemCalcSum0", "Расчет себестоимости", 90},
         .Rights = {.Parent = 81, .Caption = "Расчет себестоимости"}},
        {.Code = 30801, .CodeTo = 30899, .Opener = "CalcSum0Click", .Open = [](const TSectionRequest& r) {
             // Id1 takes the place of the 0 that section 308 passes for all groups.
             if (MainShop) CalcSum0ForPeriod(*MainShop, r.Id1);
         }},
    };
    m.Commands = {
        {.Name = "APPLYALLDOCPRICE",
         .RightCode = 315,
         .Subsystem = "распоряжения на изменение цен",
         .Help = {"APPLYALLDOCPRICE - Проводит все распоряжения на изменение цен, у которых дата ввода меньше",
              " или равна текущей дате"},
         // Every due document is applied in its own transaction; the run
         // succeeds only when all of them were applied.
         .Run = [](const std::vector<std::string>&, std::vector<std::string>& Protocol) {
             // A missing shop counts as a failed run and is written to the protocol, unlike in the
             // sections, which just return.
             if (!MainShop) {
                 Protocol.push_back("ОШИБКА: APPLYALLDOCPRICE: объекты системы не созданы");
                 return false;
             }
             TcsDocPrice& docs = MainShop->Service<TcsDocPrice>();
             // LastError is read only after ApplyAllDue has returned false, so the protocol line
             // carries the reason left by this run.
             if (docs.ApplyAllDue()) return true;
             Protocol.push_back("ОШИБКА: APPLYALLDOCPRICE: не все распоряжения проведены. " + docs.LastError);
             return false;
         }},
    };
    m.StartSteps = {
        {.Phase = "components",
         .Order = 40,
         .Caption = "Инициализация компонентов: Переоценка",
         .Run = [](StartContext&) {
             if (!MainShop) return;
             // The pointer is set whether or not revaluation is in use; only SetShop depends on
             // UseRevaluation. The assignment has to come first because SetShop is called through
             // that pointer.
             MainShop->ShopChangeCena = &MainShop->Service<TShopChangeCena>();
             if (MainShop->UseRevaluation) MainShop->ShopChangeCena->SetShop();
         }},
        {.Phase = "components",
         .Order = 41,
         .Caption = "Инициализация компонентов: Распоряжения на изменение цен",
         .Run = [](StartContext&) {
             if (MainShop) MainShop->csDocPrice = &MainShop->Service<TcsDocPrice>();
         }},
    };
    // The goods lists open the price list through the goods service.
    m.WindowHooks.push_back({.Name = "the price list", .Install = InstallPriceListHook});
    m.WindowHooks.push_back({.Name = "the price-change document form", .Install = InstallDocPriceForms});
    m.WindowHooks.push_back({.Name = "the register of price-change documents", .Install = InstallDocPriceReestr});
    m.WindowHooks.push_back({.Name = "the regrading register's price markup", .Install = InstallResortPriceMarkup});
    // Section 315 refers to this condition by name in its Condition field, so the two strings must
    // stay equal. The lambda reads the flag from the shop it is given at each evaluation.
    m.Conditions = {{.Name = "UseDocPrice", .Holds = [](TShop& Shop) { return Shop.UseDocPrice; }}};
    m.ReestrCommands = PricesReestrCommands();
    RegisterCennicSettings();
    // The descriptor is moved away here, so everything that fills it has to stand above this line.
    RegisterModule(std::move(m));
}
