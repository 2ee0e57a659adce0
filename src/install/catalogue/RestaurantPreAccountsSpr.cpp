// The restaurant's pre-accounts (events booked ahead) with their order rows,
// payments and log, and the non-refundable advances of guest accounts
// (written with the order lines).

#include "install/RestaurantSprCreating.h"

#include "references/ReferenceCatalogue.h"
#include "references/ReferenceCatalogueWriter.h"

#include <stdexcept>
#include <string>

namespace {

// The advances belong to the order lines' key, written by its last step
// whatever its marks, under their own fixed name.
const char* const kCatalogue = R"CAT(
T|Restaurant_AccountAdvances|Ресторан. Гостевые счета. Не возвращаемые авансы|Id||RSTACADVS||1|builder|readonly both
B|1|IdAccount|3|10|Гостевой счет|50|req|||||||
B|2|IdOrder|3|5|Строка заказа|50|req|||||||
B|3|DateDoc|19|90|Дата|150|req|||||||
B|4|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|5|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|6|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
B|7|FullName|0|100|Наименование|350|req|||||||
B|8|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|9|Quantity|3|10.3|Кол.|70||||||||
B|10|Volume|3|10.2|Объем|60||||||||
B|11|EdVolume|0|5|Единица изм. объема/веса|30|req|Единица изм. объема/веса||||||
B|12|Price|3|13.2|Цена|70||||||||
B|13|Summa|3|13.2|Сумма|70||||||||
# The pre-account's rows keep their fixed name and come whatever the marks;
# the two notes of an order line are there while the module asks for them,
# the course and the price list numbered after them. The place of the event
# is shown while the module uses it. The payments and the log are their own
# keys: installed later, the card's links to them are completed by the
# second pass. The places of events are the resources' (written after the
# passes): missing, they and what they name are written first, so that one
# run links them.
K|38|RestaurantPreAccounts|Ресторан. Предварительные счета|marks
P|before|PREACCOUNTS_RESOURCES
T|Restaurant_PreOrders|Ресторан. Предварительные счета. Строки|NDoc||RSTPREORDERS||1|builder|readonly both
B|1|IdPreAccount|3|10|Предварительный счет|50|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|DateDoc|19|90|Дата|150|req|||||||
B|4|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|5|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|6|IDPARENT|3|10.0|IdParent|no||||||||
B|7|IdParentSet|3|9|IdParentSet|40||||||||
B|8|IdPromo|2||Маркетинговая акция|200|req||3,Restaurant_Promos|||||
B|9|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|10|IdPrice|2||Блюдо|350|req||3,Restaurant_Price|||||
B|11|FullName|0|100|Наименование|350|req|||||||
B|12|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|13|Quantity|3|10.3|Кол.|70||||||||
B|14|Volume|3|10.2|Объем|60||||||||
B|15|EdVolume|0|5|Единица изм. объема/веса|30|req|Единица изм. объема/веса||||||
B|16|PriceBySpr|3|10.2|Цена в меню|70||||||||
B|17|Price|3|13.2|Цена|70||||||||
B|18|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|19|PercentDiscount|3|-5.2|Скидка %|70||||||||
B|20|SummaDiscount|3|10.2|Сумма скидки|70||||||||
B|21|Summa|3|10.2|Сумма заказа|70||||||||
B|22|SummaTip|3|10.2|Сумма процентов|70||||||||
B|23|SummaSeb|3|10.2|Сумма себестоимости|no:70|hidden|||||||
B|24|Prim1|0|50|{@GUESTACCOUNTS_PRIM1}|100|req if=GUESTACCOUNTS_PRIM|||||||
B|25|Prim2|0|50|{@GUESTACCOUNTS_PRIM2}|100|req if=GUESTACCOUNTS_PRIM|||||||
B|24|ServingOut|3|2.0|Курс подачи|20|if=!GUESTACCOUNTS_PRIM|Курс (порядок) подачи||||||
B|25|IDPRICES|2||Прейскурант|200|req if=!GUESTACCOUNTS_PRIM||3,Restaurant_Prices|||||
B|26|ServingOut|3|2.0|Курс подачи|20|if=GUESTACCOUNTS_PRIM|Курс (порядок) подачи||||||
B|27|IDPRICES|2||Прейскурант|200|req if=GUESTACCOUNTS_PRIM||3,Restaurant_Prices|||||
T|Restaurant_PreAccounts|{@TITLE}|NDoc||RSTPREAS||4|builder|readonly statusdoc
X|OnActivateScript|begin
X|OnActivateScript|  // Делаем активной вторую страницу
X|OnActivateScript|  if FORM.ISVIEW then
X|OnActivateScript|    T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|end;
M|flag|ASKFILTRINREESTR
B|1|DateCreate|19|90|Создан|150|req|||||||
B|2|DateBegin|19|90|Время начала|150|req|||||||
B|3|DateEnd|19|90|Закрыт|150|req|||||||
B|4|NDoc|3|5|Номер|50|req|||||||
B|5|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|8|IdResource|2||Место проведения|100|if=PREACCOUNTS_RESOURCE||3,HOTEL_RESOURCES|||||
B|8|IdResource|2||Место проведения|no:100|hidden if=!PREACCOUNTS_RESOURCE||3,HOTEL_RESOURCES|||||
B|9|GuestQuantity|3|5|Гостей|30||||||||
B|10|CONTACT|0|50|Контакт|250|req|||||||
B|10|PHONE|0|25|Телефон|250|req|||||||
B|11|Prim|0|100|Примечание|170||||||||
B|12|IdVipCustomer|2|100|VIP Клиент|150|req||3,Restaurant_VipCustomers|||||
B|13|IdBenefit|2|100|Привилегия|100|req||3,Restaurant_Benefits|||||
B|14|SummaBySpr|3|13.2|Сумма по прейскуранту|70||||||||
B|15|SummaDiscount|3|10.2|Сумма скидки|70||||||||
B|16|SummaTotal|3|13.2|Сумма со скидкой|70||||||||
B|17|SummaTip|3|13.2|Сумма чаевых|70||||||||
B|18|Summa|3|13.2|Сумма |70||||||||
B|19|SummaPay|3|13.2|Сумма оплаты|70||||||||
B|20|SummaSaldo|3|13.2|Сумма долга|70||||||||
B|21|IdAccount|2||Гостевой счет|50|||3,RSTACCOUNTS|||||
B|22|Orders|12||Заказы|no:70|virtual page=2||3,RSTPREORDERS|||Id|IdPreAccount|
B|23|Pays|12||Платежи|no:70|virtual page=3||3,RSTPAPYS|||Id|IDPREACCOUNT|
B|24|Logs|12||Протоколы|no:70|virtual page=4||3,RSTPALOGS|||Id|IDPREACCOUNT|
# The payments and the log were described under older aliases.
K|28|RestaurantPreAccountPayments|Ресторан. Предварительные счета. Оплаты|marks
T|Restaurant_PreAccountPayments|{@TITLE}|NDoc||RSTPAPYS||1|builder|readonly
M|alias|RSTPREACNTYS
B|1|DateDoc|19|90|Дата|150|req|||||||
B|2|NDoc|3|5|Номер|50|req|||||||
B|3|IdPreAccount|2||Предварительный счет|150|req||3,RSTPREAS|||||
B|4|IdPaymentKind|2||Способ оплаты|150|req||3,Restaurant_PaymentKinds|||||
B|5|IdStation|2||Станция|150|req||3,Restaurant_Stations|||||
B|6|Summa|3|-13.2|Сумма|70||||||||
B|7|SummaPayment|3|-13.2|Сумма платежа|80||||||||
B|8|SummaChange|3|-13.2|Сумма сдачи|80||||||||
B|9|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|10|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|11|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
K|40|RestaurantPreAccountLogs|Ресторан. Протоколы работы. Предварительные счета|marks
T|Restaurant_PreAccountLogs|{@TITLE}|DateAction||RSTPALOGS||2|builder|readonly
M|alias|RSTPREACNTLOGS
B|1|DateAction|19|90|Дата|150|req|||||||
B|2|IdTask|2||Действие|150|req||2,~Ресторан. Режимы работы|||||
B|3|IdPreAccount|2||Предварительный счет|50|req||3,RSTPREAS|||||
B|4|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|5|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdStation|2||Станция|150|req||3,Restaurant_Stations|||||
)CAT";

