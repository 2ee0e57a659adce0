// The restaurant's staff: shifts and their work-time sheets, the waiters
// with the pick lists, work modes and recipe-card property set they bring,
// the positions with the cooks and the kitchen states of ordered dishes, and
// the work logs.

#include "references/ReferenceCatalogue.h"

#include <string>

namespace {

// The sheet form, the second Restaurant_Shifts, puts its division into the constant SLIDDEVISION
// when it opens, and the row form reads it to limit the workers: for division 3 the filter is '(
// IdDevision = 3 and status >= 0)'. The sheet must therefore be activated before its rows. It also
// disables IDDEVISION, so the constant cannot drift from the field while the form is open. ROWS is
// virtual and ties the sheet's ID to IDSHIFT of the rows.
const char* const kShifts = R"CAT(
# The shifts and their work-time sheet are two forms of one table.
K|5|RestaurantShifts|Ресторан. Справочник Смены|marks
T|Restaurant_Shifts|{@TITLE}|ID||RSTSHIFTS||1|builder|
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdTypeDay|2||Тип дня|100|req||3,Restaurant_TypeDays|||||
B|3|DateBegin|19||Дата и время открытия|60|req|||||||
B|4|DateEnd|19||Дата и время закрытия|80|req|||||||
B|5|IdUserBegin|2||Пользователь открывший смену|150|||3,Restaurant_Waiters|||||
B|6|IdUserEnd|2||Пользователь закрывший смену|150|||3,Restaurant_Waiters|||||
T|RESTAURANT_WAITERGROUPROWS|Ресторан. Справочник Должности Мотивация|IDSERVICE||RSTWGRPRWS||1|builder|hide pi=IDSERVICE
B|1|IDWAITERGROUPS|3|9|Должность|no||||||||
B|2|IDSERVICE|2||Сервис|120|req||3,Restaurant_SERVICES|||||
B|3|PERCENT|3|10.1|Мотивация, %|80|req|||||||
T|RESTAURANT_WORKSHIFTROWS|Ресторан. Табель учета рабочего времени Строки|IDSHIFT||RSTWSHIFTRWS||1|builder|hide pi=IDWORKER
X|OnActivateScript|begin
X|OnActivateScript|IDWORKER.FilterText := '( IdDevision = '+IntToStr(GetConst('SLIDDEVISION'))+' and status >= 0)';
X|OnActivateScript|end
B|1|IdShift|3|9|Номер смены|no||||||||
B|2|IDWORKER|2||Сотрудник|120|req||3,Restaurant_Waiters|||||
B|3|WORKHOURS|3|9|Часов|120||||||||
B|4|KTU|3|10.1|КТУ|90|req|||||||
B|5|COMPUTATION|3|10.2|Начислено|90||||||||
B|6|PREMIUM|3|9|Премия|90||||||||
B|7|DEPREMIUM|3|9|Штраф|90||||||||
B|8|PRIM|0|100|Комментарий|200||||||||
T|Restaurant_Shifts|Ресторан. Табель учета рабочего времени|ID||RSTWSHIFTS||2|builder|noadd nodelete statusdoc
X|OnActivateScript|begin
X|OnActivateScript|ID.Enabled := False;
X|OnActivateScript|IDDEVISION.Enabled := False;
X|OnActivateScript|SetConst('SLIDDEVISION',IDDEVISION.ID);
X|OnActivateScript|     
X|OnActivateScript|//
X|OnActivateScript|SetConst('PI_IDWORKER.FILTERTEXT', '(IdDevision = '+ IntToStr(IDDEVISION.ID)+')');
X|OnActivateScript| // Если новая запись
X|OnActivateScript| if Form.IsNewRecord then
X|OnActivateScript|   begin      
X|OnActivateScript|           
X|OnActivateScript|   end  
X|OnActivateScript| else
X|OnActivateScript|   // Делаем активной вторую страницу
X|OnActivateScript|   if FORM.ISVIEW then
X|OnActivateScript|   T := FORM.PAGE2.SETFOCUS;
X|OnActivateScript|end
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|DateBegin|19||Дата и время открытия|60|req|||||||
B|3|DateEnd|19||Дата и время закрытия|80|req|||||||
B|4|ROWS|12||Строки|no:80|virtual page=2||3,RESTAURANT_WORKSHIFTROWS|||ID|IDSHIFT|
P|after|SHIFTS
)CAT";

