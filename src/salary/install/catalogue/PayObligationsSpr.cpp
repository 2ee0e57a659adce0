// The employees' pay obligations (alimony, writs of execution, loans) and the
// tables of percentages by length of service with their rows.

#include "references/ReferenceCatalogue.h"

namespace {

const char* const kCatalogue = R"CAT(
K|20|EmployeePayOrders|Исполнительные листы, ссуды, алименты|marks
R|setting|set|НАЧИСЛЕНИЯ И УДЕРЖАНИЯ|IOLIST_PAYORDERS1||Список удержаний <Алименты>|TableName=sl_InOutList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0 and Type_IO='-'
R|setting|set|НАЧИСЛЕНИЯ И УДЕРЖАНИЯ|IOLIST_PAYORDERS2||Список удержаний <Исполнительный лист>|TableName=sl_InOutList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0 and Type_IO='-'
R|setting|set|НАЧИСЛЕНИЯ И УДЕРЖАНИЯ|IOLIST_PAYORDERS3||Список удержаний <Ссуда>|TableName=sl_InOutList;FieldId=Id;FieldName=Name;FieldCode=Code;DefaultOrder=Code;FilterText=Status>=0 and Type_IO='-'
T|sl_EmployeePayOrders|Обязательства по выплатам|ORDERTYPE||SLEPO||1|builder|
X|OnActivateScript|begin
X|OnActivateScript|  if (Form.IsNewRecord = 1) then begin
X|OnActivateScript|    if (ORDERTYPE.ITEMINDEX < 0)
X|OnActivateScript|    then ORDERTYPE.ITEMINDEX := 0;
X|OnActivateScript|    if (PAYSIZETYPE.ITEMINDEX < 1)
X|OnActivateScript|    then PAYSIZETYPE.ITEMINDEX := 1;
X|OnActivateScript|    FORM.ALLCOMPONENTS.Left := 220;
X|OnActivateScript|  end;
X|OnActivateScript|end
X|OnCheckErrorScript|begin
X|OnCheckErrorScript|  if (PaySizeType.ItemIndex = 1) and (PaySize.Value > 100) then begin
X|OnCheckErrorScript|    Form.ErrorControl := 'PaySize';
X|OnCheckErrorScript|    Form.ErrorControlMessage := 'Процентов не может быть больше 100';
X|OnCheckErrorScript|  end;
X|OnCheckErrorScript|end
B|1|IdEmployee|3|10|IdEmployee|no|hidden|||||||
B|2|OrderType|10|30|Вид выплат|yes|req||||;Алименты;Исполнительный лист;Ссуда|||
S|begin
S|  FilterText_ := 'Status >= 0 and Type_IO="-"';
S|  if (OrderType.ItemIndex > 0)
S|  then IOList_ := GetSalarySettingValue('IOLIST_PAYORDERS' + IntToStr(OrderType.ItemIndex))
S|  else IOList_ := '';
S|  if (IOList_ <> '') 
S|  then FilterText_ := FilterText_ + ' and ' + SqlWhereFromCommaString(IOList_, 'Id');
S|  if (FilterText_ <> IdInOut.FilterText)
S|  then IdInOut.FilterText := FilterText_;
S|end
B|3|DateBegin|4||Период с|100||||||||
B|4|DateEnd|4||по|100||||||||
B|5|PaySize|3|10.2|Ежемесячный размер выплаты|100|req|||||||
B|6|PaySizeType|10|5|Вид выплат (% или сумма)|100|req||||;%;руб.|||
B|7|PaySizeLimit|3|10.2|Ограничение выплаты (руб)|100|||||;%;руб.|||
B|8|IdInOut|2||Удержание|100|req||3;sl_InOutList||;%;руб.|||
B|9|Prim|0|200|Примечание|100|||3;sl_InOutList|||||
K|30|ExperienceScale|Таблица процентов от стажа|marks
T|sl_ExperienceScale|Таблица процентов от стажа.|Name|Code|SLES||2|builder|
X|OnActivateScript|begin
X|OnActivateScript|{  Этот скрипт нужен для копирования данных  }
X|OnActivateScript|   IdExperience.FilterText := 'Status >= 0';
X|OnActivateScript|  if (Form.IsNewRecord = 1)
X|OnActivateScript|   then Code.Text := '';
X|OnActivateScript|end
X|OnChangeFocusScript|begin
X|OnChangeFocusScript|  if (CurrentControl = 'CODE') and (Code.Text = '') and (Form.IsFiltr=0)
X|OnChangeFocusScript|  then Code.Text := PadL(Str(GetIdValue('slCODE_Experience')), 3, '0');
X|OnChangeFocusScript|end
B|1|Code|0|10|Код|yes|uniq|||||||
B|2|Name|0|80|Наименование|yes|uniq|||||||
B|3|IdExperience|2|10|Вид стажа|yes|||3;sl_ExperienceList|||||
B|4|DateBegin|4||Начало действия|yes|req|||||||
B|5|Prim|0|200|Примечание|200||||||||
B|6|Contents|12||Проценты от стажа|no:200|virtual page=2||3,sl_ExpScaleContents|||ID|IdExpScale|
K|29|ExpScaleContents|Содержимое таблицы процентов от стажа|marks
T|sl_ExpScaleContents|Проценты от стажа.|IdExpScale||SLESC||1|builder|
B|1|IdExpScale|3|10.0|IdExpScale|no|hidden|||||||
B|2|Experience|3|10.0|Стаж (мес.)|100|uniq|||||||
B|3|Percent|3|7.2|Процент|100||||||||
)CAT";

} // namespace

void QuaxelReferenceCataloguePart_PayObligationsSpr(TReferenceCatalogue& Catalogue) {
    Catalogue.Add("PayObligationsSpr", kCatalogue);
}
