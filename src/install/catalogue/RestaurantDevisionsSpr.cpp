// The restaurant's divisions: the branches' exchange sessions, the service
// charge by time of day, the divisions themselves, the accounting scheme of
// services by division and the printers of assembly lists. The last three
// take the marks for their definitions; their fields are always brought up
// to date.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kCatalogue = R"CAT(
K|4|RestaurantDevisions|Ресторан. Справочник Подразделения|marks
T|LASTEXCHANGE|Ресторан. Сеансы обмена|IDFILIAL||||1|builder|
B|1|IdFilial|2||Филиал|250|req||2,FILIALLIST|||||
B|2|LASTDATE|19||Дата экспорта документов|150||||||||
B|3|LASTDATE_R|19||Дата экспорта справочников Кваксел|150||||||||
# The times are typed as "hh:mm" and kept as hours and minutes too.
T|Restaurant_DevisionTips|{@TITLE}. Правила % за обслуживание|NAME||RSTDTIPS||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  TimeBegin.EditMask := '!90:00;1;_';
X|OnActivateScript|  TimeEnd.EditMask := '!90:00;1;_';
X|OnActivateScript|  TimeBegin.Text := StrTran('::',TimeBegin.Text,':');
X|OnActivateScript|  TimeEnd.Text := StrTran('::',TimeEnd.Text,':');
X|OnActivateScript|end
X|OnWriteDataScript|begin
X|OnWriteDataScript|  HOURBEGIN.Value := StrToIntDef(Copy(TimeBegin.Text,1,2),0);
X|OnWriteDataScript|  MINUTEBEGIN.Value := StrToIntDef(Copy(TimeBegin.Text,4,2),0);
X|OnWriteDataScript|  HOUREND.Value := StrToIntDef(Copy(TimeEND.Text,1,2),0);
X|OnWriteDataScript|  MINUTEEND.Value := StrToIntDef(Copy(TimeEND.Text,4,2),0);
X|OnWriteDataScript|end
B|1|NAME|0|100|Название|no:220|req uniq subst|||[IdDevision] [TIMEBEGIN] - [TIMEEND]||||
B|2|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|3|HourBegin|3|2|Час начала|no|hidden|||||||
B|4|MinuteBegin|3|2|Минута начала|no|hidden|||||||
B|5|TimeBegin|0|5|Действует с|60|req|Время счета заказа больше или равно этому времени ||00:00||||
B|6|HourEnd|3|2|Час до|no|hidden|||||||
B|6|MinuteEnd|3|2|Минута до|no|hidden|||||||
B|7|TimeEnd|0|5|Действует до|60|req|Если "Время до" меньше чем "Время с" то система проверяет только то, что текущее время меньше чем "Время до". Время счета (заказа) меньше этого времени.||00:00||||
B|8|PercentTip|3|4.1|Обслуживание %|44||Обслуживание %||||||
T|Restaurant_Devisions|{@TITLE}|NAME||RSTDEVISIONS||2|builder|bothfields
B|1|NAME|0|30|Наименование|100|req uniq|||||||
B|2|IsMoneyOnExit|10|20|Расчет на выходе|40|req|"Да" означает что используется клубная схема работы, с идентификацией гостей по картам |||Нет;Да;Да+Депозитная схема;Бассейн|||
S|    begin
S|      IdPaymentinCash.Visible := (IsMoneyOnExit.ItemIndex = 1);
S|      IdPaymentinCash.Label.Visible := (IsMoneyOnExit.ItemIndex = 1);
S|      IsNRetAdvInFirstA.Visible := (IsMoneyOnExit.ItemIndex = 1);
S|      IsNRetAdvInFirstA.Label.Visible := (IsMoneyOnExit.ItemIndex = 1);
S|    end;
B|3|IdPaymentinCash|2||Вид оплаты для открытия счетов|150||Вид оплаты для открытия счетов в кассе|3,Restaurant_PaymentKinds|||||
B|4|IsNRetAdvInFirstA|9||Невозвратные авансы в первый счет|40|req|Невозвратные авансы включать в первый счет пачки счетов||||||
B|5|IDFILIAL|2||Филиал|200|req||2,FILIALLIST|||||
B|6|IDPRICES|2||Прейскурант|200|req||3,Restaurant_Prices|||||
B|7|DefaultPercentTip|3|5.1|Обслуживание %|70||Если для привилегии не указан процент чаевых и привилегия не имеет свойства "без чаевых", то он будет использоваться в расчете суммы счета||||||
B|8|OPENSHIFTTIME|24||Требовать новую смену после|40||||||||
B|9|FitnessLockTYPE|10|20|СКУД для фитнеса|40|req|В режиме фитнеса будет создавать ключи для шкафчиков|||Нет;Tengo SaunaLocks;IronLogic in Logic Mode|||
B|10|DaysForStorePrintQueue|3|5|Количество дней хранения очереди печати|70||Задания в очереди печати будут хранится указанное количество дней после закрытия смены||7||||
B|11|Benefits|11||Привилегии|no:70|page=2||3,Restaurant_Benefits|||||
B|12|PHONE|0|40|Телефон|100||Телефон||||||
B|13|ADDRESS|0|100|Адрес|100||Адрес||||||
B|14|CHECKFOOTER|0|100|Подвал счета|100||Подвал счета||||||
B|15|ISNNOTFISCALTIP|9||Не фискализовать проценты за обслуживание в фискальном чеке при закрытии счета|40|req|Не фискализовать проценты за обслуживание в фискальном чеке чека при закрытии счета||||||
B|16|IsMealsFactoryDefault|9||Общее для всех меню|no:40|hidden|Используется для составления общего меню||||||
B|17|IsMealsFactory|9||Комбинат питания|no:40|hidden|||||||
B|18|IdVipCustomerForSubs|3||Лицевой счет дотаций|no:40|hidden|||||||
# One record per division, service and section; the check script keeps it so.
T|Restaurant_ServicesSection|Ресторан. Справочник Сервисы. Схема учета|IDDEVISION||RSTSRVSECTS||1|builder|bothfields
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|s := 'select count(s.id) from restaurant_servicessection s where s.id <> ' + IntToStr(FORM.IDRECORD);
X|OnCheckErrorScript|s := s + ' and s.IdDevision = ' + IntToStr(IDDEVISION.ID) + ' and s.IdService = ' + IntToStr(IdService.ID);
X|OnCheckErrorScript|s := s + ' and s.IdSection = ' + IntToStr(IDSection.ID);
X|OnCheckErrorScript|if SQLSelect(s) > 0 then
X|OnCheckErrorScript|  begin
X|OnCheckErrorScript|    FORM.ERRORCONTROLMESSAGE := 'Нарушено условие уникальности';
X|OnCheckErrorScript|    FORM.ERRORCONTROL := 'IdService';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end;
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdService|2||Сервис/ Место отпуска|150|req||3,Restaurant_Services|||||
B|3|IDSECTION|2||Секция для учета продуктов|200|req||2,~Ресторан. Секции для учета продуктов|||||
B|4|IDPRINTER|2|80|Принтер для печати марок|200|req||3,Restaurant_Printers|||||
B|5|ISNOTPRINTMARK|9||Не печатать марки заказов|100|req|||||||
B|6|ISCONTROLORDERSTATE|9||Контроль состояния заказа|100|req|||||||
S|    begin
S|      IDDEFAULTSTATE.Visible := (ISCONTROLORDERSTATE.Checked);
S|      IDDEFAULTSTATE.Label.Visible := (ISCONTROLORDERSTATE.Checked);
S|    end;
B|7|IDDEFAULTSTATE|10|20|Состояние по умолчанию|90|||||;Заказано;Ожидает;Готовится|||
B|8|IdSubject|2|0|Субъект хозяйствования ККМ|100|||1,@OWNERS|||||
# One record per division and service group.
T|Restaurant_ServiceGroupPrn|Ресторан. Справочник Печать сборочных листов|IDDEVISION||RSTGSRVPS||1|builder|bothfields
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|s := 'select count(s.id) from Restaurant_ServiceGroupPrn s where s.id <> ' + IntToStr(FORM.IDRECORD);
X|OnCheckErrorScript|s := s + ' and s.IdDevision = ' + IntToStr(IDDEVISION.ID) + ' and s.IdServiceGroup = ' + IntToStr(IdServiceGroup.ID);
X|OnCheckErrorScript|s := s + ' and s.IdServiceGroup = ' + IntToStr(IdServiceGroup.ID);
X|OnCheckErrorScript|if SQLSelect(s) > 0 then
X|OnCheckErrorScript|  begin
X|OnCheckErrorScript|    FORM.ERRORCONTROLMESSAGE := 'Нарушено условие уникальности';
X|OnCheckErrorScript|    FORM.ERRORCONTROL := 'IdServiceGroup';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end;
B|1|IdDevision|2||Подразделение|150|req||3,Restaurant_Devisions|||||
B|2|IdServiceGroup|2||Группа сервисов|150|req||3,Restaurant_ServiceGroups|||||
B|3|IDPRINTER|2|80|Принтер для печати сборочного листа|200|req||3,Restaurant_Printers|||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_RestaurantDevisionsSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("RestaurantDevisionsSpr", kCatalogue);
}
