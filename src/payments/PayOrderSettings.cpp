/*
 * Describes the payment order settings as a table and registers it as a part of the common
 * settings. Each row ties a section and key to a field of TPayOrderSettings, with a default and a
 * caption. Rows that end in bankOpersSet depend on the shop's IDOPERS; the others carry no
 * condition.
 */
#include "payments/PayOrderSettings.h"

#include "trade/core/ShopSettingsPart.h"

namespace {

using K = TShopSettingKind;
using W = TShopSettingWhen;
using T = TShopSettingThen;
using V = TPayOrderSettings;

constexpr std::string_view kTypeOper = "TableName=Type_oper;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code";

// Looks at the shop alone: the four rows that use it are due when at least one object is named in
// IDOPERS.
bool bankOpersSet(const TShop& Shop, const TPayOrderSettings&) { return !Shop.IDOPERS.empty(); }

} // namespace

const std::vector<TShopSettingDefOf<TPayOrderSettings>>& PayOrderSettingTable() {
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // defaults here repeat the initializers of TPayOrderSettings; change both together, or a
    // setting not yet read will differ from one read by default.
    static const std::vector<TShopSettingDefOf<TPayOrderSettings>> table = {
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isCommonNumber", K::Bool, "0", "Единая нумерация в пределах года", {},
         &V::isCommonNumber, {}, W::WhenDue, T::Keep, bankOpersSet},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isOnly2LinePrimInPlatBank", K::Bool, "0", "Вводить только две строки примечания в ПП",
         {}, &V::isOnly2LinePrimInPlatBank, {}, W::WhenDue, T::Keep, bankOpersSet},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "isUseSprAccount", K::Bool, "0",
         "Использовать для реквизитов справочник расчетных счетов", {}, &V::isUseSprAccount, {}, W::WhenDue, T::Keep, bankOpersSet},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "idDefaultPol", K::RowId, "0", "Получатель \"по умолчанию\"", kTypeOper,
         &V::idDefaultPol, {}, W::WhenDue, T::Keep, bankOpersSet},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "NDocByIdSubject", K::Bool, "0", "Сквозная нумерация по СХ", {}, &V::NDocByIdSubject},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "KindPlat", K::String, "Почтой,Электронно,Телеграфом",
         "Варианты \"Вида платежа\" (через запятую)", {}, &V::KindPlat},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "NalPeriod", K::String,
         "Д1.ММ.ГГГГ,Д2.ММ.ГГГГ,Д3.ММ.ГГГГ,МС.ММ.ГГГГ,КВ.ММ.ГГГГ,ПЛ.ММ.ГГГГ,ГД.00.ГГГГ",
         "Варианты \"Налоговый период\" (через запятую)", {}, &V::NalPeriod},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "CodePlat", K::String, "ТП,ЗД,ТР,РС,ОТ,РТ,ВУ,ПР,АП,АР,БФ",
         "Варианты \"Основание платежа\" (через запятую)", {}, &V::CodePlat},
        {"ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", "CodeTypePlat", K::String, "НС,АВ,ПЕ,ПЦ,СА,АШ,ИШ,ПЛ,ГП,ВЗ",
         "Варианты \"Тип платежа\" (через запятую)", {}, &V::CodeTypePlat},
    };
    return table;
}

void RegisterPayOrderSettings() {
    // Passes the function itself, not the table it returns.
    RegisterShopSettings<TPayOrderSettings>("payment orders", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ", PayOrderSettingTable);
}