// Supplies one condition and two steps for the text above. The steps differ in how they treat the
// shared work object: PREACCOUNTS_RESOURCES changes its group and marks for a while and must put
// them back, whereas ACCOUNTADVANCES uses them as it finds them.
TReferenceCatalogueHooks hooks() {
    using W = TReferenceSetWork;
    TReferenceCatalogueHooks h;
    // This name and the step PREACCOUNTS_RESOURCES differ by one letter and are different things:
    // the condition chooses between the shown and the hidden row of IdResource. Both rows are
    // number 8, so the fields after them keep their numbers either way.
    h.Conditions["PREACCOUNTS_RESOURCE"] = [](W&) { return RestaurantSprCreating().UseResourceForPreAccount; };
    // The step does not ask UseResourceForPreAccount, because the hidden variant of IdResource
    // links to HOTEL_RESOURCES just as the shown one does. The link needs its target even where
    // the place of the event is not used.
    h.Steps["PREACCOUNTS_RESOURCES"] = [](W& w) {
        // Only the last of the three tables is tested. A run that failed before HOTEL_RESOURCES
        // was registered therefore goes through all three again, while one that finished leaves
        // them alone from then on.
        if (w.FindIdTypeSpr("HOTEL_RESOURCES") > 0) return;
        // As the resources are written after the passes: both marks, the
        // hotel's group in hotel mode.
        const int group = w.IdSettingGroup;
        // The marks are those of the pre-accounts' key and say nothing about the resources. They
        // are saved because the key's own tables are written after this step with the same work
        // object.
        const bool insert = w.CanInsert, update = w.CanUpdate;
        // The group decides where the references are filed. Left at the pre-accounts' own group,
        // the resources would land in a different place from the one they get when written after
        // the passes.
        w.IdSettingGroup = RestaurantSprCreating().HotelMode ? kHotelSettingGroup : kRestaurantSettingGroup;
        // With only updating marked, for example, CanInsert is false on entry and the missing
        // references could not be added. Both marks are true for the three tables, and afterwards
        // CanInsert is false and CanUpdate true again.
        w.CanInsert = w.CanUpdate = true;
        // Called on both ways out, so that the two cannot drift apart: a further member of w
        // changed by this step needs its saved value and a line here. It captures by reference and
        // must not outlive the step.
        auto restore = [&] {
            w.IdSettingGroup = group;
            w.CanInsert = insert;
            w.CanUpdate = update;
        };
        try {
            // The order follows the links: the resources name the staff and the resource groups,
            // so they come last and find both already written.
            for (const char* t : {"HOTEL_STAFFS", "HOTEL_RESOURCEGROUPS", "HOTEL_RESOURCES"}) {
                const TRefSetTable* table = w.Catalogue.FindTable(t);
                // Thrown inside the try block on purpose, so a table missing from the catalogue
                // also passes through restore() before the error leaves the step.
                if (!table) throw std::logic_error(std::string("Каталог справочников: нет таблицы ") + t);
                WriteCatalogueTable(w, *table);
            }
        } catch (...) {
            restore();
            // Rethrows the original exception with its type and message. Swallowing it would let
            // the pre-accounts be written with a link to resources that are not there.
            throw;
        }
        restore();
    };
    // The order lines' last step.
    h.Steps["ACCOUNTADVANCES"] = [](W& w) {
        // The table name alone is enough to find this definition. The group and the marks stay as
        // they are: the table's own T line carries "both", which has it written whatever the marks
        // of the order lines' key.
        const TRefSetTable* t = w.Catalogue.FindTable("Restaurant_AccountAdvances");
        if (!t) throw std::logic_error("Каталог справочников: нет таблицы Restaurant_AccountAdvances");
        WriteCatalogueTable(w, *t);
    };
    return h;
}

} // namespace

// Only registers the part. The advances stand above the first K line of the text and so belong to
// none of its three keys; a K line placed over them would make them part of that key as well as of
// the step.
void QuaxelReferenceCataloguePart_RestaurantPreAccountsSpr(TReferenceCatalogue& Catalogue) {
    // Within RestaurantPreAccounts the rows table precedes the card, so the card's link to
    // RSTPREORDERS has its target when the card is written. The links to RSTPAPYS and RSTPALOGS
    // point to keys further down and are filled in by the second pass. These links use aliases, so
    // an alias cannot be renamed in its T line alone.
    Catalogue.Add("RestaurantPreAccountsSpr", kCatalogue, hooks());
}
