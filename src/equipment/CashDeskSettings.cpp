/*
 * Describes the fields of TCashDeskSettings as rows of two tables, each tying a section and key to
 * a value kind, a default text, a description and a member pointer. RegisterCashDeskSettings hands
 * both table functions to the common settings, each with a part name and the key of the setting it
 * is placed by.
 */
#include "equipment/CashDeskSettings.h"

#include "trade/core/ShopSettingsPart.h"

#include <vector>

namespace {

using K = TShopSettingKind;
using V = TCashDeskSettings;

const std::vector<TShopSettingDefOf<TCashDeskSettings>>& cashDeskReturnSettingTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<TShopSettingDefOf<TCashDeskSettings>> table = {
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "IsHideAskChangeinReturn", K::Bool, "0",
         "Показывать форму ввода суммы оплаты в возврате", {}, &V::IsHideAskChangeinReturn},
    };
    return table;
}

const std::vector<TShopSettingDefOf<TCashDeskSettings>>& cashDeskDisplaySettingTable() {
    // The 0.03 is given here alone: the struct declares KPM_MaxRoundError without an initializer.
    static const std::vector<TShopSettingDefOf<TCashDeskSettings>> table = {
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_MaxRoundError", K::Money, "0.03",
         "Максимально допустимая сумма ошибки округления, списываемая как скидка", {}, &V::KPM_MaxRoundError},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_FreeDisplayText1", K::String, "Свободная касса",
         "Текст на дисплее в первой строке", {}, &V::KPM_FreeDisplayText1},
        {"РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ", "KPM_FreeDisplayText2", K::String, "", "Текст на дисплее во второй строке", {},
         &V::KPM_FreeDisplayText2},
    };
    return table;
}

} // namespace

void RegisterCashDeskSettings() {
    RegisterShopSettings<TCashDeskSettings>("cash desk return", "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ/KPM_SHOWONLYMAINCOL",
                                            cashDeskReturnSettingTable);
    RegisterShopSettings<TCashDeskSettings>("cash desk rounding and display", "РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ/KPM_BeepIfFound",
                                            cashDeskDisplaySettingTable);
}