// The card filter leaves out the record being edited (w.id <> IdRecord); without that, a waiter's
// own card would vanish from the picker. A counter value of 42 becomes the code '00042'. PASSW
// stands twice with the same number and opposite conditions, so just one of the two applies:
// change both together. The title of the pick list 'Ресторан. Режимы работы' is repeated after '~'
// in the positions and in the logs, so a new title has to be carried there too.
const char* const kWaiters = R"CAT(
# A new waiter takes the next five-digit code and starts at a zero balance
# (where a balance field was added); the card picker offers the cards no
# other waiter holds. The password is typed behind asterisks and
# shown only where the front office logs in by password.
K|6|RestaurantWaiters|Ресторан. Справочник Сотрудники|marks
P|before|WORKMODETABLE
R|picklist|name|Ресторан. Секции для учета продуктов|COMMONSPR|Id|Name|Code|6|Name|1|EXISTS (SELECT * FROM TYPE_OPER  T WHERE T.TYPE_SPR=ID_TYPE AND T.HAS_ROW=1 and T.Status >=0)
R|picklist|name|Ресторан. Режимы работы|RESTAURANT_TASKS|Id|Name|NAME|60|Name|1|
T|Restaurant_Waiters|{@TITLE}|NAME|CODE|RSTWAITERS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript| if (FORM.ISNEWRECORD = 1) then
X|OnActivateScript|   begin
X|OnActivateScript|     CODE.TEXT := PADL(IntToStr(GetIdValue('NDOC_RSTWAITER_CODE')),5,'0');
X|OnActivateScript|   end;
X|OnActivateScript| IDCARD.FilterText :=  '(not exists (select * from restaurant_waiters w where w.idcard = RESTAURANT_CARDS.id and w.id <> '+IntToStr(Form.IdRecord)+'))';
X|OnActivateScript|if FORM.ISNEWRECORD then
X|OnActivateScript| SALDO.VALUE := 0;
X|OnActivateScript|end
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdWaiterGroup|2||Должность|150|req||3,Restaurant_WaiterGroups|||||
B|3|CODE|0|10|Код|80|req uniq|||||||
B|4|NAME|0|50|ФИО|200|req uniq|||||||
B|5|PASSW|0|20|Пароль|no:200|secret=20 if=USEPASSWORDFORWAITER|||||||
B|5|PASSW|0|20|Пароль|no:200|hidden secret=20 if=!USEPASSWORDFORWAITER|||||||
B|7|IdCard|2|20|Номер карты|150|uniq||3;Restaurant_Cards|||||
B|9|IdPager|2|20|Пейджер|150|uniq||3;Restaurant_pagers|||||
P|after|WAITERS
)CAT";

