// The services (the places where dishes are served), the menu groups and
// subgroups with the pagers, the marketing promotions with their conditions
// and calendar, and the rules of the bonus system.

#include "references/ReferenceCatalogue.h"
#include "references/SystemAnyTables.h"

#include <stdexcept>
#include <string>

namespace {

// Describes three keys of the catalogue as text and adds the one step that needs code. The
// promotion tables form two chains through their ROWS fields: a condition owns rows and those own
// times, a calendar owns rows and those own dishes, each child holding its parent's ID in a hidden
// field. Groups and subgroups hide their required CODE, so the activation script must fill it for
// a new record. Of the two steps the subgroups' key names, LOYALTYBUILTINS is defined below and
// PRICEGROUPORDER by the hooks of RestaurantMenuOrderSpr, so that key relies on both
// registrations.
const char* const kCatalogue = R"CAT(
# The services no longer name a section and a printer of their own.
K|11|RestaurantServices|Ресторан. Справочник Сервисы|marks
T|Restaurant_Services|{@TITLE}|NAME||RSTSRVS||1|builder|
B|1|IdServiceGroup|2||Группа сервисов|100|req||3,Restaurant_ServiceGroups|||||
B|2|NAME|0|30|Название|150|req uniq|||||||
B|3|ISFISCAL|9||Фискальный|60||По фискальным сервисам печатаются фискальные чеки по всем видам оплат. По нефискальным сервисам фискальные чеки печатаются только если по счету проведена фискальная оплата||||||
B|4|ISSEPARATEMARK|9||Разделять блюда|60||Печатать марки по каждому блюду||||||
M|obsolete|IDSECTION
M|obsolete|IDPRINTER
# A new menu group takes its code from the groups' generator.
K|14|RestaurantPriceGroups|Ресторан. Справочник Группы меню|marks
T|Restaurant_PriceGroups|{@TITLE}|NAME||RSTPGROUPS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript| if (FORM.ISNEWRECORD = 1) then
X|OnActivateScript|   begin
X|OnActivateScript|     CODE.Text := GetIdValue('NDOC_RSTPRICEGR_CODE');
X|OnActivateScript|   end;
X|OnActivateScript|end;
B|1|CODE|0|5|Код|no:80|req hidden|||||||
B|2|NORDER|3|8|Порядок сортировки|60||||||||
B|3|NAME|0|50|Наименование|200|req uniq|||||||
T|Restaurant_pagers|Ресторан. Сервис. Пейджеры|NAME||RSTPGRS||1|builder|
B|1|NAME|0|50|Наименование|250|req uniq|||||||
B|2|BELLONKITCHEN|0|10|GUID Кнопки вызова|140|req uniq|||||||
T|Restaurant_Promos|Ресторан. Маркетинговые акции|NAME||RSTPRM||1|builder|
B|1|NAME|0|50|Наименование|250|req uniq|||||||
# A condition's rows list the times of day they hold on a page of their own.
T|Restaurant_PromoRuleRows|Ресторан. Маркетинговые акции. Условия. Строки|QUANTITYDAYS||RSTPRRW||2|builder|hide
B|1|IDPROMORULE|3|9|ID Правил|no:70|hidden|||||||
B|2|QUANTITYDAYS|3|9|Количество посещений|70||Количество посещений||||||
B|3|QUANTITY|3|9|Количество блюд по акции|70||Количество блюд по акции||||||
B|4|ROWS|12|9|Строки|no:70|page=2|Количество блюд по акции|3,Restaurant_PromoRuleTimes|||ID|IDPROMORULEROW|
T|Restaurant_PromoRuleTimes|Ресторан. Маркетинговые акции. Условия. Время|TIMEBEGIN||RSTPRTM||1|builder|hide
B|1|IDPROMORULEROW|3|9|ID Правил|no:70|hidden|||||||
B|2|QUANTITY|3|9|Количество блюд по акции|70||Количество блюд по акции||||||
B|3|TIMEBEGIN|24||Время с|40||Период времени,  в которое может быть пробито это количество акционных блюд||||||
B|4|TIMEEND|24||Время по|40||Период времени,  в которое может быть пробито это количество акционных блюд||||||
T|Restaurant_PromoRules|Ресторан. Маркетинговые акции. Условия|IDPROMO||RSTPRR||2|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdBenefit|2||Привилегия|150|req||3,Restaurant_Benefits|||||
B|3|IdPromo|2||Акция|150|req||3,Restaurant_Promos|||||
B|4|DAYS|3|9|Количество дней для подсчета посещений|70||Количество дней для подсчета количества посещений (смен в которых был создан гостевой счет по этому гостю)||||||
B|5|ROWS|12|9|Строки|no:70|page=2|Количество дней для подсчета количества посещений (смен в которых был создан гостевой счет по этому гостю)|3,Restaurant_PromoRuleRows|||ID|IDPROMORULE|
T|Restaurant_PromoCalendarPrices|Ресторан. Маркетинговые акции. Календарь. Строки. Товары|IdPrice||RSTPRCLDRPR||1|builder|hide pi=IdPrice
B|1|IDPROMOCALENDARROW|3|9|Id строки Набора|no|hidden|||||||
B|2|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
B|3|QUANTITY|3|9|Количество|70||Количество блюд которые могут быть проведены по акции||||||
T|Restaurant_PromoCalendarRows|Ресторан. Маркетинговые акции. Календарь. Строки|SUMMA||RSTPRCLDRRW||2|builder|hide
B|1|IDPROMOCALENDAR|3|9|ID Правил|no:70|hidden|||||||
B|2|SUMMA|3|13.2|Сумма чека|70||Сумма чека||||||
B|3|QUANTITY|3|9|Количество наименований|70||Количество наименований которые могут быть проведены по акции||||||
B|4|ROWS|12|9|Блюда по акции|no:70|page=2|Количество наименований которые могут быть проведены по акции|3,Restaurant_PromoCalendarPrices|||ID|IDPROMOCALENDARROW|
T|Restaurant_PromoCalendar|Ресторан. Маркетинговые акции. Календарь|IDPROMO||RSTPRCLDR||2|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdBenefit|2||Привилегия|150|req||3,Restaurant_Benefits|||||
B|3|IdPromo|2||Акция|150|req||3,Restaurant_Promos|||||
B|4|DateBegin|19||Дата начала|120||Дата начала акции||||||
B|5|DateEnd|19||Дата завершения|120||Дата завершения||||||
B|6|ROWS|12||Строки|no:120|page=2|Дата завершения|3,Restaurant_PromoCalendarRows|||ID|IDPROMOCALENDAR|
# The subgroups come with the schedules, the SMS queue and the document
# numerators the bonus system relies on, as the built-in run writes them.
K|15|RestaurantPriceSubGroups|Ресторан. Справочник Подгруппы меню|marks
P|before|PRICEGROUPORDER
T|Restaurant_PriceSubGroups|{@TITLE}|NAME||RSTPSUBGROUPS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript| if (FORM.ISNEWRECORD = 1) then
X|OnActivateScript|   begin
X|OnActivateScript|     CODE.Text := GetIdValue('NDOC_RSTPRICESG_CODE');
X|OnActivateScript|   end;
X|OnActivateScript|end;
B|1|CODE|0|5|Код|no:40|req hidden|||||||
B|2|NORDER|3|8.0|Порядок сортировки|60||||||||
B|3|NAME|0|50|Наименование|200|req uniq|||||||
P|after|LOYALTYBUILTINS
T|Restaurant_BONUSRULES|Ресторан. Справочник Правила бонусной системы|IDDEVISION||RSTBRULS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdBenefit|2||Привилегия|150|req||3,Restaurant_Benefits|||||
B|3|BONUSFROMFRIEND|3|10.2|Бонусы "От друга" для нового клиента|70||||||||
B|4|BONUSPERCENT0|3|10.2|% бонусов на клиенту|70||||||||
B|5|BONUSPERCENT1|3|10.2|% бонусов другу 1|70||||||||
B|6|BONUSPERCENT2|3|10.2|% бонусов другу 2|70||||||||
B|7|BONUSPERCENT3|3|10.2|% бонусов другу 3|70||||||||
B|8|BONUSPERCENT4|3|10.2|% бонусов другу 4|70||||||||
)CAT";

