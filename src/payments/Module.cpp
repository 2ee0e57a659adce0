// Payments: payment orders, payments by document and the cash control.

#include "core/data/Module.h"
#include "payments/PaymentsSchema.h"
#include "payments/PlatByDoc.h"
#include "trade/core/Shop.h"
#include "payments/PlatForming.h"

void QuaxelRegisterModule_payments() {
    using namespace qx::modules;
    Module m;
    m.Name = "payments";
    m.Depends = {"documents"};
    m.Schema = {schema::paymentsSchema, schema::paymentLinksSchema};
    m.Sections = {
        {.Code = 200, .Opener = "itemBankPlatClick", .RightKind = 2, .Menu = {"itemDoc", "itemBankPlat", "Платежные поручения", 10}},
        {.Code = 340, .Opener = "ShowCashControlForm"},
    };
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
    RegisterModule(std::move(m));
}