// This text is not ready for the catalogue: its two '{@@ORDERSTATEFIELDS}' lines must first be
// replaced by expanded(). For the cooks and the positions the number before 'builder' (4 and 11)
// equals the highest page= among their fields, so a new page should raise both. MOTIVATION is
// virtual: it shows the rows of RESTAURANT_WAITERGROUPROWS, declared with the shifts, whose
// IDWAITERGROUPS equals the position's ID.
const char* const kWaiterGroups = R"CAT(
K|8|RestaurantWaiterGroups|Ресторан. Справочник Должности|marks
T|Restaurant_Cooks|Ресторан. Справочник Повара|NAME||RSTCOOKS||4|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
B|2|IsSupervisor|9||Администратор|40|req|Администратор кухни||||||
B|3|PHOTO|8||Фото|no|page=2|Рекомедуемый размер изображения 360x330 px||||||
B|4|DEVISIONS|11||Подразделения|no|page=3|Рекомедуемый размер изображения 360x330 px|3,Restaurant_Devisions|||||
B|5|Services|11||Сервисы/ Места отпуска|no|page=4|Рекомедуемый размер изображения 360x330 px|3,Restaurant_Services|||||
T|Restaurant_OrderStates|Ресторан. Гостевые счета. Заказы. Состояния|IdOrder||RSTORRDSTS||1|builder|readonly
{@@ORDERSTATEFIELDS}
T|Restaurant_OrderStatesArc|Ресторан. Гостевые счета. Заказы. Состояния. Архив|IdOrder||RSTORRDSTSARC||1|builder|readonly
{@@ORDERSTATEFIELDS}
T|Restaurant_WaiterGroups|{@TITLE}|NAME||RSTBWGRPS||11|builder|
B|1|NAME|0|50|Наименование|200|req uniq|||||||
B|2|IdDefaultBenefit|2|50|Привилегия по умолчанию|200|||3,Restaurant_Benefits|||||
B|3|IDPRICES|2||Прейскурант|200|||3,Restaurant_Prices|||||
B|4|WITHOUTTIP|9|4|Без чаевых|30||||||||
B|5|KindCreateAccount|10|20|Счета в клубной схеме|40|req|Способ открытия счетов для клубной схемы|||Счета только по карте;Счета только без карты;Счета с картой и без|||
B|6|SALARYDAY|3|10|Дневной оклад|90||||||||
B|7|SALARYHOUR|3|10|Часовой оклад|90||||||||
B|8|PERCENT|3|10.1|Процент|90||||||||
B|9|TYPEMOTIVATION|10|40|Способ расчета|90|||||От общей выручки;От личной выручки;По сервисам|||
B|9|CANWORKWITHTASKS|11||Разрешения|no:90|page=2||2,~Ресторан. Режимы работы|||||
B|10|Services|11||Сервисы/ Места отпуска|no:90|page=3||3,Restaurant_Services|||||
B|11|PAYMENTKINDSFASTMODE|11||Виды оплат в "Заказ-Оплата"|no:90|page=4||3,RESTAURANT_PAYMENTKINDS|||||
B|12|PAYMENTKINDSACCOUNT|11||Виды оплат в "Счета"|no:90|page=5||3,RESTAURANT_PAYMENTKINDS|||||
B|13|PAYMENTKINDSPREACCOUNT|11||Виды оплат в "Предвар. счета"|no:90|page=6||3,RESTAURANT_PAYMENTKINDS|||||
B|14|PAYMENTKINDSBALANCE|11||Виды оплат в "Платежи на баланс"|no:90|page=7||3,RESTAURANT_PAYMENTKINDS|||||
B|15|PAYMENTKINDSCASH|11||Виды оплат для "Касса"|no:90|page=8||3,RESTAURANT_PAYMENTKINDS|||||
B|16|PAYMENTKINDSSWIMM|11||Виды оплат для "Аквапарк"|no:90|page=9||3,RESTAURANT_PAYMENTKINDS|||||
B|17|PAYMENTKINDSFITNESS|11||Виды оплат для "Фитнес"|no:90|page=10||3,RESTAURANT_PAYMENTKINDS|||||
B|18|MOTIVATION|12||Мотивация по сервисам|no:90|virtual page=11||3,RESTAURANT_WAITERGROUPROWS|||ID|IDWAITERGROUPS|
)CAT";