// Defines only the step that writes the built-in tables. This text has no "if=" conditions and no
// "@" lists, so Conditions, Values and Lines stay empty; a condition added to a row above would
// need its entry here under the same name.
TReferenceCatalogueHooks hooks() {
    TReferenceCatalogueHooks h;
    // The key must match the "P|after|LOYALTYBUILTINS" row of the subgroups letter for letter. The
    // lambda captures nothing and works only through the set it is handed, so it can run long
    // after hooks() has returned and can serve several runs.
    h.Steps["LOYALTYBUILTINS"] = [](TReferenceSetWork& w) {
        // The names are taken in the order written and the first refusal ends the step. If
        // SMSQUEUE fails, for example, SCHEDULEDEVENTS and SMSSCHEDULES have already been asked
        // for, the six numerators are not tried, and the message ends with SMSQUEUE, which tells
        // the reader where it stopped. A further built-in table needs only its name in this list,
        // placed after those it depends on.
        for (const char* t : {"SCHEDULEDEVENTS", "SMSSCHEDULES", "SMSQUEUE", "DEFINEENUMERATORMV", "DEFINEENUMERATORGVD",
                              "DEFINEENUMERATOROUDT", "DEFINEENUMERATOROUKT", "DEFINEENUMERATORSJ", "DEFINEENUMERATOR"})
            if (!QuaxelSystemSprInsert(w, t, false))
                throw std::runtime_error(std::string("Не удалось сформировать справочник ") + t);
    };
    // Returned by value, so each registration gets a set of its own and no state is shared between
    // calls.
    return h;
}

} // namespace

// Only registers the text and its step; no table is written here, as the lambda runs when the
// catalogue calls it with a working set. A failure to write a built-in table therefore shows up at
// that point and not during registration.
void QuaxelReferenceCataloguePart_RestaurantMenuGroupsSpr(TReferenceCatalogue& Catalogue) {
    // The text is a constant and needs no joining or static copy, unlike the catalogue of the
    // menu's auxiliary references. The hooks go in with it in the same call, so the text is not
    // registered without the step it names.
    Catalogue.Add("RestaurantMenuGroupsSpr", kCatalogue, hooks());
}
