/*
 * Declares the settings of reference windows and of analytic references as two tables and
 * registers both. Each row ties a section and name to a kind, a default in text form, a caption
 * and the member of TReferenceSettings it belongs to, so both tables describe one struct.
 * RegisterReferenceSettings has to be called for them to take part.
 */
#include "references/ReferenceSettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using V = TReferenceSettings;

} // namespace

const std::vector<TShopSettingDefOf<TReferenceSettings>>& ReferenceSettingTable() {
    // Built once on the first call and kept for the life of the program, so the returned reference
    // stays valid. A new setting needs a member in TReferenceSettings as well as a row here.
    static const std::vector<TShopSettingDefOf<TReferenceSettings>> table = {
        {"СПРАВОЧНИКИ", "SPR_AUTO_SHOW", K::Bool, "0", "Авто-вызов справочника при заполнении атрибутов", {},
         &V::SPR_AUTO_SHOW},
        {"СПРАВОЧНИКИ", "SprAttrSaveLastSearch", K::Bool, "1",
         "Запоминать последнюю строку при выборе параметров из справочника атрибутов", {}, &V::SprAttrSaveLastSearch},
        {"СПРАВОЧНИКИ", "EDITBYPRESSKEYF4", K::Bool, "1", "Редактирование справочников по клавише F4", {},
         &V::EDITBYPRESSKEYF4},
        {"СПРАВОЧНИКИ", "SPRATTRPANELSHOWCLOSED", K::Bool, "1", "Показывать закрытые записи в справочнике атрибутов",
         {}, &V::SPRATTRPANELSHOWCLOSED},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TReferenceSettings>>& AnalitSettingTable() {
    static const std::vector<TShopSettingDefOf<TReferenceSettings>> table = {
        {"АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "AutoFiltrAnalit", K::Bool, "1",
         "Автоматическая фильтрация справочников при вызове по F2", {}, &V::AutoFiltrAnalit},
        {"АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "ShowClosedAnalitInDoc", K::Bool, "1",
         "Показывать закрытую аналитику при выписке документов", {}, &V::ShowClosedAnalitInDoc},
        {"АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "ShowClosedAnalitInReport", K::Bool, "1",
         "Показывать закрытую аналитику при вызове в отчетах", {}, &V::ShowClosedAnalitInReport},
    };
    return table;
}

// The table functions are handed over, not their results. Each section is registered on its own,
// with the same struct type for both.
void RegisterReferenceSettings() {
    RegisterShopSettings<TReferenceSettings>("reference windows", "СПРАВОЧНИКИ", ReferenceSettingTable);
    RegisterShopSettings<TReferenceSettings>("analytic references", "АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ/ListSprForSaldo",
                                             AnalitSettingTable);
}
