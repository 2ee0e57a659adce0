// Loyalty: bonus cards, their settings and reports, and certificates.

#include "core/data/Module.h"
#include "loyalty/LoyaltySchema.h"

void QuaxelRegisterModule_loyalty() {
    using namespace qx::modules;
    Module m;
    m.Name = "loyalty";
    m.Depends = {"documents"};
    m.Schema = {schema::loyaltySchema};
    m.Sections = {
        {.Code = 92, .Opener = "ShowCertificateInfo"},
        {.Code = 95, .Opener = "ShowBonusReports", .Condition = "Bonus"},
        {.Code = 319, .Opener = "ShowBonusReports", .Condition = "Bonus"},
        {.Code = 369, .Opener = "ShowBonusCardEditor"},
        {.Code = 372, .Opener = "ShowBonusSettings"},
        {.Code = 8007, .Opener = "ShowBonusCards"},
    };
    RegisterModule(std::move(m));
}