// The kitchen states of ordered dishes and their archive have the same fields.
const char* const kOrderStateFields = R"CAT(
B|1|IdState|10|20||90|||||;Заказано;Ожидает;Готовится;Готово;Выдано|||
B|2|IDPRICE|2||Блюдо|350|req||3,RESTAURANT_PRICE|||||
B|3|DefaultQuantity|3|10|Объем/ Вес блюда|70||||||||
B|4|Quantity|3|10.3|Кол.|70||||||||
B|5|Volume|3|10.2|Объем|60||||||||
B|6|EdVolume|0|5|Единица изм. объема/веса|30|req|Единица изм. объема/веса||||||
B|7|PriceBySpr|3|10.2|Цена в меню|70||||||||
B|8|IdOrder|3|9|Id Заказа|40|req uniq|||||||
B|9|IdAccount|3|9|Id Счета|40|req|||||||
B|10|NDoc|3|4|Номер заказа|30|req|||||||
B|11|IDCOOK|2||Повар|50|req||3,RESTAURANT_COOKS|||||
B|12|guestquantity|3|4|Кол. гостей|30|req|||||||
B|13|TableNumber|3|4|Номер|30|req|||||||
B|14|ServingOut|3|2.0|Курс подачи|20||Курс (порядок) подачи||||||
B|15|IDWAITER|2||Сервис|50|||3,RESTAURANT_WAITERS|||||
B|16|IDSERVICE|2||Сервис|50|||3,RESTAURANT_SERVICES|||||
B|17|IDDEVISION|2||Подразделение|50|||3,RESTAURANT_DEVISIONS|||||
B|18|DATESTATE1|19||Ожидание|120||||||||
B|19|DATESTATE2|19||Нужно готовить|120||||||||
B|20|DATESTATE3|19||Готовится|120||||||||
B|21|DATESTATE4|19||Готово|120||||||||
B|22|DATESTATE5|19||Выдано|120||||||||
B|23|GUIDBATCH|0|40|GUID Пакета|100||||||||
B|24|IdParent|3|9|IdParent|40||||||||
)CAT";

// The lockers' and the services' logs share their later fields through a placeholder, while the
// account log is written out because it has no resource, row link or state. Shifts are referred to
// by the alias RSTSHIFTS and not by table name, since two forms are declared on Restaurant_Shifts
// and the name alone would not tell them apart.
const char* const kLogs = R"CAT(
K|7|RestaurantWaiterLogs|Ресторан. Протоколы работы. Рабочее время сотрудников|marks
T|Restaurant_WaiterLogs|{@TITLE}|DateBegin||RSTWTLOGS||2|builder|readonly
B|1|DateBegin|19||Дата|150|req|||||||
B|2|DateEnd|19||Дата|150|req|||||||
B|3|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|4|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|5|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|6|IdStation|2||Станция|150|req||3,Restaurant_Stations|||||
K|39|RestaurantAccountLogs|Ресторан. Протоколы работы. Гостевые счета|marks
T|RESTAURANT_CABINETLOGS|Ресторан. Протоколы работы. Шкафчики|DateAction||RSTRSCABLOGS||1|builder|readonly
B|1|DateAction|19||Дата|150|req|||||||
B|2|IDCABINET|2||Шкафчик|100|req||3,Restaurant_CABINETS|||||
{@@ACTIONLOGFIELDS}
T|Restaurant_ResourceLogs|Ресторан. Протоколы работы. Услуги|DateAction||RSTRSRSLOGS||1|builder|readonly
B|1|DateAction|19||Дата|150|req|||||||
{@@ACTIONLOGFIELDS}
T|Restaurant_AccountLogs|{@TITLE}|DateAction||RSTACLGS||1|builder|readonly
M|alias|RSTACCNTLOGS
B|1|DateAction|19||Дата|150|req|||||||
B|2|IdTask|2||Действие|150|req||2,~Ресторан. Режимы работы|||||
B|3|IdAccount|2||Гостевой счет|50|req||3,RSTACCOUNTS|||||
B|4|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|||||
B|5|IdShift|2||Смена|150|req||3,RSTSHIFTS|||||
B|6|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|7|IdStation|2||Станция|150|req||3,Restaurant_Stations|||||
)CAT";

