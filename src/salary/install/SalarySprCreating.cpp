#include "salary/install/SalarySprCreating.h"

#include "core/data/ModifySettingU.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ShopAnyTableSprInfo.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/UserAdmin.h"

#include <memory>
#include <string>

void QuaxelReferenceCatalogue_salary_install(TReferenceCatalogue& Catalogue);

namespace {

// What the entry reads before the passes and the end needs after them.
struct Entry {
    int TariffExact = 4;
    TShopMakeRights::TTreeNodes Before{};
};

// The index of the social tax rates by firm is the installer's own, made
// whatever references are marked.
const char* const kInstallerObjects = R"CAT(
O|index|sl_SocialTaxRatesByFirm_IDR|sl_SocialTaxRatesByFirm|IdSocialTaxRate
)CAT";

} // namespace

TReferenceSet SalaryReferenceSet() {
    auto entry = std::make_shared<Entry>();
    TReferenceSet s;
    s.Process = "SALARYSPR";
    s.Caption = "Формирование записей по справочникам (Управление персоналом)";
    s.ItemName = "itemSystemSprInSalary";
    s.ItemCaption = "Формирование записей по справочникам (Управление персоналом)";
    s.DialogCaption = std::string("Обновление справочников и настроек раздела <") + kSalarySectionName + ">";
    s.ProgressCaption = std::string("Обновление справочников раздела <") + kSalarySectionName + ">";
    // The section's group comes first: the program looks it up but never
    // makes it, so a new enterprise had its definitions under no group.
    s.SettingGroup = [](TShop& Shop) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        return info.GetSettingGroupId(kSalarySectionName);
    };
    s.Prepare = [entry](TReferenceSetWork& W) {
        TakeSalaryStarterLines();
        if (TcsCommonSetting* settings = W.Shop.csCommonSetting)
            entry->TariffExact = settings->ReadInteger("ЛИЦЕВОЙ СЧЕТ", "TariffExact", 4, "Точность тарифной ставки");
        if (W.Shop.ShopMakeRights()) entry->Before = W.Shop.ShopMakeRights()->TreeNodes();
    };
    s.Finish = [entry](TShop& Shop, bool Changed, std::vector<std::string>& Report) {
        // The starter items written are named in the report.
        const std::vector<std::string> starter = TakeSalaryStarterLines();
        Report.insert(Report.end(), starter.begin(), starter.end());
        // The salary module object and the menus see the new group, tables
        // and starter settings.
        if (!Changed && starter.empty()) return;
        if (Shop.csCommonSetting) {
            // The services read their settings again (the salary module
            // object with its group, its services and the conditions of the
            // menus on them); the trade core's own settings, read at the
            // start, name none of the section's tables. The settings the new
            // tables bring are made together, as at a start (one
            // transaction, not one per setting).
            TSettingDefaultsScope defaults(*Shop.csCommonSetting);
            Shop.Services.ReloadSettings();
            defaults.Commit();
        } else {
            Shop.LoadSettingsAndModules();
        }
        if (RebuildRightsTree() && Shop.ShopMakeRights()) Shop.ShopMakeRights()->GrantNewNodesToAdministrator(entry->Before);
    };
    s.StepCaptions[kSalaryStarterStep] = kSalaryStarterCaption;
    s.Hooks.Values["TARIFFEXACT"] = [entry](TReferenceSetWork&) { return std::to_string(entry->TariffExact); };
    // A tariff amount: TariffExact + 5 digits, TariffExact of them decimals.
    s.Hooks.Values["TARIFFLENGTH"] = [entry](TReferenceSetWork&) {
        return std::to_string(entry->TariffExact + 5) + "." + std::to_string(entry->TariffExact);
    };
    // The personnel number's length, as the personal accounts read it when
    // the salary module started.
    s.Hooks.Values["TNUMLENGTH"] = [](TReferenceSetWork& W) {
        const TShopSalary* salary = ShopSalary(W.Shop);
        const auto* accounts =
            salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
        return std::to_string(accounts ? accounts->TNumLength : 10);
    };
    s.Catalogue = [](TReferenceCatalogue& C) {
        C.Add("SalarySprCreating", kInstallerObjects);
        QuaxelReferenceCatalogue_salary_install(C);
    };
    return s;
}