// The lockers' and the services' logs after their first fields, numbered on.
const char* const kActionLogFields = R"CAT(
B|{N}|IdTask|2||Действие|150|req||2,~Ресторан. Режимы работы|||||
B|{N}|IdAccount|2||Гостевой счет|50|req||3,RSTACCOUNTS|||||
B|{N}|IdAccountResource|2||Ссылка на строку|50|req||3,RSTARSRS|||||
B|{N}|IdResource|2||Услуга|50|req||3,RESTAURANT_RESOURCES|||||
B|{N}|IdState|10|15|Состояние|90|req|||0|Выполняется;Завершено;Отменено|||
B|{N}|IdWaiter|2||Сотрудник|150|req||3,Restaurant_Waiters|0||||
B|{N}|IdShift|2||Смена|150|req||3,RSTSHIFTS|0||||
B|{N}|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|0||||
B|{N}|IdStation|2||Станция|150|req||3,Restaurant_Stations|0||||
)CAT";

// The text with each "{@@NAME}" line replaced by Lines, whose "{N}" numbers
// run on from the number of the field before.
std::string expanded(const std::string& Text, const std::string& Name, const std::string& Lines) {
    // The text is copied line by line, and a line break is added after each line even where the
    // last one had none. A raw string here starts with a line break, so the result starts with an
    // empty line as well.
    std::string out;
    // Number of the latest field seen. It is not reset at a new 'T' line, so a form needs at least
    // one numbered field before its placeholder, or the numbers would run on from the form above.
    int last = 0;
    size_t from = 0;
    while (from < Text.size()) {
        size_t end = Text.find('\n', from);
        // A last line without a line break ends at the end of the text; 'from' then becomes size +
        // 1 and the loop stops.
        if (end == std::string::npos) end = Text.size();
        const std::string line = Text.substr(from, end - from);
        from = end + 1;
        // The whole line has to match: a blank before or after the braces would leave the
        // placeholder in the text. Placeholders with another name are copied unchanged, so a text
        // with two names would need two calls.
        if (line == "{@@" + Name + "}") {
            size_t at = 0;
            while (at < Lines.size()) {
                size_t e = Lines.find('\n', at);
                if (e == std::string::npos) e = Lines.size();
                std::string l = Lines.substr(at, e - at);
                at = e + 1;
                // The empty line at the start of the raw string would otherwise land in the middle
                // of a form.
                if (l.empty()) continue;
                // The number is raised before it is used, and one '{N}' a line is replaced. In the
                // lockers' log the fields before end at 2, so the inserted ones get 3 to 11; in
                // the services' log they end at 1, so the same lines get 2 to 10. Inserted lines
                // that bring their own numbers, as the order states do, leave 'last' as it was.
                if (const size_t n = l.find("{N}"); n != std::string::npos) l.replace(n, 3, std::to_string(++last));
                out += l + "\n";
            }
            // The placeholder itself must not reach the output.
            continue;
        }
        // The number lies between the first and the second bar: in 'B|12|NAME' the second bar is
        // at 4, so two characters from position 2 give 12. std::stoi throws if no number stands
        // there, so a badly written field line stops the build of the text.
        if (line.starts_with("B|")) last = std::stoi(line.substr(2, line.find('|', 2) - 2));
        out += line + "\n";
    }
    return out;
}

} // namespace

void QuaxelReferenceCataloguePart_RestaurantStaffSpr(TReferenceCatalogue& Catalogue) {
    // Both expanded texts are static: they are built once, on the first call, and live until the
    // program ends, so a reference to them stays valid after this function returns.
    static const std::string groups = expanded(kWaiterGroups, "ORDERSTATEFIELDS", kOrderStateFields);
    static const std::string logs = expanded(kLogs, "ACTIONLOGFIELDS", kActionLogFields);
    // The references between these texts run in a circle: shifts name the waiters, waiters the
    // positions, and positions the motivation rows declared with the shifts. No order of these
    // calls puts every target before its first use.
    Catalogue.Add("RestaurantShiftsSpr", kShifts);
    Catalogue.Add("RestaurantWaitersSpr", kWaiters);
    Catalogue.Add("RestaurantWaiterGroupsSpr", groups);
    Catalogue.Add("RestaurantLogsSpr", logs);
}
